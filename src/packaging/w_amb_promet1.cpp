// Crate movements: the hand-entry form of one movement.
#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/ancestors/w_azur1.h"
#include "host/dataview/def_builder.h"
#include "packaging/packaging_actions.h"
#include "shell/checks.h"
#include "shell/lookups.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

// A form for a single movement, found by its number. The crate's name and the partner's name come
// from the joined registers and are for display; the columns marked as updatable belong to
// amb_promet.
data_view_def make_d_amb_promet1() {
    data_view_def d;
    d.name = "d_amb_promet1";
    d.presentation = presentation_kind::freeform;
    d.arguments = {{"m_auto_id", col_type::number}};
    d.select =
        "SELECT ambalaza.naz_amb, amb_promet.sif_amb, amb_promet.datum, amb_promet.komitent,"
        " amb_promet.zaduzenje AS amb_promet_zaduzenje, amb_promet.razduzenje AS amb_promet_razduzenje,"
        " amb_promet.nalog, amb_promet.auto_id, kom_sif.naziv"
        " FROM public.amb_promet"
        " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
        " JOIN public.kom_sif ON kom_sif.komitent = amb_promet.komitent"
        " WHERE amb_promet.auto_id = :m_auto_id";
    d.update_table = "public.amb_promet";
    // The date has a mask for typing with a two-digit year, so 5 March 2024 is entered as
    // 05.03.24.
    column_def datum = with_format(date_col("datum", true), "", "dd.mm.yy");
    datum.initial = "today()";
    // The select gives the count an alias, so from_column ties it back to the table's real column,
    // zaduzenje. Without that link the form's name, amb_promet_zaduzenje, would match no column of
    // the table. razduzenje below works in the same way.
    column_def zaduzenje =
        from_column(with_format(num_col("amb_promet_zaduzenje", 2, true), "#,##0", "###,##0"), "zaduzenje");
    zaduzenje.initial = "0";
    column_def razduzenje =
        from_column(with_format(num_col("amb_promet_razduzenje", 2, true), "#,##0", "###,###"), "razduzenje");
    razduzenje.initial = "0";
    // auto_id carries the updatable flag here, unlike in the movement list, because open() may put
    // a number in it that has to be saved with the row.
    d.columns = {text_col("naz_amb", 35),
                 text_col("sif_amb", 10, true),
                 datum,
                 text_col("komitent", 6, true),
                 zaduzenje,
                 razduzenje,
                 text_col("nalog", 20, true),
                 key_col("auto_id", true),
                 text_col("naziv", 35)};
    auto right = rep::align::right;
    // For the two names that of_valid fills in: framed like a field, but closed to typing, so that
    // a name cannot be made to differ from its code.
    auto shown = [](rep::item i) {
        i.protect = true;
        i.border = true;
        return i;
    };
    // Labels end at 40 + 500 = 540, the star stands at 550 and the fields begin at 590. The tab
    // numbers 10 to 60 lead from the crate code through date, partner and the two counts to the
    // order.
    constexpr int lx = 40, lw = 500, sx = 550, fx = 590;
    d.layout = bands({band(
        rep::band_kind::detail, 720,
        {text("Šifra ambalaže:", lx, 60, lw, 64, right), star(sx, 60), field("sif_amb", fx, 56, 330, 76, 10),
         shown(field("naz_amb", 940, 56, 1100, 76)),
         text("Datum:", lx, 160, lw, 64, right), star(sx, 160), field("datum", fx, 156, 330, 76, 20),
         text("Komitent:", lx, 260, lw, 64, right), star(sx, 260), field("komitent", fx, 256, 330, 76, 30),
         shown(field("naziv", 940, 256, 1100, 76)),
         text("Razduženje:", lx, 360, lw, 64, right), star(sx, 360),
         field("amb_promet_razduzenje", fx, 356, 330, 76, 40, right, "#,##0"),
         text("Zaduženje:", lx, 460, lw, 64, right), star(sx, 460),
         field("amb_promet_zaduzenje", fx, 456, 330, 76, 50, right, "#,##0"),
         text("Nalog:", lx, 560, lw, 64, right), field("nalog", fx, 556, 600, 76, 60)})});
    return d;
}

class w_amb_promet1 : public host::w_azur1 {
public:
    w_amb_promet1() : w_azur1("w_amb_promet1") { kljuc = "auto_id"; }

    void create() override {
        w_azur1::create();
        auto* gb_1 = add<group_box>("gb_1");
        gb_1->place(18, 8, 2360, 1080);
        // The frame goes to the bottom of the stacking order, so it does not cover the entry
        // fields that lie within it.
        gb_1->lower();
        dw_1->set_data_object("d_amb_promet1");
    }

    // Date and number are filled in only when izbor is 1 and a row is there; in any other case the
    // row stays as the base's open left it.
    void open() override {
        w_azur1::open();
        if (izbor != 1 || red1 < 1) return;
        dw_1->dv().set_item(red1, "datum", value(date::today()));
        transaction& t = sqlca();
        // sqlcode is the transaction's shared state, so it is tested straight after this call;
        // another statement placed between them could hide a failure.
        value id = next_auto_id(t, "amb_promet");
        // without a number the row takes the column's default when it is saved
        if (t.sqlcode == sql_error) t.of_check();
        else dw_1->dv().set_item(red1, "auto_id", id);
    }

    // Handles the two code fields alike: the typed text is trimmed and checked, the code that
    // comes back goes both to the edit text and to the row, and the name is then looked up and set
    // beside it.
    int of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) override {
        transaction& t = sqlca();
        if (dwo == "sif_amb") {
            std::string code = check_ambalaza(trim(data));
            dw.set_text(code);
            dw.dv().set_item(row, "sif_amb", value(code));
            // The lookup uses the code returned by the check and not the typed text, so the name
            // shown belongs to the code that the row now holds.
            value naz_amb = crate_kind_name(t, code);
            dw.dv().set_item(row, "naz_amb", value(naz_amb.str()));
        } else if (dwo == "komitent") {
            std::string code = check_kom(trim(data));
            dw.dv().set_item(row, "komitent", value(code));
            dw.set_text(code);
            value naziv = partner_name(t, trim(code));
            dw.dv().set_item(row, "naziv", value(naziv.str()));
        }
        // The result is 0 on every path, and fields other than the two codes pass through here
        // without any change.
        return 0;
    }
};

data_view_registrar reg_dv{make_d_amb_promet1};
window_registrar reg{"w_amb_promet1", [] { return new w_amb_promet1; }};

}  // namespace
}  // namespace otkup
