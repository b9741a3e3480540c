// Purchases from producers at the units of type "20", per unit, partner and goods, documents in
// preparation included.
#include "book_reports/book_build.h"
#include "host/ancestors/period_report_window.h"

namespace otkup {
namespace {

using namespace otkup::book_reports_dv;

data_view_def make_d_proizvodjaci_teren_po_komitentu() {
    data_view_def d;
    d.name = "d_proizvodjaci_teren_po_komitentu";
    d.presentation = presentation_kind::report;
    d.arguments = {{"dat1", col_type::date},
                   {"dat2", col_type::date},
                   {"otkupljivac", col_type::number},
                   {"tip_rj", col_type::text}};
    d.select = std::string("SELECT h.rj, h.komitent, kom_sif.naziv, l.roba, rob_sif.roba_naziv,"
                           " sum(l.kolicina) AS neto") +
               purchase_lines +
               " JOIN public.rj ON rj.rj = h.rj"
               " JOIN public.kom_sif ON kom_sif.komitent = h.komitent"
               " JOIN public.rob_sif ON rob_sif.roba = l.roba"
               " WHERE h.datum BETWEEN :dat1 AND :dat2 AND h.otkupljivac = :otkupljivac AND rj.tip_rj = :tip_rj"
               " GROUP BY h.rj, h.komitent, kom_sif.naziv, l.roba, rob_sif.roba_naziv"
               " ORDER BY h.rj, h.komitent, l.roba";
    d.columns = {text_column("rj", 4),   text_column("komitent", 6),    text_column("naziv", 35),
                 text_column("roba", 6), text_column("roba_naziv", 45), number_column("neto", 3)};

    const rep::align R = rep::align::right;
    const int x_rob = 400, x_naz = 650, x_neto = 1900, w = 450;
    std::vector<rep::item> head{title_item("Pregled otkupa (teren) po rj i komitentima", 0)};
    // the period as its two days, in the date-and-time format of this report
    for (rep::item& i : period_items(900, 100, "dat1", "dat2", "[SHORTDATE] [TIME]", 620)) head.push_back(std::move(i));
    for (rep::item i : {bold_text("Roba", x_rob, 200, 230), bold_text("Naziv", x_naz, 200, 1200),
                        bold_text("Neto", x_neto, 200, w, R)})
        head.push_back(std::move(i));
    head.push_back(rule(0, 264, x_neto + w));
    d.layout = bands({
        band(rep::band_kind::page_header, 280, std::move(head)),
        group_band(rep::band_kind::group_header, 72, 1, {"rj"}, {bold_text("Rj:", 0, 10, 120), field("rj", 130, 10, 230)}),
        group_band(rep::band_kind::group_header, 72, 2, {"komitent"},
                   {bold_text("Komitent:", 80, 10, 300), field("komitent", x_rob, 10, 230),
                    field("naziv", x_naz, 10, 1200)}),
        band(rep::band_kind::detail, 56,
             {field("roba", x_rob, 0, 230), field("roba_naziv", x_naz, 0, 1200),
              field("neto", x_neto, 0, w, 52, R, "#,##0.00")}),
        group_band(rep::band_kind::group_trailer, 0, 2, {}, {}),
        group_band(rep::band_kind::group_trailer, 24, 1, {}, {rule(0, 8, x_neto + w)}),
    });
    return d;
}

data_view_registrar reg_dv{make_d_proizvodjaci_teren_po_komitentu};
host::window_registrar reg{"w_proizvodjaci_teren_po_komitentima", [] {
    return new host::period_report_window({.class_name = "w_proizvodjaci_teren_po_komitentima",
                                           .title = "Proizvodjači - teren po komitentima",
                                           .report = "d_proizvodjaci_teren_po_komitentu",
                                           .more_arguments = {host::value(0), host::value("20")}});
}};

}  // namespace
}  // namespace otkup
