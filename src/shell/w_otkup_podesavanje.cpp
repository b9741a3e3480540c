/*
 * Defines the settings form and the window that edits it. The data view reads its columns from
 * public.sistem and names the same table for updates, and its layout is stacked row by row with a
 * running y position. The window attaches that view to the ancestor's dw_1 by name in create().
 * When a value is entered, of_valid() passes the code columns through their check functions and
 * writes the answer back into the row.
 */
#include "shell/w_otkup_podesavanje.h"

#include <memory>

#include "host/dataview/data_view_def.h"
#include "host/dataview/def_builder.h"
#include "host/services/checks.h"
#include "host/ui/controls/layout_units.h"

namespace otkup {
namespace {

using namespace otkup::host;
using namespace otkup::host::build;

// A label ends at x 1220 (40 + 1180), which leaves a gap of 30 before the entries at 1250.
report::item label(std::string caption, int y) { return text(std::move(caption), 40, y, 1180, 64, rep::align::right); }

// A check box carries its caption and goes without a box.
report::item entry(std::string column, int y, int width, int tab, std::string caption = {}) {
    report::item i = field(std::move(column), 1250, y, width, 76, tab);
    // Has to come before the move below, because a moved-from string has no dependable content and
    // the test for an empty caption would no longer hold.
    i.border = caption.empty();
    i.text = std::move(caption);
    return i;
}

data_view_def make_d_otkup_podesavanje() {
    data_view_def d;
    d.name = "d_otkup_podesavanje";
    d.presentation = presentation_kind::freeform;
    d.select =
        "SELECT otkupm_konto_rob, otkupm_kon_kom, t, tip_rj_za_otkupna_mesta, tip_robe_za_nizu_cenu, auto_id,"
        " poslepodnevna_smena, otkup_datum_isplate_print, saldo_ambalaze_u_otkupnom_listu,"
        " max_broj_ambalaze_po_paleti, rj_ulaz_otkup, otkup_sledljivost"
        " FROM public.sistem";
    d.update_table = "public.sistem";
    column_def payment_date = with_format(date_col("otkup_datum_isplate_print", true), "dd.mm.yy", "dd.mm.yy");
    payment_date.initial = "today()";
    d.columns = {
        text_col("otkupm_konto_rob", 8, true),
        text_col("otkupm_kon_kom", 8, true),
        text_col("t", 4, true),
        text_col("tip_rj_za_otkupna_mesta", 4, true),
        text_col("tip_robe_za_nizu_cenu", 4, true),
        key_col("auto_id"),
        switch_col("poslepodnevna_smena", "", true),
        payment_date,
        switch_col("saldo_ambalaze_u_otkupnom_listu", "", true),
        with_format(int_col("max_broj_ambalaze_po_paleti", true), "#,##0"),
        text_col("rj_ulaz_otkup", 4, true),
        switch_col("otkup_sledljivost", "", true),
    };

    auto l = std::make_shared<report::layout>();
    report::band b;
    b.kind = report::band_kind::detail;
    b.height = 1400;
    const int step = 108;
    int y = 24;
    // Places one form row and moves y on by 108, so the first row is at 24, the second at 132 and
    // the twelfth at 1212. The y of 0 given to entry() is overwritten here. An empty caption adds
    // no label but still takes a full row. The last entry ends at 1288 (1212 + 76), inside the
    // band height of 1400; more rows may need a taller band.
    auto row = [&](std::string caption, report::item f) {
        f.y = y;
        // The offset of 6 centres a label of height 64 on an entry of height 76.
        if (!caption.empty()) b.items.push_back(label(std::move(caption), y + 6));
        b.items.push_back(std::move(f));
        y += step;
    };
    row("Konto robe za otkup:", entry("otkupm_konto_rob", 0, 300, 10));
    row("Konto komitenta za otkup:", entry("otkupm_kon_kom", 0, 300, 20));
    row("Tarifa za otkup 8%:", entry("t", 0, 200, 30));
    row("Tip Rj za otkupna mesta:", entry("tip_rj_za_otkupna_mesta", 0, 200, 40));
    row("Tip Robe aa nizu cenu:", entry("tip_robe_za_nizu_cenu", 0, 200, 50));
    {
        report::item id = entry("auto_id", 0, 200, 0);
        // auto_id is the key column, so it is displayed but protected against editing, and it has
        // tab order 0 where the editable entries count up from 10.
        id.protect = true;
        row("", id);
    }
    {
        // the check box carries its caption, right-aligned before the box
        report::item c = entry("poslepodnevna_smena", 0, 1250, 60, "Poslepodnevna  smena:");
        // Moves the box to the left edge of the labels, because its caption is part of the item
        // and no separate label is added.
        c.x = 40;
        row("", c);
    }
    row("Datum isplate:", entry("otkup_datum_isplate_print", 0, 300, 70));
    {
        report::item c = entry("saldo_ambalaze_u_otkupnom_listu", 0, 1250, 80, "Saldo ambalaže u otkupnom listu:");
        c.x = 40;
        row("", c);
    }
    row("Maksimalan količina ambalaže po paleti:", entry("max_broj_ambalaze_po_paleti", 0, 300, 90));
    row("Rj za ulaz otkupa:", entry("rj_ulaz_otkup", 0, 200, 100));
    {
        // The single space counts as a caption, so entry() leaves the border off, while the
        // visible text comes from the label that row() adds.
        report::item c = entry("otkup_sledljivost", 0, 80, 110, " ");
        row("Radi se sledljivost:", c);
    }
    // The band is moved away here, and row() writes into it by reference, so new rows must be
    // added above this line.
    l->bands.push_back(std::move(b));
    d.layout = l;
    return d;
}

static data_view_registrar dv{make_d_otkup_podesavanje};

}  // namespace

w_otkup_podesavanje::w_otkup_podesavanje() : w_azur1_slog("w_otkup_podesavanje") {}

void w_otkup_podesavanje::create() {
    w_azur1_slog::create();
    set_title("Podešavanje za otkup");
    resize_to(2601, 2028);
    // setGeometry takes pixels, while the sizes in this window are in layout units, hence the
    // conversion.
    dw_1->setGeometry(units::rect_px(91, 80, 2048, 1444));
    dw_1->set_data_object("d_otkup_podesavanje");
    cb_ok->move_to(64, 1608);
    cb_cancel->move_to(485, 1608);
    build_controls(*this, {{.kind = control_kind::group_box, .name = "gb_1", .x = 50, .y = 20, .width = 2446,
                            .height = 1540, .font = {"Arial", 10}, .tab_order = 0}});
    gb_1 = get<group_box>("gb_1");
}

// Picks a check function by column name and stores its answer in place of the entered text.
// Columns without a check, such as t or the payment date, leave the pointer null and are not
// written here. The result is 0 in every case, so a refusal can show only in the code that is
// written back.
int w_otkup_podesavanje::of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) {
    // each code column goes to its host check, which answers the accepted (or picked) code
    std::string (*check)(std::string_view) = nullptr;
    if (dwo == "otkupm_konto_rob") check = check_kon_rob_vp;
    else if (dwo == "otkupm_kon_kom") check = check_konto_kom;
    else if (dwo == "tip_rj_za_otkupna_mesta") check = check_tip_rj;
    else if (dwo == "tip_robe_za_nizu_cenu") check = check_tip_rob;
    else if (dwo == "rj_ulaz_otkup") check = check_rj;
    if (check) dw.dv().set_item(row, dwo, value(check(data)));
    return 0;
}

static window_registrar reg{"w_otkup_podesavanje", [] { return new w_otkup_podesavanje; }};

}  // namespace otkup
