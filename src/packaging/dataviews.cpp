// Data views of packaging that several windows show: the crate kinds (register and pick list),
// the crate movements (list and the purchase document's crate tab) and the crate balance per
// partner (every crate report holds it in its hidden dw_2).
#include "packaging/crate_reports.h"
#include "host/dataview/def_builder.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

// The register's own view: code, name and weight, all three written back to public.ambalaza.
data_view_def make_d_ambalaza() {
    data_view_def d;
    // Windows ask for a view by this text and not by the name of the C++ function, so a rename has
    // to reach every place that uses the string.
    d.name = "d_ambalaza";
    // the database's order, as the register and the pick list show it
    d.select = "SELECT ambalaza.sif_amb, ambalaza.naz_amb, ambalaza.tezina FROM public.ambalaza";
    d.update_table = "public.ambalaza";
    column_def sif_amb = text_col("sif_amb", 10, true);
    // The crate's code is the key itself; this table is selected without any generated number.
    sif_amb.key = true;
    d.columns = {sif_amb, text_col("naz_amb", 35, true), with_format(num_col("tezina", 3, true), "#,##0.00#")};
    d.row_background = striped;
    d.layout = bands({
        band(rep::band_kind::header, 80,
             {text("Šifra ambalaže", 10, 8, 420), text("Opis", 450, 8, 1100),
              text("Težina", 1570, 8, 400, 64, rep::align::right)}),
        band(rep::band_kind::detail, 76,
             {field("sif_amb", 10, 4, 420), field("naz_amb", 450, 4, 1100),
              field("tezina", 1570, 4, 400, 64, 0, rep::align::right, "#,##0.00#")}),
    });
    return d;
}

// One line per movement, with the crate's name and the partner's name joined in. Both joins are
// inner, so a movement whose crate code or partner is absent from its register does not appear in
// the list.
data_view_def make_d_amb_promet() {
    data_view_def d;
    d.name = "d_amb_promet";
    // sif_amb is selected twice, once from the register and once from the movement, and the join
    // condition makes the two equal. The partner's code also comes twice, as komitent and under
    // the alias amb_promet_komitent.
    d.select =
        "SELECT ambalaza.sif_amb, ambalaza.naz_amb, amb_promet.datum, amb_promet.komitent, amb_promet.sif_amb,"
        " amb_promet.auto_id, amb_promet.nalog, amb_promet.zaduzenje, amb_promet.razduzenje,"
        " amb_promet.komitent AS amb_promet_komitent, kom_sif.naziv AS kom_sif_naziv"
        " FROM public.amb_promet"
        " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
        " JOIN public.kom_sif ON kom_sif.komitent = amb_promet.komitent"
        " ORDER BY amb_promet.datum, amb_promet.komitent, ambalaza.sif_amb";
    // Only the movement table is written. The two names and the aliased partner code belong to the
    // display and lack the flag that marks a column as updatable.
    d.update_table = "public.amb_promet";
    // the register's code comes first and is not written; the movement's own follows it
    d.columns = {text_col("sif_amb", 10),
                 text_col("naz_amb", 35),
                 date_col("datum", true),
                 text_col("komitent", 6, true),
                 text_col("sif_amb", 10, true),
                 key_col("auto_id"),
                 text_col("nalog", 20, true),
                 with_format(num_col("zaduzenje", 2, true), "#,##0"),
                 with_format(num_col("razduzenje", 2, true), "#,##0"),
                 text_col("amb_promet_komitent", 6),
                 text_col("kom_sif_naziv", 35)};
    d.row_background = striped;
    auto right = rep::align::right;
    // Each heading has the x and width of the field below it, so a column is moved in both bands
    // together. Crates brought back stand to the left of those handed out, the reverse of the
    // select's order.
    d.layout = bands({
        band(rep::band_kind::header, 80,
             {text("Datum", 10, 8, 330), text("Komitent", 350, 8, 260), text("Naziv", 620, 8, 1200),
              text("Ambalaža", 1840, 8, 330), text("Opis", 2180, 8, 1200), text("Nalog", 3400, 8, 500),
              text("Razduženje", 3910, 8, 380, 64, right), text("Zaduženje", 4300, 8, 380, 64, right)}),
        band(rep::band_kind::detail, 76,
             {field("datum", 10, 4, 330), field("amb_promet_komitent", 350, 4, 260),
              field("kom_sif_naziv", 620, 4, 1200), field("sif_amb", 1840, 4, 330), field("naz_amb", 2180, 4, 1200),
              field("nalog", 3400, 4, 500), field("razduzenje", 3910, 4, 380, 64, 0, right, "#,##0"),
              field("zaduzenje", 4300, 4, 380, 64, 0, right, "#,##0")}),
    });
    // The last column ends at 4300 + 380 = 4680 units, which is why the list lies across the long
    // side of the page.
    d.layout->landscape = true;
    return d;
}

data_view_def make_d_amb_po_komitentu() {
    // The empty braces give the enum's zero value, which is crate_movements::all because that
    // enumerator stands first. Putting another one before it would change which movements this
    // report covers.
    return balance_report({.name = "d_amb_po_komitentu",
                           .title = "Promet ambalaže po komitentima",
                           .crate_name_heading = "Ambalaža",
                           .per_partner = true,
                           .condition = {}});
}

data_view_registrar reg_d_ambalaza{make_d_ambalaza};
data_view_registrar reg_d_amb_promet{make_d_amb_promet};
data_view_registrar reg_d_amb_po_komitentu{make_d_amb_po_komitentu};

}  // namespace
}  // namespace otkup
