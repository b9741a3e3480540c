// Net quantities bought per partner and goods over the posted purchases of a period.
#include "book_reports/book_build.h"
#include "host/ancestors/period_report_window.h"

namespace otkup {
namespace {

using namespace otkup::book_reports_dv;

// Builds a report with one row per partner and goods. Purchase lines of 10 and 5 of one goods and
// 7 of another, all from one partner, print as two rows, 15 and 7, under a single partner heading.
data_view_def make_d_otkup_promet_robe_po_komitentima() {
    data_view_def d;
    d.name = "d_otkup_promet_robe_po_komitentima";
    d.presentation = presentation_kind::report;
    // The names must match :d1 and :d2 in the query; BETWEEN includes both end dates.
    d.arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
    // summed by codes first: the names join the few sums, not the many lines
    d.select = std::string("SELECT a.komitent, kom_sif.naziv, a.roba, rob_sif.roba_naziv, a.neto"
                           " FROM (SELECT h.komitent, l.roba, sum(l.kolicina) AS neto") +
               purchase_lines +
               " WHERE h.status = 0 AND h.datum BETWEEN :d1 AND :d2"
               " GROUP BY h.komitent, l.roba) a"
               " JOIN public.kom_sif ON kom_sif.komitent = a.komitent"
               " JOIN public.rob_sif ON rob_sif.roba = a.roba"
               " ORDER BY a.komitent, a.roba";
    // Listed in the same order as the columns of the SELECT.
    d.columns = {text_col("komitent", 6), text_col("naziv", 35), text_col("roba", 6),
                 text_col("roba_naziv", 45), num_col("neto", 3)};

    const rep::align R = rep::align::right;
    const std::string g = "[general]";
    // Shared by the captions and the fields, so a column moves as a whole. The quantity column
    // ends at 1820 + 450 = 2270, where the rule under the captions ends too.
    const int x_goods = 320, x_name = 570, x_neto = 1820;
    std::vector<rep::item> head{company_heading(), title_item("Neto količine po komitentima i robi", 320)};
    for (rep::item& i : period_items(1100, 410, "d1", "d2", "[SHORTDATE]")) head.push_back(std::move(i));
    head.push_back(text("Roba", x_goods, 500, 230, 52, rep::align::left, font(9, true)));
    head.push_back(text("Roba", x_name, 500, 1200, 52, rep::align::left, font(9, true)));
    head.push_back(text("Neto količina", x_neto, 500, 450, 52, R, font(9, true)));
    head.push_back(rule(0, 564, x_neto + 450));
    // The group breaks on komitent and relies on the query's ORDER BY a.komitent to keep a
    // partner's rows together; unsorted rows would repeat the heading. The group trailer and the
    // summary have zero height and no items, so no totals are printed.
    d.layout = bands({
        band(rep::band_kind::page_header, 580, std::move(head)),
        band(rep::band_kind::group_header, 72,
             {text("Komitent:", 0, 10, 300, 52, rep::align::left, font(9, true)),
              field("komitent", x_goods, 10, 230, 52, 0, rep::align::left, g, font(9)),
              field("naziv", x_name, 10, 1200, 52, 0, rep::align::left, g, font(9))},
             1, {"komitent"}),
        band(rep::band_kind::detail, 56,
             {field("roba", x_goods, 0, 230, 52, 0, rep::align::left, g, font(9)),
              field("roba_naziv", x_name, 0, 1200, 52, 0, rep::align::left, g, font(9)),
              field("neto", x_neto, 0, 450, 52, 0, R, g, font(9))}),
        band(rep::band_kind::group_trailer, 0, {}, 1, {}),
        band(rep::band_kind::summary, 0, {}),
    });
    return d;
}

// Registered during static initialization. The unnamed namespace lets other files use the names
// reg_dv and reg for their own registrars.
data_view_registrar reg_dv{make_d_otkup_promet_robe_po_komitentima};
// The report field has to equal the d.name set above, as the window refers to its view by that
// name.
host::window_registrar reg{"w_otkup_promet_robe_po_komitentima", [] {
    return new host::period_report_window({.class_name = "w_otkup_promet_robe_po_komitentima",
                                           .title = "Promet robe po komitentima",
                                           .report = "d_otkup_promet_robe_po_komitentima"});
}};

}  // namespace
}  // namespace otkup
