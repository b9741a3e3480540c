/*
 * Defines the view of one booking and the form that edits it. A changed unit goes from of_valid
 * through check_rj into take_unit, which writes the code and its name to the row together, while a
 * new row gets its unit in open from the list window. kepu_rj holds the code last set on either
 * path. OK accepts the pending edit first, then tests the unit stored in the row, and only after
 * that hands over to the ancestor.
 */
#include "book_reports/w_otkup_kepu2_d.h"

#include <QLineEdit>

#include "book_reports/book_build.h"
#include "book_reports/book_queries.h"
#include "book_reports/w_otkup_kepu.h"
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::book_reports_dv;

namespace {

// The module's own one-row view of a booking (the host's d_kepu2_d is the same view).
data_view_def make_d_otkup_kepu2_d() {
    data_view_def d;
    d.name = "d_otkup_kepu2_d";
    d.presentation = presentation_kind::freeform;
    d.arguments = {{"auto_id", col_type::number}};
    // The inner join brings in the unit's name, so a booking whose unit is not in rj returns no
    // row.
    d.select =
        "SELECT kepu.rj, kepu.datum, kepu.nalog, kepu.opis, kepu.duguje, kepu.potrazuje, kepu.duguje_bezpdv,"
        " kepu.potrazuje_bezpdv, kepu.uplata, kepu.auto_id, rj.naziv_rj AS rj_naziv_rj"
        " FROM public.kepu JOIN public.rj ON rj.rj = kepu.rj WHERE kepu.auto_id = :auto_id";
    d.update_table = "public.kepu";
    auto amount = [](const char* name, bool formatted) {
        column_def c = num_col(name, 2);
        c.edit_mask = "###,###,###.00";
        if (formatted) c.format = "#,##0.00";
        return c;
    };
    column_def rj = text_col("rj", 4);
    rj.dddw = {"d_rj", "rj", "rj"};
    column_def id = int_col("auto_id");
    id.key = true;
    id.visible = false;
    d.columns = {rj,
                 date_col("datum"),
                 text_col("nalog", 20),
                 text_col("opis", 32560),
                 amount("duguje", true),
                 amount("potrazuje", true),
                 amount("duguje_bezpdv", false),
                 amount("potrazuje_bezpdv", false),
                 amount("uplata", true),
                 id,
                 text_col("rj_naziv_rj", 35)};
    // The name comes from the joined table and auto_id is the key, so neither is written back to
    // kepu; the remaining columns are.
    for (column_def& c : d.columns) c.updatable = c.name != "auto_id" && c.name != "rj_naziv_rj";

    const rep::font_def f10 = font(10);
    // Captions are right-aligned and end at 580, just before the inputs at 600; their y is 4 more
    // than that of the input beside them.
    auto label = [&](const char* t, int y) { return text(t, 0, y, 580, 64, rep::align::right, f10); };
    auto input = [&](const char* c, int y, int w, int tab, int h = 76) {
        rep::item i = boxed(field(c, 600, y, w, h, 0, rep::align::left, "", f10));
        i.tab_order = tab;
        return i;
    };
    rep::item naziv = boxed(field("rj_naziv_rj", 900, 116, 900, 76, 0, rep::align::left, "", f10));
    // Protected because the name follows from the code: take_unit fills it when the unit changes.
    naziv.protect = true;
    rep::item opis = wrapped(input("opis", 308, 1200, 40, 300));
    rep::item hint = text("Ctrl+Enter - za novi red", 1100, 612, 700, 52, rep::align::right, font(8, true));
    hint.color = {255, 0, 0};
    d.layout = bands({band(rep::band_kind::detail, 1110,
                           {label("Datum:", 24),
                            input("datum", 20, 330, 10),
                            label("Rj:", 120),
                            input("rj", 116, 260, 20),
                            naziv,
                            label("Nalog:", 216),
                            input("nalog", 212, 480, 30),
                            label("Opis:", 312),
                            opis,
                            hint,
                            label("Zaduženje sa PDV:", 676),
                            input("duguje", 672, 480, 50),
                            label("Razduženje sa PDV:", 772),
                            input("potrazuje", 768, 480, 60),
                            label("Zaduženje bez PDV:", 868),
                            input("duguje_bezpdv", 864, 480, 70),
                            label("Razduženje bez PDV:", 964),
                            input("potrazuje_bezpdv", 960, 480, 80),
                            label("Uplata:", 1060),
                            input("uplata", 1056, 480, 90)})});
    // The last input starts at 1056 and is 76 high, so it ends at 1132, past the 1110 passed to
    // band; 1150 makes room for it.
    d.layout->bands[0].height = 1150;
    return d;
}

data_view_registrar reg_dv{make_d_otkup_kepu2_d};
host::window_registrar reg{"w_otkup_kepu2_d", [] { return new w_otkup_kepu2_d; }};

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// Strips spaces only, not tabs or line breaks. Text made up of spaces alone gives an empty result,
// and "  a b " has b = 2 and e = 4, which yields "a b".
std::string without_blanks_at_ends(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// Looks the code up afresh through rj_exists. A database error is passed to of_check, except for
// an empty code.
bool is_unit(std::string_view code) {
    transaction& t = sqlca();
    const bool exists = rj_exists(t, code);
    if (!code.empty() && t.sqlcode == sql_error) t.of_check();
    return exists;
}

}  // namespace

// The order matters: blanks go first and are not trimmed again, so a blank uncovered by removing a
// line break stays. " \nabc \n" becomes "\nabc \n", then "\nabc ", and ends as "abc ".
std::string cleaned_description(std::string_view typed) {
    std::string s = without_blanks_at_ends(typed);
    while (!s.empty() && is_line_break(s.back())) s.pop_back();
    size_t lead = 0;
    while (lead < s.size() && is_line_break(s[lead])) ++lead;
    // Text of nothing but line breaks is already empty here, and substr(0) on it is valid.
    return s.substr(lead);
}

w_otkup_kepu2_d::w_otkup_kepu2_d() : w_azur1("w_otkup_kepu2_d") { kljuc = "auto_id"; }

void w_otkup_kepu2_d::create() {
    w_azur1::create();
    dw_1->set_data_object("d_otkup_kepu2_d");
    resize_to(2400, 1420);
    dw_1->resize(dw_1->width(), dw_1->height() + 40);
    // The group box reaches down to 1210, so the buttons go to 1240, below its frame.
    for (button* b : {cb_ok, cb_cancel}) b->move_to(b->x_lu(), 1240);
    gb_1 = add<group_box>("gb_1");
    gb_1->place(18, 0, 2360, 1210);
    // Sent to the bottom of the stacking order, since the box is added last and would otherwise
    // cover the controls inside it.
    gb_1->lower();
}

void w_otkup_kepu2_d::open() {
    w_azur1::open();
    const long r = dw_1->get_row();
    // Rows count from 1, so a value below 1 means there is no row to fill; outside izbor 1 the
    // retrieved values are left alone.
    if (izbor != 1 || r < 1) return;
    dw_1->dv().set_item(r, "datum", value(date::today()));
    // the list that opened the form; a list closed meanwhile gives no unit
    auto* list = qobject_cast<w_otkup_kepu*>(window_variable("w_otkup_kepu").data());
    kepu_rj = list ? list->get_kepu_rj() : std::string();
    dw_1->dv().set_item(r, "rj", value(kepu_rj));
}

void w_otkup_kepu2_d::take_unit(dw_control& dw, long row, const std::string& code) {
    kepu_rj = code;
    dw.dv().set_item(row, "rj", value(kepu_rj));
    // Stays empty unless the lookup succeeds, so the previous unit's name is not left beside the
    // new code.
    std::string naziv;
    transaction& t = sqlca();
    value v = rj_name(t, kepu_rj);
    if (t.sqlcode == sql_ok) naziv = v.str();
    dw.dv().set_item(row, "rj_naziv_rj", value(naziv));
}

int w_otkup_kepu2_d::of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) {
    if (dwo == "rj") {
        take_unit(dw, row, check_rj(data));
        // check_rj may return another code than the one typed, so the edit field is given the
        // accepted one.
        dw.set_text(kepu_rj);
    } else if (dwo == "opis") {
        dw.dv().set_item(row, "opis", value(cleaned_description(data)));
    }
    return 0;
}

