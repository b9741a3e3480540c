// Net quantities bought per goods: the posted purchases of the intake unit and those from the
// partners that are the purchasers of a unit.
#include "book_reports/book_build.h"
#include "host/ancestors/period_report_window.h"

namespace otkup {
namespace {

using namespace otkup::book_reports_dv;

// Builds a report with one row per goods and a grand total, over the documents that meet either of
// two conditions.
data_view_def make_d_otkup_promet_robe_zbirno() {
    data_view_def d;
    d.name = "d_otkup_promet_robe_zbirno";
    d.presentation = presentation_kind::report;
    d.arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
    // The two conditions are joined by OR and the partners are tested with IN rather than by a
    // join, so a document is not multiplied: a line of 12 from a unit's purchaser in the intake
    // unit adds 12, not 24, even if that partner belongs to several units. Without a row in sistem
    // the first condition matches nothing and the second still works.
    d.select = std::string("SELECT l.roba, rob_sif.roba_naziv, sum(l.kolicina) AS neto") + purchase_lines +
               " JOIN public.rob_sif ON rob_sif.roba = l.roba"
               " WHERE h.status = 0 AND h.datum BETWEEN :d1 AND :d2"
               " AND (h.rj = (SELECT rj_ulaz_otkup FROM public.sistem LIMIT 1)"
               " OR h.komitent IN (SELECT rj.komitent FROM public.rj WHERE rj.komitent <> ''))"
               " GROUP BY l.roba, rob_sif.roba_naziv"
               " ORDER BY l.roba";
    d.columns = {text_col("roba", 6), text_col("roba_naziv", 45), num_col("neto", 3)};

    const rep::align R = rep::align::right;
    // The quantity column runs from 1500 to 1950, and the rules and the total use the same edges.
    const int x_name = 250, x_neto = 1500;
    std::vector<rep::item> head{company_heading(), title_item("Neto količine po robi", 320)};
    for (rep::item& i : period_items(1100, 410, "d1", "d2", "[SHORTDATE]")) head.push_back(std::move(i));
    head.push_back(text("Roba", 0, 500, 230, 52, rep::align::left, font(9, true)));
    head.push_back(text("Roba", x_name, 500, 1200, 52, rep::align::left, font(9, true)));
    head.push_back(text("Neto količina", x_neto, 500, 450, 52, R, font(9, true)));
    head.push_back(rule(0, 564, x_neto + 450));
    // There is no group band, since the query already returns one row per goods; the summary adds
    // up those rows.
    d.layout = bands({
        band(rep::band_kind::page_header, 580, std::move(head)),
        band(rep::band_kind::detail, 56,
             {field("roba", 0, 0, 230, 52, 0, rep::align::left, {}, font(9)),
              field("roba_naziv", x_name, 0, 1200, 52, 0, rep::align::left, {}, font(9)),
              field("neto", x_neto, 0, 450, 52, 0, R, "#,##0.00", font(9))}),
        band(rep::band_kind::summary, 80,
             {rule(x_neto, 4, x_neto + 450),
              computed("c_neto", sum_all("neto"), x_neto, 16, 450, 52, rep::align::right, "#,##0.00", font(9))}),
    });
    return d;
}

data_view_registrar reg_dv{make_d_otkup_promet_robe_zbirno};
// The window is generic: what makes it this report is the view name in its report field, which
// must equal d.name above.
host::window_registrar reg{"w_otkup_promet_robe_zbirno", [] {
    return new host::period_report_window({.class_name = "w_otkup_promet_robe_zbirno",
                                           .title = "Neto količine po robi",
                                           .report = "d_otkup_promet_robe_zbirno"});
}};

}  // namespace
}  // namespace otkup
