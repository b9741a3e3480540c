// The obtained-goods form and its data view d_otkup_obr_rob2_d.
#include "processing/w_otkup_obr_rob2_d.h"

#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/dataview/def_builder.h"
#include "processing/processing_actions.h"
#include "shell/checks.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host;
using namespace otkup::host::build;

namespace {

// Describes a single goods line as a bordered freeform view fetched by auto_id, and runs the form
// that edits it. The view and the window are registered under their names during static
// initialisation, so create can lay the form out by view name. open takes over the header, fills
// in the account and then starts the line. After that each field change arrives in of_valid, which
// completes the dependent columns in the row and ends, on its normal path, in recompute_value.
data_view_def make_d_otkup_obr_rob2_d() {
    data_view_def d;
    d.name = "d_otkup_obr_rob2_d";
    d.presentation = presentation_kind::freeform;
    d.select =
        "SELECT otkup_obr_rob2.sif_pal, otkup_obr_rob2.konto, otkup_obr_rob2.roba, otkup_obr_rob2.kolicina,"
        " otkup_obr_rob2.cena, otkup_obr_rob2.vrednost, otkup_obr_rob2.auto_id, otkup_obr_rob2.dokument,"
        " otkup_obr_rob2.vrsta, otkup_obr_rob2.godina, rob_sif.roba_naziv, otkup_obr_rob2.br_kutija"
        " FROM public.otkup_obr_rob2 JOIN public.rob_sif ON rob_sif.roba = otkup_obr_rob2.roba"
        " WHERE otkup_obr_rob2.auto_id = :auto_id"
        " ORDER BY otkup_obr_rob2.auto_id ASC";
    d.arguments = {{"auto_id", col_type::number}};
    d.update_table = "public.otkup_obr_rob2";
    column_def kolicina = num_col("kolicina", 3, true);
    kolicina.format = "###,##0.00";
    column_def cena = num_col("cena", 3, true);
    cena.format = "###,###.00";
    column_def vrednost = num_col("vrednost", 2, true);
    vrednost.format = "###,###.00";
    column_def br_kutija = num_col("br_kutija", 0, true);
    br_kutija.format = "####0";
    br_kutija.edit_mask = "#####";
    d.columns = {text_col("sif_pal", 14, true),
                 text_col("konto", 8, true),
                 text_col("roba", 6, true),
                 kolicina,
                 cena,
                 vrednost,
                 key_col("auto_id", true),
                 text_col("dokument", 15, true),
                 text_col("vrsta", 4, true),
                 num_col("godina", 0, true),
                 text_col("roba_naziv", 45),
                 br_kutija};

    const auto R = rep::align::right;
    auto box = [](rep::item i) {
        i.border = true;
        return i;
    };
    // Pairs a right-aligned caption with its bordered field and drops the caption by 4 units
    // against the box. For "Konto:" at y 140 the caption stands at 144 and the field at x 400, y
    // 140, 320 wide, with tab position 20.
    auto labelled_field = [&](const char* label, const char* column, int y, int w, int tab, rep::align a = rep::align::left) {
        return std::vector<rep::item>{text(label, 40, y + 4, 330, 64, R), box(field(column, 400, y, w, 72, tab, a))};
    };
    std::vector<rep::item> items;
    for (auto&& part : {labelled_field("Paleta:", "sif_pal", 40, 520, 10), labelled_field("Konto:", "konto", 140, 320, 20),
                        labelled_field("Roba:", "roba", 240, 260, 30), labelled_field("Kolicina:", "kolicina", 340, 420, 40, R),
                        labelled_field("Cena:", "cena", 440, 420, 50, R), labelled_field("Vrednost:", "vrednost", 540, 420, 60, R),
                        labelled_field("Broj kutija:", "br_kutija", 640, 300, 70, R)})
        items.insert(items.end(), part.begin(), part.end());
    // The name shares y 240 with the goods code, whose box runs from 400 to 660, so it starts
    // clear of it at 690.
    items.push_back(box(field("roba_naziv", 690, 240, 1480, 72)));
    d.layout = bands({band(rep::band_kind::detail, 760, items)});
    return d;
}

data_view_registrar reg_d{make_d_otkup_obr_rob2_d};
window_registrar reg{"w_otkup_obr_rob2_d", [] { return new w_otkup_obr_rob2_d; }};

// Null counts as "not zero". In of_valid a box count of 0 is therefore replaced by a derived one,
// while an empty count and a count such as 12 are both left as they stand.
bool is_zero_value(const value& v) { return !v.is_null() && v.num().is_zero(); }

}  // namespace

