/*
 * Builds a partner's purchase report from three views that share one join and one filter, so the
 * listed lines and both summaries cover the same partner and period. The detail view lists the
 * purchase lines and adds up their quantities; its summary band nests the other two, which group
 * those quantities by unit type and goods, and by goods alone. The nested views are found by name
 * and receive their arguments by position. The window class itself only passes its names and
 * picker arrangement to the shared base.
 */
#include "book_reports/w_otkup_promet_robe_po_komitentu_detail.h"

#include "book_reports/book_build.h"

namespace otkup {

using namespace otkup::book_reports_dv;

namespace {

// The partner's posted purchase headers in the period with their lines and the goods. Lines
// belong to their header by the whole key: two kinds sharing a number and a year must not count
// each other's lines.
constexpr const char* k_rows =
    " FROM public.otkupm a"
    " JOIN public.otkupm1 b ON b.dokument = a.dokument AND b.vrsta = a.vrsta AND b.godina = a.godina"
    " JOIN public.rob_sif ON rob_sif.roba = b.roba";
// Relies on the aliases of k_rows and has to come last before GROUP BY or ORDER BY: the views that
// need more tables insert their joins between k_rows and k_where.
constexpr const char* k_where =
    " WHERE a.status = 0 AND a.datum BETWEEN :d1 AND :d2 AND a.komitent = :m_komitent";

// This order is part of the contract with the detail view, whose nested items pass d1, d2 and
// m_komitent in the same sequence.
const std::vector<argument_def> k_summary_arguments{
    {"d1", col_type::date}, {"d2", col_type::date}, {"m_komitent", col_type::text}};

const rep::align R = rep::align::right;

// A summary under the report: headings, one line per group and the total.
std::shared_ptr<rep::layout> summary_layout(bool tip_rj) {
    // Headings and fields are built in pairs from the same x, which keeps them aligned in both
    // variants.
    const rep::font_def b = font(9, true);
    std::vector<rep::item> head, det;
    int x = 0;
    if (tip_rj) {
        head.push_back(text("Tip Rj", x, 0, 600, 52, rep::align::left, b));
        det.push_back(field("tip_rj", x, 0, 600, 52, 0, rep::align::left, {}, font(9)));
        // The unit type column shifts the rest by 620, so the quantity starts at 1980 with it and
        // at 1360 without it.
        x += 620;
    }
    head.push_back(text("Roba", x, 0, 220, 52, rep::align::left, b));
    det.push_back(field("roba", x, 0, 220, 52, 0, rep::align::left, {}, font(9)));
    head.push_back(text("Roba Naziv", x + 240, 0, 1100, 52, rep::align::left, b));
    det.push_back(field("roba_naziv", x + 240, 0, 1100, 52, 0, rep::align::left, {}, font(9)));
    const int xn = x + 1360;
    head.push_back(text("Neto", xn, 0, 400, 52, R, b));
    det.push_back(field("neto", xn, 0, 400, 52, 0, R, "#,##0.00", font(9)));
    // The total spans the quantity column exactly, with a rule above it. It adds up the rows of
    // this summary, not those of the report around it.
    return bands({
        band(rep::band_kind::header, 64, std::move(head)),
        band(rep::band_kind::detail, 56, std::move(det)),
        band(rep::band_kind::summary, 80,
             {rule(xn, 4, xn + 400),
              computed("c_neto", sum_all("neto"), xn, 16, 400, 52, rep::align::right, "#,##0.00", font(9))}),
    });
}

data_view_def make_d_otkup_roba_po_komitentu_spec_tip_rj() {
    data_view_def d;
    d.name = "d_otkup_roba_po_komitentu_spec_tip_rj";
    d.presentation = presentation_kind::report;
    d.arguments = k_summary_arguments;
    // The unit type is that of the document's unit (a.rj), so the same goods bought through units
    // of two types give two rows.
    d.select = std::string("SELECT rj.tip_rj, b.roba, rob_sif.roba_naziv, sum(b.kolicina) AS neto") + k_rows +
               " JOIN public.rj ON rj.rj = a.rj" + k_where +
               " GROUP BY rj.tip_rj, b.roba, rob_sif.roba_naziv ORDER BY rj.tip_rj, b.roba";
    d.columns = {text_col("tip_rj", 30), text_col("roba", 6), text_col("roba_naziv", 45),
                 num_col("neto", 6)};
    d.layout = summary_layout(true);
    return d;
}

data_view_def make_d_otkup_roba_po_komitentu_spec_roba() {
    data_view_def d;
    d.name = "d_otkup_roba_po_komitentu_spec_roba";
    d.presentation = presentation_kind::report;
    d.arguments = k_summary_arguments;
    // Grouped by goods alone, so no unit table is joined. Goods with 30 under one unit type and 20
    // under another show as 50 here.
    d.select = std::string("SELECT b.roba, rob_sif.roba_naziv, sum(b.kolicina) AS neto") + k_rows + k_where +
               " GROUP BY b.roba, rob_sif.roba_naziv ORDER BY b.roba";
    d.columns = {text_col("roba", 6), text_col("roba_naziv", 45),
                 num_col("neto", 6)};
    d.layout = summary_layout(false);
    return d;
}

data_view_def make_d_otkup_promet_robe_po_komitentu_detail() {
    data_view_def d;
    d.name = "d_otkup_promet_robe_po_komitentu_detail";
    d.presentation = presentation_kind::report;
    // The partner comes first here, unlike in k_summary_arguments. The two orders are independent
    // because the nested items name the arguments they pass.
    d.arguments = {{"m_komitent", col_type::text}, {"d1", col_type::date}, {"d2", col_type::date}};
    // Nothing is summed in this query: a document with three lines gives three rows, sorted by
    // date, then document, then goods.
    d.select = std::string("SELECT a.komitent, kom_sif.naziv, b.roba, rob_sif.roba_naziv, a.datum, a.dokument, "
                           "b.kolicina AS neto, a.rj, rj.tip_rj") +
               k_rows + " JOIN public.kom_sif ON kom_sif.komitent = a.komitent JOIN public.rj ON rj.rj = a.rj" +
               k_where + " ORDER BY a.komitent, a.datum, a.dokument, b.roba";
    d.columns = {text_col("komitent", 6), text_col("naziv", 35), text_col("roba", 6),
                 text_col("roba_naziv", 45), date_col("datum"), text_col("dokument", 10),
                 num_col("neto", 3), text_col("rj", 4), text_col("tip_rj", 30)};

    const rep::font_def b = font(9, true);
    rep::font_def naslov = font(12, true);
    // Left edges of the seven columns, used by both the captions and the detail fields.
    const int x_date = 0, x_document = 350, x_goods = 690, x_name = 920, x_neto = 2030, x_rj = 2490, x_unit_type = 2700;
    const std::string g = "[general]";
    // The partner's code and name can stand in the page header because the filter admits a single
    // partner. In the summary the total ends at 68 and the nested reports start at 100 and 190;
    // the second ends at 250, within the band's 260. A further nested report needs a taller band.
    d.layout = bands({
        band(rep::band_kind::page_header, 500,
             {company_heading(), text("Neto količine po komitentu", 1800, 20, 1560, 72, rep::align::left, naslov),
              text("od", 1800, 120, 90, 52, rep::align::left, font(9)),
              computed("c_od", argument_of("d1"), 1900, 120, 400, 52, rep::align::left, "[SHORTDATE]", font(9)),
              text("do", 2330, 120, 90, 52, rep::align::left, font(9)),
              computed("c_do", argument_of("d2"), 2430, 120, 400, 52, rep::align::left, "[SHORTDATE]", font(9)),
              text("Komitent:", 0, 340, 300, 52, rep::align::left, b),
              field("komitent", 320, 340, 220, 52, 0, rep::align::left, {}, font(9)),
              field("naziv", 560, 340, 1500, 52, 0, rep::align::left, {}, font(9)),
              text("Datum", x_date, 430, 340, 52, rep::align::left, b),
              text("Dokument", x_document, 430, 330, 52, rep::align::left, b),
              text("Roba", x_goods, 430, 220, 52, rep::align::left, b),
              text("Roba", x_name, 430, 1100, 52, rep::align::left, b),
              text("Neto količina", x_neto, 430, 400, 52, R, b), text("Rj", x_rj, 430, 190, 52, rep::align::left, b),
              text("Tip rj", x_unit_type, 430, 660, 52, rep::align::left, b)}),
        band(rep::band_kind::detail, 56,
             {field("datum", x_date, 0, 340, 52, 0, rep::align::left, g, font(9)),
              field("dokument", x_document, 0, 330, 52, 0, rep::align::left, g, font(9)),
              field("roba", x_goods, 0, 220, 52, 0, rep::align::left, g, font(9)),
              field("roba_naziv", x_name, 0, 1100, 52, 0, rep::align::left, g, font(9)),
              field("neto", x_neto, 0, 400, 52, 0, R, g, font(9)),
              field("rj", x_rj, 0, 190, 52, 0, rep::align::left, g, font(9)),
              field("tip_rj", x_unit_type, 0, 660, 52, 0, rep::align::left, g, font(9))}),
        band(rep::band_kind::summary, 260,
             {rule(x_neto, 4, x_neto + 400),
              computed("c_neto", sum_all("neto"), x_neto, 16, 400, 52, rep::align::right, "#,##0.00", font(9)),
              nested("per_unit_type", "d_otkup_roba_po_komitentu_spec_tip_rj", 0, 100, 3300, 60,
                     {argument_of("d1"), argument_of("d2"), argument_of("m_komitent")}),
              nested("per_goods", "d_otkup_roba_po_komitentu_spec_roba", 0, 190, 3300, 60,
                     {argument_of("d1"), argument_of("d2"), argument_of("m_komitent")})}),
        band(rep::band_kind::footer, 0, {}),
    });
    return d;
}

// Both summaries are registered along with the detail view, since it refers to them by name.
// Renaming a view means changing its d.name and the nested item or constructor argument that uses
// it.
data_view_registrar reg_tip_rj{make_d_otkup_roba_po_komitentu_spec_tip_rj};
data_view_registrar reg_roba{make_d_otkup_roba_po_komitentu_spec_roba};
data_view_registrar reg_detail{make_d_otkup_promet_robe_po_komitentu_detail};
window_registrar reg{"w_otkup_promet_robe_po_komitentu_detail",
                     [] { return new w_otkup_promet_robe_po_komitentu_detail; }};

}  // namespace

// The first name matches the one registered above, and the third argument is the d.name of the
// detail view.
w_otkup_promet_robe_po_komitentu_detail::w_otkup_promet_robe_po_komitentu_detail()
    : partner_report_window("w_otkup_promet_robe_po_komitentu_detail",
                            "Promet robe po komitentu",
                            "d_otkup_promet_robe_po_komitentu_detail",
                            pickers::partner_on_top) {}

}  // namespace otkup
