#include "shell/w_otkup_podesavanje.h"

#include <memory>

#include "host/dataview/data_view_def.h"
#include "host/services/checks.h"
#include "host/ui/controls/layout_units.h"

namespace otkup {
namespace {

using namespace otkup::host;

report::item label(std::string text, int y) {
    report::item i;
    i.kind = report::item_kind::text;
    i.text = std::move(text);
    i.x = 40, i.y = y, i.width = 1180, i.height = 64;
    i.alignment = report::align::right;
    return i;
}

report::item field(std::string column, int y, int width, int tab, std::string text = {}) {
    report::item i;
    i.kind = report::item_kind::column;
    i.name = i.column = std::move(column);
    i.border = text.empty();  // check boxes go without a box
    i.text = std::move(text);
    i.x = 1250, i.y = y, i.width = width, i.height = 76;
    i.tab_order = tab;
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
    const std::vector<code_item> on_off = {{"", value(1)}, {"", value(0)}};
    auto text = [](std::string name, int width) {
        return column_def{.name = std::move(name), .type = col_type::text, .width = width, .updatable = true};
    };
    auto check = [&](std::string name) {
        return column_def{.name = std::move(name), .type = col_type::integer, .updatable = true, .codes = on_off,
                          .check_box = true};
    };
    d.columns = {
        text("otkupm_konto_rob", 8),
        text("otkupm_kon_kom", 8),
        text("t", 4),
        text("tip_rj_za_otkupna_mesta", 4),
        text("tip_robe_za_nizu_cenu", 4),
        {.name = "auto_id", .type = col_type::integer, .key = true},
        check("poslepodnevna_smena"),
        {.name = "otkup_datum_isplate_print", .type = col_type::date, .updatable = true, .initial = "today()",
         .format = "dd.mm.yy", .edit_mask = "dd.mm.yy"},
        check("saldo_ambalaze_u_otkupnom_listu"),
        {.name = "max_broj_ambalaze_po_paleti", .type = col_type::integer, .updatable = true, .format = "#,##0"},
        text("rj_ulaz_otkup", 4),
        check("otkup_sledljivost"),
    };

    auto l = std::make_shared<report::layout>();
    report::band b;
    b.kind = report::band_kind::detail;
    b.height = 1400;
    const int step = 108;
    int y = 24;
    auto row = [&](std::string caption, report::item f) {
        f.y = y;
        if (!caption.empty()) b.items.push_back(label(std::move(caption), y + 6));
        b.items.push_back(std::move(f));
        y += step;
    };
    row("Konto robe za otkup:", field("otkupm_konto_rob", 0, 300, 10));
    row("Konto komitenta za otkup:", field("otkupm_kon_kom", 0, 300, 20));
    row("Tarifa za otkup 8%:", field("t", 0, 200, 30));
    row("Tip Rj za otkupna mesta:", field("tip_rj_za_otkupna_mesta", 0, 200, 40));
    row("Tip Robe aa nizu cenu:", field("tip_robe_za_nizu_cenu", 0, 200, 50));
    {
        report::item id = field("auto_id", 0, 200, 0);
        id.protect = true;
        row("", id);
    }
    {
        // the check box carries its caption, right-aligned before the box
        report::item c = field("poslepodnevna_smena", 0, 1250, 60, "Poslepodnevna  smena:");
        c.x = 40;
        row("", c);
    }
    row("Datum isplate:", field("otkup_datum_isplate_print", 0, 300, 70));
    {
        report::item c = field("saldo_ambalaze_u_otkupnom_listu", 0, 1250, 80, "Saldo ambalaže u otkupnom listu:");
        c.x = 40;
        row("", c);
    }
    row("Maksimalan količina ambalaže po paleti:", field("max_broj_ambalaze_po_paleti", 0, 300, 90));
    row("Rj za ulaz otkupa:", field("rj_ulaz_otkup", 0, 200, 100));
    {
        report::item c = field("otkup_sledljivost", 0, 80, 110, " ");
        row("Radi se sledljivost:", c);
    }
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
    dw_1->setGeometry(units::rect_px(91, 80, 2048, 1444));
    dw_1->set_data_object("d_otkup_podesavanje");
    cb_ok->move_to(64, 1608);
    cb_cancel->move_to(485, 1608);
    build_controls(*this, {{.kind = control_kind::group_box, .name = "gb_1", .x = 50, .y = 20, .width = 2446,
                            .height = 1540, .font = {"Arial", 10}, .tab_order = 0}});
    gb_1 = get<group_box>("gb_1");
}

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
