// The pallets that received crates within a period, with the prints of one pallet's list, of
// its producers and of the list itself.
#include "host/db/transaction.h"
#include "host/services/records.h"
#include "host/ui/controls/layout_units.h"
#include "host/ancestors/w_pregled.h"
#include "host/dataview/def_builder.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

// The period's allocations are summed per pallet before the register is joined by its key
// (the same groups), in pallet order as the grouping gave it. They are read already summed per
// pallet and day (palete_kolicina_dan: the same sums, from a day's row instead of each row).
const char* const k_select =
    "SELECT paleta_sif.sif_pal, paleta_sif.zatvorena, paleta_sif.roba, paleta_sif.mix, rob_sif.roba_naziv,"
    " k.sum_amb, k.sum_neto"
    " FROM (SELECT d.sif_pal, sum(d.kol_amb) AS sum_amb, sum(d.pal_kolicina) AS sum_neto"
    " FROM public.palete_kolicina_dan d WHERE d.datum BETWEEN :d1 AND :d2"
    " GROUP BY d.sif_pal) k"
    " JOIN public.paleta_sif ON paleta_sif.sif_pal = k.sif_pal"
    " JOIN public.rob_sif ON rob_sif.roba = paleta_sif.roba"
    " ORDER BY paleta_sif.sif_pal";

// The list and its print share everything but the print's line with the period.
data_view_def list_def(std::string name, bool print) {
    // Both definitions use the same select, columns and arguments, so for equal dates the grid and
    // the print hold the same rows. BETWEEN includes both end days. The joins are inner ones, so a
    // pallet whose goods code has no row in rob_sif appears in neither.
    data_view_def d;
    d.name = std::move(name);
    d.presentation = print ? presentation_kind::report : presentation_kind::grid;
    d.arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
    d.select = k_select;
    d.columns = {with_header(text_col("sif_pal", 14), "Paleta"),
                 switch_col("zatvorena", "Zatvorena"),
                 with_header(text_col("roba", 6), "Roba"),
                 switch_col("mix", "Mix"),
                 with_header(text_col("roba_naziv", 45), "Naziv proizvoda"),
                 with_format(with_header(num_col("sum_amb", 6), "Kol. ambalaže"), "#,##0"),
                 with_format(with_header(num_col("sum_neto", 6), "Količina neto"), "[general]")};
    const auto c = rep::align::center;
    const auto r = rep::align::right;
    // The print's period line takes the top 90 units: its headings move from 8 to 98 and its
    // heading band grows from 80 to 170, while the grid keeps 8 and 80.
    const int top = print ? 90 : 0;
    std::vector<rep::item> heading = {
        text("Paleta", 10, top + 8, 400), text("Roba", 420, top + 8, 240),
        text("Naziv proizvoda", 670, top + 8, 960), text("Zatvorena", 1640, top + 8, 280, 64, c),
        text("Mix", 1940, top + 8, 110, 64, c), text("Kol. ambalaže", 2060, top + 8, 400, 64, r),
        text("Količina neto", 2470, top + 8, 450, 64, r)};
    if (print) {
        heading.push_back(text("Palete od ", 10, 8, 300));
        // The dates are taken from the retrieval's own arguments, so the printed period is the one
        // the rows were read for, whatever the date fields show by then.
        heading.push_back(
            computed("compute_3", argument_of("d1"), 320, 8, 600, 64, rep::align::left, "[SHORTDATE] [TIME]"));
        heading.push_back(text("do", 930, 8, 80, 64, c));
        heading.push_back(
            computed("compute_4", argument_of("d2"), 1020, 8, 600, 64, rep::align::left, "[SHORTDATE] [TIME]"));
    }
    // The print puts its headings in a page header instead of the grid's plain header. Fields in
    // the detail band and the two totals repeat the headings' left edges and widths, so a shifted
    // column must be changed in each band that has it.
    d.layout = bands({
        band(print ? rep::band_kind::page_header : rep::band_kind::header, top + 80, heading),
        band(rep::band_kind::detail, 72,
             {field("sif_pal", 10, 4, 400, 64), field("roba", 420, 4, 240, 64), field("roba_naziv", 670, 4, 960, 64),
              field("zatvorena", 1640, 4, 280, 64, 0, c), field("mix", 1940, 4, 110, 64, 0, c),
              field("sum_amb", 2060, 4, 400, 64, 0, r, "#,##0"),
              field("sum_neto", 2470, 4, 450, 64, 0, r, "[general]")}),
        band(rep::band_kind::summary, 80,
             {computed("compute_1", sum_all("sum_amb"), 2060, 8, 400, 64, rep::align::right, "#,##0"),
              computed("compute_2", sum_all("sum_neto"), 2470, 8, 450, 64, rep::align::right, "[general]")}),
    });
    return d;
}

// One builder serves two names; the lambdas supply the flag, and the names are those that create()
// gives to dw_1 and dw_4.
data_view_registrar reg_list{[] { return list_def("d_paletne_liste", false); }};
data_view_registrar reg_print{[] { return list_def("d_paletne_liste_p", true); }};

