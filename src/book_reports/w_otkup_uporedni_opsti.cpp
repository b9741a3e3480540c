// Producers against purchasers per date, unit and goods, documents in preparation included,
// outside the intake unit.
#include "book_reports/book_build.h"
#include "host/ancestors/period_report_window.h"

namespace otkup {
namespace {

using namespace otkup::book_reports_dv;

// Builds a report that sets two quantities and their difference side by side, with one row per
// date, unit and goods.
data_view_def make_d_otkup_uporedni_opsti() {
    data_view_def d;
    d.name = "d_otkup_uporedni_opsti";
    d.presentation = presentation_kind::report;
    d.arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
    // comparison_sums supplies the last three columns, ne_otk, da_otk and razlika, in the order
    // listed below. There is no test of status, which is why unposted documents count too. Rows
    // are sorted by date and unit; the order of goods within these is left to the database.
    d.select = std::string("SELECT h.rj, l.roba, h.datum,") + comparison_sums + purchase_lines +
               " WHERE h.datum BETWEEN :d1 AND :d2 AND" + outside_intake_units +
               " GROUP BY h.rj, h.datum, l.roba"
               " ORDER BY h.datum, h.rj";
    d.columns = {text_col("rj", 4), text_col("roba", 6), date_col("datum"), num_col("ne_otk", 3),
                 num_col("da_otk", 3), num_col("razlika", 3)};

    const rep::align R = rep::align::right;
    const std::string g = "[general]", n = "#,##0.00";
    // The three quantity columns are 480 wide and start 550 apart, which leaves a gap of 70
    // between them.
    const int x_rj = 400, x_goods = 650, x_producers = 1000, x_purchasers = 1550, x_difference = 2100, w = 480;
    std::vector<rep::item> head{title_item("Uporedni izveštaj - otkupljivači i proizvodjači", 0)};
    for (rep::item& i : period_items(1100, 100, "d1", "d2", "[SHORTDATE]")) head.push_back(std::move(i));
    // Taken by value because the elements of an initializer list are const; a reference could not
    // be moved from.
    for (rep::item i : {text("Datum", 0, 200, 380, 52, rep::align::left, font(9, true)),
                        text("Rj", x_rj, 200, 230, 52, rep::align::left, font(9, true)),
                        text("Roba", x_goods, 200, 320, 52, rep::align::left, font(9, true)),
                        text("Neto proizvodjači", x_producers, 200, w, 52, R, font(9, true)),
                        text("Neto otkupljivač", x_purchasers, 200, w, 52, R, font(9, true)),
                        text("Neto razlika", x_difference, 200, w, 52, R, font(9, true))})
        head.push_back(std::move(i));
    head.push_back(rule(0, 264, x_difference + w));
    std::vector<rep::item> detail{field("datum", 0, 0, 380, 52, 0, rep::align::left, g, font(9)),
                                  field("rj", x_rj, 0, 230, 52, 0, rep::align::left, g, font(9)),
                                  field("roba", x_goods, 0, 320, 52, 0, rep::align::left, g, font(9))};
    // The same positions, width and format go to comparison_summary below, so the totals stand
    // under their columns. Change them in both calls.
    for (rep::item& i : comparison_fields(x_producers, x_purchasers, x_difference, w, n)) detail.push_back(std::move(i));
    // The header's rule lies at 264, so its height of 280 leaves a small gap before the first row.
    d.layout = bands({
        band(rep::band_kind::page_header, 280, std::move(head)),
        band(rep::band_kind::detail, 56, std::move(detail)),
        comparison_summary(x_producers, x_purchasers, x_difference, w, n),
    });
    return d;
}

data_view_registrar reg_dv{make_d_otkup_uporedni_opsti};
// Creates the shared period window, tied to the view above by the name in its report field.
host::window_registrar reg{"w_otkup_uporedni_opsti", [] {
    return new host::period_report_window({.class_name = "w_otkup_uporedni_opsti",
                                           .title = "Uporedni - otkupljivači i proizvodjači - zbirno po datumu i rj",
                                           .report = "d_otkup_uporedni_opsti"});
}};

}  // namespace
}  // namespace otkup
