/*
 * Defines three data views over public.kepu, an updatable list and two printed forms, and the
 * window that browses and prints them. Both forms come from one builder, driven by a small
 * configuration that names the charge and discharge columns and says whether VAT is included. On
 * opening, the window connects its views and retrieves at once; each retrieve stores the period
 * and the unit type in members. Printing uses those stored values and not the controls, so a form
 * covers what the list was last asked for, even if the fields were edited since.
 */
#include "book_reports/w_otkup_kepu.h"

#include "book_reports/book_build.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/ui/controls/layout_units.h"

namespace otkup {

using namespace otkup::book_reports_dv;

namespace {

const rep::align R = rep::align::right;
// The mask keeps one whole digit and two decimals, so a zero amount still prints digits;
// digits_unless_zero swaps it where that is unwanted.
constexpr const char* k_amounts = "#,##0.00";

column_def amount(const char* name) {
    column_def c = num_col(name, 2);
    c.format = k_amounts;
    c.updatable = true;
    return c;
}

// ---- the list -------------------------------------------------------------------------------

data_view_def make_d_otkup_kepu() {
    data_view_def d;
    d.name = "d_otkup_kepu";
    // The window passes its retrieve values in this order. The argument rj carries a unit type,
    // compared with rj.tip_rj, while the column rj of the result is the unit's own code.
    d.arguments = {{"dat1", col_type::date}, {"dat2", col_type::date}, {"rj", col_type::text}};
    // Both ends of the period are included. The inner join leaves out bookings whose unit has no
    // row in public.rj, and auto_id settles the order of bookings with the same date.
    d.select =
        "SELECT kepu.datum, kepu.nalog, kepu.opis, kepu.duguje, kepu.potrazuje, kepu.uplata, kepu.duguje_bezpdv,"
        " kepu.potrazuje_bezpdv, kepu.rj, kepu.auto_id"
        " FROM public.kepu JOIN public.rj ON rj.rj = kepu.rj"
        " WHERE rj.tip_rj = :rj AND kepu.datum BETWEEN :dat1 AND :dat2"
        " ORDER BY kepu.datum, kepu.auto_id";
    // The select joins two tables, but its result columns all come from kepu, the only table
    // written back.
    d.update_table = "public.kepu";
    column_def datum = date_col("datum"), nalog = text_col("nalog", 20), opis = text_col("opis", 8190),
               rj = text_col("rj", 4), id = int_col("auto_id");
    // The loop goes through pointers because the flags must be set on these locals before
    // d.columns takes its copies of them.
    for (column_def* c : {&datum, &nalog, &opis, &rj, &id}) c->updatable = true;
    // Hidden from the user but still fetched: auto_id identifies the row as its key, and rj
    // travels with it.
    rj.visible = id.visible = false;
    id.key = true;
    // Kept in the order of the select list; a column added to one has to be added at the same
    // place in the other.
    d.columns = {datum,
                 nalog,
                 opis,
                 amount("duguje"),
                 amount("potrazuje"),
                 amount("uplata"),
                 amount("duguje_bezpdv"),
                 amount("potrazuje_bezpdv"),
                 rj,
                 id};
    struct place {
        const char* column;
        const char* heading;
        int x, w;
        bool number;
    };
    // Each column starts 10 units after the one before it ends: datum ends at 300 and nalog starts
    // at 310. The last one ends at 3190 + 580 = 3770, inside the 3799 units the window gives the
    // list.
    const place places[] = {{"datum", "Datum", 0, 300, false},
                            {"nalog", "Nalog", 310, 400, false},
                            {"opis", "Opis", 720, 820, false},
                            {"duguje", "Duguje", 1550, 360, true},
                            {"potrazuje", "Potražuje", 1920, 360, true},
                            {"uplata", "Uplata", 2290, 360, true},
                            {"duguje_bezpdv", "Duguje ( bez PDV )", 2660, 520, true},
                            {"potrazuje_bezpdv", "Potražuje ( bez PDV )", 3190, 580, true}};
    std::vector<rep::item> head, det, sum;
    // One pass fills the three bands, so a heading, its values and its total share the same x and
    // width and cannot drift apart.
    for (const place& p : places) {
        const rep::align a = p.number ? R : rep::align::left;
        head.push_back(text(p.heading, p.x, 4, p.w, 52, a, font(9, true)));
        det.push_back(field(p.column, p.x, 0, p.w, 52, 0, a, p.number ? k_amounts : "", font(9)));
        // Only number columns get a total; the others leave their place in the summary band empty.
        if (p.number)
            sum.push_back(computed(std::string("c_") + p.column, sum_all(p.column), p.x, 4, p.w, 52, R, k_amounts,
                                   font(9, true)));
    }
    d.layout =
        bands({band(rep::band_kind::header, 64, std::move(head)), band(rep::band_kind::detail, 56, std::move(det)),
               band(rep::band_kind::summary, 64, std::move(sum))});
    return d;
}

// ---- the two forms --------------------------------------------------------------------------

struct form_cfg {
    // The name under which the form is found: print_form passes the same string to
    // set_data_object.
    const char* name;
    const char* mark;
    const char* title;
    const char* charge;     // C: the charge column
    const char* discharge;  // R: the discharge column
    // Chooses the selected columns, the formats of the detail line and whether the payment column
    // is printed. It has to agree with charge and discharge, which must be among the columns
    // selected for that choice.
    bool with_vat;
};

// Columns across the page.
constexpr int x_row_number = 0, x_date = 150, x_description = 450, x_c = 1900, x_r = 2380, x_payment = 2860, num_width = 460;
// The payment column ends at 2860 + 460 = 3320, just inside this edge; the boxed mark (2860 + 500)
// and the page number (2560 + 800) end exactly on it.
constexpr int right_edge = 3360;

decimal arg_number(const row_ctx& x, const char* name) { return rep::argument(x, name).num(); }

// The charge, discharge and balance carried forward at the row the band is evaluated at.
std::vector<rep::item> carried_forward(const form_cfg& f, int y, const char* prefix, rep::font_def fnt) {
    // Copied into strings that the expressions below capture by value, because they are evaluated
    // long after this function has returned and f, a temporary of the make function, is gone.
    const std::string c = f.charge, r = f.discharge;
    // Opening amount plus all charges up to the row: with donosdug 100 and charges of 40 and 25,
    // the second row gives 165.
    auto carried_c = [c](const row_ctx& x) { return value(x.cumulative_sum(c) + arg_number(x, "donosdug")); };
    auto carried_r = [r](const row_ctx& x) { return value(x.cumulative_sum(r) + arg_number(x, "donospot")); };
    // Equals the two carried amounts subtracted. With charges 65, discharges 20 and opening
    // amounts 100 and 30, it is 65 - 20 + (100 - 30) = 115, the same as 165 - 50.
    auto saldo = [c, r](const row_ctx& x) {
        return value(x.cumulative_sum(c) - x.cumulative_sum(r) +
                     (arg_number(x, "donosdug") - arg_number(x, "donospot")));
    };
    // The prefix keeps item names apart, since the footer and the summary both use these items in
    // one layout. The second line ends at y + 64 + 52, which for y = 16 is 132: within the 150
    // units of the summary and above the footer's page number at 160.
    return {text("Za prenos:", x_description, y, 600, 52, rep::align::left, font(9, true)),
            computed(std::string(prefix) + "prenos_dug", carried_c, x_c, y, num_width, 52, R, k_amounts, fnt),
            computed(std::string(prefix) + "prenos_pot", carried_r, x_r, y, num_width, 52, R, k_amounts, fnt),
            text("Saldo:", x_description, y + 64, 600, 52, rep::align::left, font(9, true)),
            computed(std::string(prefix) + "saldo", saldo, x_r, y + 64, num_width, 52, R, k_amounts, fnt)};
}

// The company, the form's mark and title, the period and unit, the headings and what the
// pages before brought.
std::vector<rep::item> form_page_header(const form_cfg& f) {
    const std::string c = f.charge, r = f.discharge;
    const rep::font_def f9 = font(9), f9b = font(9, true), f10 = font(10);
    // The two conditions exclude each other, which lets the opening balance and the carry-over
    // lines occupy the same place at y 550.
    auto first_page = [](const row_ctx& x) { return x.page() == 1; };
    auto later_page = [](const row_ctx& x) { return x.page() > 1; };

    rep::item heading = nested("company", "d_firma_zg_malo", 0, 0, 1700, 170);
    rep::item mark = boxed(text(f.mark, 2860, 0, 500, 64, rep::align::center, font(10, true)));
    // the unit of the first row that starts on the page; none on a page without rows
    rep::item rj = computed(
        "rj",
        [](const row_ctx& x) {
            const long first = rep::first_row_on_page(x);
            return first > 0 ? x.dv().get_item(first, "rj") : value();
        },
        1550, 330, 200, 52, rep::align::left, "", f10);
    rj.font.underline = true;
    std::vector<rep::item> ph{
        heading,
        mark,
        text(f.title, 0, 190, right_edge, 72, rep::align::center, font(12, true)),
        text("za period od", 950, 270, 330, 56, R, f10),
        computed("c_od", argument_of("dat1"), 1300, 270, 380, 52, rep::align::left, "[SHORTDATE]", f10),
        text("do", 1700, 270, 80, 56, rep::align::left, f10),
        computed("c_do", argument_of("dat2"), 1800, 270, 380, 52, rep::align::left, "[SHORTDATE]", f10),
        text("Rj:", 1440, 330, 100, 52, rep::align::left, f10),
        rj,
        text("Rb", x_row_number, 420, 140, 52, rep::align::left, font(9, true)),
        text("Datum", x_date, 420, 280, 52, rep::align::left, font(9, true)),
        text("Opis knjiženja", x_description, 420, 1400, 52, rep::align::left, font(9, true)),
        text("Zaduženje", x_c, 420, num_width, 52, R, font(9, true)),
        text("Razduženje", x_r, 420, num_width, 52, R, font(9, true)),
        rule(0, 540, right_edge),
        // page 1: what the previous year brought
        shown_if(text("Donos pret.godine (saldo):", x_description, 550, 1400, 52, rep::align::left, f9b), first_page),
        shown_if(computed(
                     "c_donos_pret",
                     [](const row_ctx& x) { return value(arg_number(x, "donosdug") - arg_number(x, "donospot")); }, x_c,
                     550, num_width, 52, R, k_amounts, f9b),
                 first_page),
        // later pages, at the page's first row: the rows of the pages before it
        shown_if(text("Donos:", x_description, 550, 1400, 52, rep::align::left, f9b), later_page),
        shown_if(computed(
                     "c_donos_dug",
                     [c](const row_ctx& x) {
                         // The running total less this page's part of it leaves the rows of
                         // earlier pages. With charges 10 and 20 on page 1 and 5 and 7 on page 2,
                         // the first row of page 2 gives 35 - 5 = 30, and the second 42 - 12 = 30.
                         // Adding donosdug makes it agree with the amount in the footer of page 1.
                         return value(x.cumulative_sum(c) - x.cumulative_page_sum(c) + arg_number(x, "donosdug"));
                     },
                     x_c, 550, num_width, 52, R, k_amounts, f9b),
                 later_page),
        shown_if(computed(
                     "c_donos_pot",
                     [r](const row_ctx& x) {
                         // The same subtraction for the discharge column; it must stay in step
                         // with carried_r, or a page would open with another amount than the
                         // previous one closed with.
                         return value(x.cumulative_sum(r) - x.cumulative_page_sum(r) + arg_number(x, "donospot"));
                     },
                     x_r, 550, num_width, 52, R, k_amounts, f9b),
                 later_page),
        rule(0, 612, right_edge),
    };
    // The heading takes two lines, the lower ending at 450 + 52 = 502, above the rule at 540.
    if (!f.with_vat) {
        ph.push_back(text("Uplata", x_payment, 396, num_width, 52, R, font(9, true)));
        ph.push_back(text("na račun", x_payment, 450, num_width, 52, R, font(9, true)));
    }
    return ph;
}

// One booking.
std::vector<rep::item> form_detail(const form_cfg& f) {
    const rep::font_def f9 = font(9);
    const std::string c = f.charge, r = f.discharge;
    // A zero amount prints without digits.
    auto digits_unless_zero = [](std::string column) {
        // Returns a function that is asked for the format row by row. The column name is moved
        // into it because the parameter no longer exists when a row is printed.
        return [column = std::move(column)](const row_ctx& x) {
            return x.number(column) != decimal(0) ? std::string(k_amounts) : std::string("#,###.##");
        };
    };
    // The row number is the row's position in the retrieved order, not a stored number, so the
    // same booking can get another number when the period changes. The description may hold up to
    // 8190 characters and is therefore wrapped within its width.
    std::vector<rep::item> det{
        rule(0, 0, right_edge),
        computed(
            "c_rb", [](const row_ctx& x) { return value(std::to_string(x.row()) + "."); }, x_row_number, 6, 140, 52,
            rep::align::left, "", f9),
        field("datum", x_date, 6, 280, 52, 0, rep::align::left, "[general]", f9),
        wrapped(field("opis", x_description, 6, 1400, 52, 0, rep::align::left, "", f9)),
    };
    // With VAT both amounts use the row-dependent format; without VAT only the payment does.
    if (f.with_vat) {
        det.push_back(with_format_of(field(c, x_c, 6, num_width, 52, 0, R, k_amounts, f9), digits_unless_zero(c)));
        det.push_back(with_format_of(field(r, x_r, 6, num_width, 52, 0, R, k_amounts, f9), digits_unless_zero(r)));
    } else {
        det.push_back(field(c, x_c, 6, num_width, 52, 0, R, k_amounts, f9));
        det.push_back(field(r, x_r, 6, num_width, 52, 0, R, "[general]", f9));
        det.push_back(
            with_format_of(field("uplata", x_payment, 6, num_width, 52, 0, R, k_amounts, f9), digits_unless_zero("uplata")));
    }
    return det;
}

std::vector<rep::item> form_footer(const form_cfg& f) {
    const rep::font_def f9 = font(9), f9b = font(9, true);
    // every page but the last: what is carried to the next one
    auto not_last = [](const row_ctx& x) { return x.page_count() - x.page() != 0; };
    // On page 3 of 3 the difference is 0 and the carry-over block is left out, as the summary band
    // shows the closing totals; a report of a single page never shows it.
    std::vector<rep::item> foot{shown_if(rule(0, 4, right_edge), not_last)};
    // The returned vector lives until the loop ends, so its items can be moved out instead of
    // copied.
    for (rep::item& i : carried_forward(f, 16, "c_", f9b)) foot.push_back(shown_if(std::move(i), not_last));
    // Added without a condition, so the last page is numbered too.
    foot.push_back(computed(
        "c_strana",
        [](const row_ctx& x) {
            return value("Strana " + std::to_string(x.page()) + " od " + std::to_string(x.page_count()));
        },
        2560, 160, 800, 52, R, "", f9));
    return foot;
}

// The totals of the period.
std::vector<rep::item> form_summary(const form_cfg& f) {
    const rep::font_def f9b = font(9, true);
    std::vector<rep::item> closing{rule(0, 0, right_edge)};
    // Reuses the carry-over items: evaluated at the last row, the running sums cover the whole
    // period.
    for (rep::item& i : carried_forward(f, 16, "c_uk_", f9b)) closing.push_back(std::move(i));
    return closing;
}

data_view_def trade_book_form(const form_cfg& f) {
    data_view_def d;
    d.name = f.name;
    d.presentation = presentation_kind::report;
    // print_form passes its values by position in this order: the two dates, the two opening
    // amounts, then the unit type.
    d.arguments = {{"dat1", col_type::date},
                   {"dat2", col_type::date},
                   {"donosdug", col_type::number},
                   {"donospot", col_type::number},
                   {"m_rj", col_type::text}};
    // Each variant lists its columns in its own order, and the column definitions below repeat
    // that order. Bookings are sorted by auto_id within a date, as in the list, though the forms
    // do not select it.
    d.select = std::string("SELECT kepu.datum, kepu.nalog, kepu.opis, ") +
               (f.with_vat ? "kepu.duguje, kepu.potrazuje, kepu.rj, kepu.uplata"
                           : "kepu.rj, kepu.uplata, kepu.duguje_bezpdv, kepu.potrazuje_bezpdv") +
               " FROM public.rj JOIN public.kepu ON kepu.rj = rj.rj"
               " WHERE kepu.datum BETWEEN :dat1 AND :dat2 AND rj.tip_rj = :m_rj"
               " ORDER BY kepu.datum, kepu.auto_id";
    d.columns = {date_col("datum"), text_col("nalog", 20), text_col("opis", 8190)};
    // Same condition as in the select above; the two must change together.
    if (f.with_vat)
        for (column_def x : {num_col("duguje", 2), num_col("potrazuje", 2), text_col("rj", 4),
                             num_col("uplata", 2)})
            d.columns.push_back(x);
    else
        for (column_def x : {text_col("rj", 4), num_col("uplata", 2), num_col("duguje_bezpdv", 2),
                             num_col("potrazuje_bezpdv", 2)})
            d.columns.push_back(x);

    // The rule under the carry-over line ends the page header, so the rule above the first row
    // and the closing band's rule are drawn on it, not as a second rule just below.
    d.layout = bands(
        {band(rep::band_kind::page_header, 612, form_page_header(f)), band(rep::band_kind::detail, 64, form_detail(f)),
         band(rep::band_kind::summary, 150, form_summary(f)), band(rep::band_kind::footer, 220, form_footer(f))});
    // Comes after the assignment of d.layout, because the title is stored inside the layout.
    d.layout->title = f.mark;
    return d;
}

data_view_def make_d_otkup_kepu2p() {
    return trade_book_form(
        {"d_otkup_kepu2p", "Obrazac KEP", "Knjiga evidencije prometa ", "duguje", "potrazuje", true});
}
data_view_def make_d_otkup_kepu2p_bez() {
    return trade_book_form({"d_otkup_kepu2p_bez", "Obrazac KEPU", "Knjiga evidencije prometa i usluga bez PDV",
                            "duguje_bezpdv", "potrazuje_bezpdv", false});
}

// These objects register the views and the window by name as they are constructed at start-up;
// after that the code refers to them only by those strings.
data_view_registrar reg_list{make_d_otkup_kepu};
data_view_registrar reg_kep{make_d_otkup_kepu2p};
data_view_registrar reg_kepu{make_d_otkup_kepu2p_bez};
host::window_registrar reg{"w_otkup_kepu", [] { return new w_otkup_kepu; }};

}  // namespace

w_otkup_kepu::w_otkup_kepu() : w_azur("w_otkup_kepu") {
    s_azuriraj = "w_otkup_kepu2_d";
    // The same column that make_d_otkup_kepu marks as the key of the list.
    kljuc = "auto_id";
}

void w_otkup_kepu::create() {
    // Must come first: cb_stampa, dw_browse and dw_print are used right below and are not made
    // here.
    w_azur::create();
    set_title("Kepu knjiga");
    cb_stampa->set_text("&Stampa sa PDV");
    cb_stampa->resize_to(470, 100);
    dw_browse->set_data_object("d_otkup_kepu");
    dw_print->set_data_object("d_kepu2p");
    build_controls(*this, {
        {.kind = control_kind::static_text, .name = "st_1", .text = "Tip RJ", .x = 1500, .y = 150, .width = 200,
         .height = 64},
        {.kind = control_kind::edit_mask, .name = "em_tip_rj", .x = 1710, .y = 140, .width = 300, .height = 84,
         .tab_order = 3},
        {.kind = control_kind::button, .name = "cb_1", .text = "Obradi", .x = 2100, .y = 130, .width = 402,
         .height = 100, .tab_order = 4},
        {.kind = control_kind::button, .name = "cb_2", .text = "Stampa bez PDV", .x = 1389, .y = 16, .width = 470,
         .height = 100, .tab_order = 55},
    });
    // Looked up by the names given to build_controls, so this has to follow it, and a renamed
    // control must be renamed in both places.
    st_1 = get<static_text>("st_1");
    em_tip_rj = get<edit_mask>("em_tip_rj");
    cb_1 = get<button>("cb_1");
    cb_2 = get<button>("cb_2");
    uo_1 = add<u_od2>("uo_1");
    uo_1->place(9, 136, 700, 88);
    // Tab order runs from the first date to the second, then to the unit type (3) and to the
    // button that retrieves (4).
    uo_1->tab_order = 1;
    uo_2 = add<u_do2>("uo_2");
    uo_2->place(750, 136, 700, 88);
    uo_2->tab_order = 2;
    // setGeometry works in pixels, hence the conversion of each layout unit.
    dw_browse->setGeometry(units::x_px(9), units::y_px(250), units::x_px(3799), units::y_px(1400));
    cb_1->on_clicked = [this] { cb_1_clicked(); };
    cb_2->on_clicked = [this] { cb_2_clicked(); };
}

void w_otkup_kepu::open() {
    // The qualified call runs the open of window itself, so an open defined by w_azur would not
    // run here.
    window::open();
    // The connection has to be in place before cb_1_clicked at the end of this function retrieves
    // the list.
    dw_browse->set_transaction(sqlca());
    dw_print->set_transaction(sqlca());
    stru.dw = dw_browse;
    for (button* b : {cb_dodaj, cb_izmena, cb_brisi}) b->set_visible(true);
    // Disabled until a retrieve has stored the period and unit type that printing relies on;
    // cb_1_clicked enables them again.
    for (button* b : {cb_dodaj, cb_izmena, cb_brisi, cb_stampa}) b->set_enabled(false);
    cb_1_clicked();
}

void w_otkup_kepu::cb_1_clicked() {
    // Stored in members because print_form reads them later.
    dat1 = uo_1->date_value();
    dat2 = uo_2->date_value();
    kepu_rj = em_tip_rj->get_text();
    // By position, as make_d_otkup_kepu declares its arguments; the text goes in as the unit type.
    dw_browse->retrieve({value(dat1), value(dat2), value(kepu_rj)});
    // Happens after every retrieve, also when no booking matched.
    for (button* b : {cb_dodaj, cb_izmena, cb_brisi, cb_stampa}) b->set_enabled(true);
}

void w_otkup_kepu::print_form(const char* form) {
    // Both forms share dw_print, so the form is set on each print, then its connection, and only
    // then are the rows fetched.
    dw_print->set_data_object(form);
    dw_print->set_transaction(sqlca());
    // The zeros fill donosdug and donospot, so the carried amounts count the rows of the period
    // alone.
    dw_print->retrieve({value(dat1), value(dat2), value(0), value(0), value(kepu_rj)});
    // Opened last, as the dialog is handed the view with its rows already retrieved.
    open_modal("w_print_dialog", dw_print);
}

// The string must match a registered form name, here the variant with VAT; cb_2_clicked names the
// other one.
void w_otkup_kepu::cb_stampa_clicked() { print_form("d_otkup_kepu2p"); }

void w_otkup_kepu::cb_2_clicked() { print_form("d_otkup_kepu2p_bez"); }

}  // namespace otkup