// Two kinds of output meet here. dw_1 and dw_4 are read for the period in uo_od and uo_do, while
// dw_2 and dw_3 are read for the one pallet that is current in dw_1. The two pallet prints
// therefore need a filled list first, and the print of the list itself does not.
class w_paletne_liste : public w_pregled {
public:
    w_paletne_liste() : w_pregled("w_paletne_liste") {}

    // Start and end of the period; period() passes them in this order, as the select's d1 and d2.
    u_od* uo_od = nullptr;
    u_do* uo_do = nullptr;
    button* pb_1 = nullptr;
    button* pb_2 = nullptr;
    // Never visible: it holds the detail print of one pallet for the print dialog.
    dw_control* dw_3 = nullptr;
    // Never visible: it holds the print version of the list, read separately from the grid.
    dw_control* dw_4 = nullptr;

    // The ancestor's create comes first, since uo_1, uo_2, gb_1, cb_stampaj, cb_1, dw_1 and dw_2
    // are used here without being made here.
    void create() override {
        w_pregled::create();
        set_title("Paletne liste");
        // uo_od and uo_do take over as the period inputs, with the tab positions 10 and 20.
        for (control* c : {static_cast<control*>(uo_1), static_cast<control*>(uo_2)}) {
            c->set_visible(false);
            c->tab_order = 0;
        }
        gb_1->set_visible(false);
        uo_od = add<u_od>("uo_od");
        uo_od->place(50, 44, 700, 88);
        uo_od->tab_order = 10;
        uo_do = add<u_do>("uo_do");
        uo_do->place(800, 44, 700, 88);
        uo_do->tab_order = 20;
        cb_stampaj->set_text("Stampa paletnog lista");
        cb_stampaj->resize_to(700, 112);
        cb_1->move_to(2830, 36);
        build_controls(*this, {
            {.kind = control_kind::button, .name = "pb_1", .text = "Stampa detalja palete", .x = 2900, .y = 200,
             .width = 680, .height = 112, .tab_order = 70},
            {.kind = control_kind::button, .name = "pb_2", .text = "Stampa spiska", .x = 2900, .y = 340,
             .width = 680, .height = 112, .tab_order = 80},
            {.kind = control_kind::data_view, .name = "dw_3", .x = 2900, .y = 500, .width = 100, .height = 100,
             .visible = false},
            {.kind = control_kind::data_view, .name = "dw_4", .x = 3000, .y = 500, .width = 100, .height = 100,
             .visible = false},
        });
        pb_1 = get<button>("pb_1");
        pb_2 = get<button>("pb_2");
        dw_3 = get<dw_control>("dw_3");
        dw_4 = get<dw_control>("dw_4");
        // The grid ends at 18 + 2860 = 2878, just left of the added print buttons at 2900; a wider
        // grid would run under them.
        dw_1->setGeometry(units::rect_px(18, 192, 2860, 1760));
        dw_1->set_data_object("d_paletne_liste");
        dw_2->set_data_object("d_paletna_lista_print");
        dw_3->set_data_object("d_paletna_lista_detail_print");
        dw_4->set_data_object("d_paletne_liste_p");
        pb_1->on_clicked = [this] { pb_1_clicked(); };
        pb_2->on_clicked = [this] { pb_2_clicked(); };
    }

    // The ancestor's step runs first, then the grid is filled for the dates that stand in the
    // fields now.
    void cb_obradi_clicked() override {
        w_pregled::cb_obradi_clicked();
        retrieve_reported(*dw_1, period());
    }

    // Replaces the ancestor's print: the pallet list of the current row's pallet.
    void cb_stampaj_clicked() override {
        std::string code;
        // The check comes before the retrieval, so without a current pallet the click ends with no
        // reading and no dialog.
        if (!current_pallet(code)) return;
        retrieve_reported(*dw_2, {value(code)});
        open_modal("w_print_dialog", dw_2);
    }

    void pb_1_clicked() {
        std::string code;
        if (!current_pallet(code)) return;
        // This control is added by this window, so it is given its transaction here, before the
        // retrieval that needs it.
        dw_3->set_transaction(sqlca());
        retrieve_reported(*dw_3, {value(code)});
        open_modal("w_print_dialog", dw_3);
    }

    void pb_2_clicked() {
        dw_4->set_transaction(sqlca());
        // Reads the period again instead of copying the grid. If the list was filled for days 1 to
        // 7 and the end date is then set to 10, this prints days 1 to 10 while the grid still
        // shows 1 to 7.
        retrieve_reported(*dw_4, period());
        open_modal("w_print_dialog", dw_4);
    }

private:
    // Read at the moment of the click: the screen may show another period.
    std::vector<value> period() const { return {value(uo_od->date_value()), value(uo_do->date_value())}; }

    // Without a row (before "Obradi", or an empty list) there is no pallet to print.
    bool current_pallet(std::string& code) const {
        // Rows count from 1, so in an empty list, where row_count is 0, no row number passes. On
        // false the caller's code is left as it was and must not be used.
        long row = dw_1->get_row();
        if (row < 1 || row > dw_1->dv().row_count()) return false;
        code = dw_1->dv().get_item_string(row, "sif_pal");
        return true;
    }
};

window_registrar reg{"w_paletne_liste", [] { return new w_paletne_liste; }};

}  // namespace
}  // namespace otkup
