// Producers against purchasers per goods over the whole period, documents in preparation
// included, outside the intake unit.
#include "book_reports/book_build.h"
#include "host/ancestors/period_report_window.h"

namespace otkup {
namespace {

using namespace otkup::book_reports_dv;

// Builds one row per goods for the period: the literal select list names the goods and their name,
// the shared comparison_sums fragment adds the quantities, and the layout repeats the same x
// positions in heading, detail and summary.
data_view_def make_d_otkup_uporedni_opsti_zb() {
    data_view_def d;
    d.name = "d_otkup_uporedni_opsti_zb";
    d.presentation = presentation_kind::report;
    d.arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
    // The text is glued together without separators, so each fragment has to bring its own blanks:
    // the literal before outside_intake_units ends in a bare AND. BETWEEN takes in both end dates.
    d.select = std::string("SELECT l.roba, rob_sif.roba_naziv,") + comparison_sums + purchase_lines +
               " JOIN public.rob_sif ON rob_sif.roba = l.roba"
               " WHERE h.datum BETWEEN :d1 AND :d2 AND" + outside_intake_units +
               " GROUP BY l.roba, rob_sif.roba_naziv"
               " ORDER BY l.roba";
    // The three numeric columns have to come out of comparison_sums under exactly these names.
    d.columns = {text_col("roba", 6), text_col("roba_naziv", 45), num_col("ne_otk", 3),
                 num_col("da_otk", 3), num_col("razlika", 3)};

    const rep::align R = rep::align::right;
    const std::string n = "#,##0.00";
    // Each quantity column is 480 wide with a gap of 70: 1350 + 480 = 1830, and the next starts at
    // 1900. The last ends at 2930, where the heading's rule ends too.
    const int x_name = 250, x_producers = 1350, x_purchasers = 1900, x_difference = 2450, w = 480;
    std::vector<rep::item> head{title_item("Uporedni izveštaj - otkupljivači i proizvodjači", 0),
                                text("- ukupno po robi -", 0, 84, 3380, 56, rep::align::center, font(10, true))};
    for (rep::item& i : period_items(1100, 160, "d1", "d2", "[SHORTDATE]")) head.push_back(std::move(i));
    // The elements of a braced list are const, so the loop takes a copy and moves that one into
    // the heading.
    for (rep::item i : {text("Roba", 0, 260, 230, 52, rep::align::left, font(9, true)),
                        text("Roba", x_name, 260, 1050, 52, rep::align::left, font(9, true)),
                        text("Neto proizvodjači", x_producers, 260, w, 52, R, font(9, true)),
                        text("Neto otkupljivač", x_purchasers, 260, w, 52, R, font(9, true)),
                        text("Neto razlika", x_difference, 260, w, 52, R, font(9, true))})
        head.push_back(std::move(i));
    head.push_back(rule(0, 324, x_difference + w));
    std::vector<rep::item> detail{field("roba", 0, 0, 230, 52, 0, rep::align::left, {}, font(9)),
                                  field("roba_naziv", x_name, 0, 1050, 52, 0, rep::align::left, {}, font(9))};
    // The fields get the x positions of their headings; a column moved in one place only would
    // print beside its title.
    for (rep::item& i : comparison_fields(x_producers, x_purchasers, x_difference, w, n)) detail.push_back(std::move(i));
    d.layout = bands({
        band(rep::band_kind::page_header, 340, std::move(head)),
        band(rep::band_kind::detail, 56, std::move(detail)),
        comparison_summary(x_producers, x_purchasers, x_difference, w, n),
    });
    return d;
}

data_view_registrar reg_dv{make_d_otkup_uporedni_opsti_zb};
// The report name has to stay equal to d.name above, since the window knows its view only by that
// string.
host::window_registrar reg{"w_otkup_uporedni_opsti_zb", [] {
    return new host::period_report_window({.class_name = "w_otkup_uporedni_opsti_zb",
                                           .title = "Uporedni - otkupljivači i proizvodjači - po robi",
                                           .report = "d_otkup_uporedni_opsti_zb"});
}};

}  // namespace
}  // namespace otkup