void w_otkup_kepu2_d::dw_1_itemfocuschanged(long row, const std::string& column) {
    lred = row;
    dwime = column;
    if (column != "opis") return;
    const std::string t = without_blanks_at_ends(dw_1->get_text());
    dw_1->set_text(t);
    // The length is taken from the QString because std::string counts UTF-8 bytes: "čaj" has 4
    // bytes but 3 characters to select.
    dw_1->select_text(1, long(QString::fromStdString(t).size()));
}

void w_otkup_kepu2_d::cb_ok_clicked() {
    // Must come first: the unit tested below is read from the row, and text still in the edit
    // field would be missed.
    if (!dw_1->accept_text()) return;
    const long r = dw_1->get_row();
    if (r >= 1) {
        const std::string code = dw_1->dv().get_item_string(r, "rj");
        if (!is_unit(code)) {
            // the same check a typed unit gets; left without a choice, nothing is saved
            pick_fallback_scope none{std::string()};
            const std::string picked = check_rj(code);
            // The answer of check_rj is tested again; if it is still no unit, the focus returns to
            // the unit column and the ancestor's handler is not reached.
            if (!is_unit(picked)) {
                dw_1->set_column("rj");
                dw_1->setFocus();
                return;
            }
            // Stored in the row before the ancestor's handler runs, so that it works with the
            // picked unit and its name.
            take_unit(*dw_1, r, picked);
        }
    }
    w_azur1::cb_ok_clicked();
}

}  // namespace otkup