w_otkup_obr_rob2_d::w_otkup_obr_rob2_d() : processing_line_form("w_otkup_obr_rob2_d") {}

void w_otkup_obr_rob2_d::create() {
    w_azur1::create();
    lay_out("d_otkup_obr_rob2_d", 1120);
}

void w_otkup_obr_rob2_d::open() {
    w_azur1::open();
    take_header();
    transaction& t = sqlca();
    value konto = sistem_value(t, "otkupm_konto_rob");
    t.of_check();
    // The test asks for a row and a writable form, not for a new line, so an existing line opened
    // for change also receives the account configured now.
    if (red1 >= 1 && !read_only) dw_1->dv().set_item(red1, "konto", value(konto.str()));
    f_disable(*dw_1, "konto");
    start_new_line("otkup_obr_rob2");
}

// Works from the values held in the row. A price of 12.500 and a quantity of 3.333 multiply to
// 41.6625, which is stored as 41.66.
void w_otkup_obr_rob2_d::recompute_value(long row) {
    data_view& v = dw_1->dv();
    value cena = v.get_item(row, "cena"), kolicina = v.get_item(row, "kolicina");
    if (cena.is_null() || kolicina.is_null()) v.set_item(row, "vrednost", value());
    else v.set_item(row, "vrednost", value((cena.num() * kolicina.num()).round(2)));
}

// Typed quantity and price are read back from the row instead of from data, so they must already
// be stored there when this runs. A column without a branch of its own, such as cena, goes
// straight to the recalculation.
int w_otkup_obr_rob2_d::of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) {
    data_view& v = dw.dv();
    if (row < 1 || row > v.row_count()) return 0;
    if (dwo == "vrednost") return 0;  // a typed value stays
    if (dwo == "sif_pal") {
        m_sif_pal = check_miks_palete(data);
        v.set_item(row, "sif_pal", value(m_sif_pal));
    } else if (dwo == "roba") {
        const std::string roba = check_roba(data);
        const goods_info p = read_goods(sqlca(), roba);
        v.set_item(row, "roba", value(roba));
        v.set_item(row, "roba_naziv", value(p.roba_naziv));
        // the header's date as it stands now, saved or not
        value datum;
        // Without a header or a current header row datum stays null and is passed on like that.
        if (dw1 && dw1->get_row() >= 1) datum = dw1->dv().get_item(dw1->get_row(), "datum");
        transaction& t = sqlca();
        // An empty result leaves the price in the row untouched; of_check then looks at whether
        // the transaction ended in an error.
        if (auto cena = proposed_price(t, v.get_item(row, "konto"), m_dokument, m_godina, datum))
            v.set_item(row, "cena", *cena);
        else
            t.of_check();
        if (is_zero_value(v.get_item(row, "br_kutija")) && p.konverzija_jm.is_zero()) {
            f_poruka_duza(no_conversion_message, 3);
            return 0;
        }
    } else if (dwo == "kolicina") {
        const goods_info p = read_goods(sqlca(), v.get_item_string(row, "roba"));
        if (is_zero_value(v.get_item(row, "br_kutija"))) {
            if (p.konverzija_jm.is_zero()) {
                f_poruka_duza(no_conversion_message, 3);
                return 0;
            }
            // The zero test above keeps this division defined. With a quantity of 100 and a
            // konverzija_jm of 12.5 the box count becomes 8; an empty quantity empties the count.
            value kolicina = v.get_item(row, "kolicina");
            v.set_item(row, "br_kutija",
                       kolicina.is_null() ? value() : value(kolicina.num().div(p.konverzija_jm, 0)));
        }
    }
    recompute_value(row);
    return 0;
}

}  // namespace otkup
