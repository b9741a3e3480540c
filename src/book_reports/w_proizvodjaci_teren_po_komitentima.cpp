// Purchases from producers at the units of type "20", per unit, partner and goods, documents in
// preparation included.
#include "book_reports/book_build.h"
#include "host/ancestors/period_report_window.h"

namespace otkup {
namespace {

using namespace otkup::book_reports_dv;

// The inner query sums before the names are joined, and both name joins are inner joins: a sum
// whose partner is missing from kom_sif, or whose goods code is missing from rob_sif, does not
// reach the report. BETWEEN takes in both dat1 and dat2.
data_view_def make_d_proizvodjaci_teren_po_komitentu() {
    data_view_def d;
    d.name = "d_proizvodjaci_teren_po_komitentu";
    d.presentation = presentation_kind::report;
    // Values arrive in this order: the window puts the two dates first, then more_arguments from
    // the registration below, so otkupljivac receives 0 and tip_rj receives "20". Reordering here
    // needs the same change there.
    d.arguments = {{"dat1", col_type::date},
                   {"dat2", col_type::date},
                   {"otkupljivac", col_type::number},
                   {"tip_rj", col_type::text}};
    // Summed per unit, partner and goods code first, the names joined by their keys afterwards:
    // the same groups, but the grouping does not carry the names of a month's lines.
    d.select = std::string("SELECT a.rj, a.komitent, kom_sif.naziv, a.roba, rob_sif.roba_naziv, a.neto"
                           " FROM (SELECT h.rj, h.komitent, l.roba, sum(l.kolicina) AS neto") +
               purchase_lines +
               " JOIN public.rj ON rj.rj = h.rj"
               " WHERE h.datum BETWEEN :dat1 AND :dat2 AND h.otkupljivac = :otkupljivac AND rj.tip_rj = :tip_rj"
               " GROUP BY h.rj, h.komitent, l.roba) a"
               " JOIN public.kom_sif ON kom_sif.komitent = a.komitent"
               " JOIN public.rob_sif ON rob_sif.roba = a.roba"
               " ORDER BY a.rj, a.komitent, a.roba";
    // Same six columns, in the same order, as the outer select list; the bands and the group keys
    // below refer to them by these names.
    d.columns = {text_col("rj", 4),   text_col("komitent", 6),    text_col("naziv", 35),
                 text_col("roba", 6), text_col("roba_naziv", 45), num_col("neto", 3)};

    const rep::align R = rep::align::right;
    // The goods code ends at 400 + 230 = 630, just before the name at 650; the name ends at 1850,
    // before the sum at 1900. The right edge is 1900 + 450 = 2350, which is also the length of
    // both rules.
    const int x_goods = 400, x_name = 650, x_neto = 1900, w = 450;
    std::vector<rep::item> head{title_item("Pregled otkupa (teren) po rj i komitentima", 0)};
    // the period as its two days, in the date-and-time format of this report
    for (rep::item& i : period_items(900, 100, "dat1", "dat2", "[SHORTDATE] [TIME]", 620)) head.push_back(std::move(i));
    for (rep::item i : {text("Roba", x_goods, 200, 230, 52, rep::align::left, font(9, true)),
                        text("Naziv", x_name, 200, 1200, 52, rep::align::left, font(9, true)),
                        text("Neto", x_neto, 200, w, 52, R, font(9, true))})
        head.push_back(std::move(i));
    head.push_back(rule(0, 264, x_neto + w));
    // Level 1 groups by unit and level 2 by partner within it, which relies on the select's ORDER
    // BY rj, komitent: unsorted rows would split a group into several. A partner who delivered at
    // two units appears under each. The trailers hold no totals.
    d.layout = bands({
        band(rep::band_kind::page_header, 280, std::move(head)),
        band(rep::band_kind::group_header, 72,
             {text("Rj:", 0, 10, 120, 52, rep::align::left, font(9, true)),
              field("rj", 130, 10, 230, 52, 0, rep::align::left, {}, font(9))},
             1, {"rj"}),
        band(rep::band_kind::group_header, 72,
             {text("Komitent:", 80, 10, 300, 52, rep::align::left, font(9, true)),
              field("komitent", x_goods, 10, 230, 52, 0, rep::align::left, {}, font(9)),
              field("naziv", x_name, 10, 1200, 52, 0, rep::align::left, {}, font(9))},
             2, {"komitent"}),
        band(rep::band_kind::detail, 56,
             {field("roba", x_goods, 0, 230, 52, 0, rep::align::left, {}, font(9)),
              field("roba_naziv", x_name, 0, 1200, 52, 0, rep::align::left, {}, font(9)),
              field("neto", x_neto, 0, w, 52, 0, R, "#,##0.00", font(9))}),
        band(rep::band_kind::group_trailer, 0, {}, 2, {}),
        band(rep::band_kind::group_trailer, 24, {rule(0, 8, x_neto + w)}, 1, {}),
    });
    return d;
}

data_view_registrar reg_dv{make_d_proizvodjaci_teren_po_komitentu};
host::window_registrar reg{"w_proizvodjaci_teren_po_komitentima", [] {
    // The report string must equal d.name above, since the view is found by that name. The 0 is
    // compared with an equals sign, so it selects headers whose otkupljivac is 0 and does not mean
    // all of them.
    return new host::period_report_window({.class_name = "w_proizvodjaci_teren_po_komitentima",
                                           .title = "Proizvodjači - teren po komitentima",
                                           .report = "d_proizvodjaci_teren_po_komitentu",
                                           .more_arguments = {host::value(0), host::value("20")}});
}};

}  // namespace
}  // namespace otkup
