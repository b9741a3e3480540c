// Every crate movement of a period, by crate kind, with the sums of each kind and of all kinds.
#include "packaging/crate_reports.h"
#include "host/dataview/def_builder.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

data_view_def make_d_otkup_kartice_ambalaze() {
    data_view_def d;
    d.name = "d_otkup_kartice_ambalaze";
    d.presentation = presentation_kind::report;
    d.arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
    // The crate's name is not sent with each movement: a month holds a quarter of a million
    // movements of a few kinds, and the names come once per kind with the same round trip. The
    // condition on the kinds is the inner join's (a movement of a kind not in the register is
    // left out), and it lets the server read the movements kind by kind in the printed order
    // from the index alone, with no sort of a month's movements by their texts.
    d.select =
        "SELECT amb_promet.sif_amb, amb_promet.datum, amb_promet.nalog, amb_promet.komitent,"
        " amb_promet.razduzenje, amb_promet.zaduzenje"
        " FROM public.amb_promet"
        " WHERE amb_promet.datum BETWEEN :d1 AND :d2"
        " AND amb_promet.sif_amb = ANY (ARRAY(SELECT ambalaza.sif_amb FROM public.ambalaza))"
        " ORDER BY amb_promet.sif_amb, amb_promet.datum, amb_promet.nalog";
    d.columns = {text_col("sif_amb", 10),
                 looked_up(text_col("naz_amb", 35), "SELECT sif_amb, naz_amb FROM public.ambalaza", "sif_amb"),
                 with_format(date_col("datum"), "[general]"),
                 text_col("nalog", 20),
                 text_col("komitent", 6),
                 with_format(num_col("razduzenje", 2), "#,##0"),
                 with_format(num_col("zaduzenje", 2), "#,##0")};

    constexpr int x_date = 400, x_nalog = 780, x_partner = 1300, x_razduzenje = 1620, x_zaduzenje = 2140, num_width = 480;
    auto right = rep::align::right;
    rep::item title = text("Kartice ambalaže", 0, 20, 2620, 80, rep::align::center, font(10, true));
    title.font.points = 12;
    auto totals = [&](bool group) {
        auto sum = [&](const char* c) { return group ? sum_group(c) : sum_all(c); };
        return std::vector<rep::item>{
            rule(x_razduzenje, 4, x_zaduzenje + num_width),
            computed(group ? "c_g_razd" : "c_razd", sum("razduzenje"), x_razduzenje, 20, num_width, 64, rep::align::right,
                     "#,##0"),
            computed(group ? "c_g_zad" : "c_zad", sum("zaduzenje"), x_zaduzenje, 20, num_width, 64, rep::align::right, "#,##0")};
    };
    d.layout = bands({
        band(rep::band_kind::header, 280,
             {title, text("od", 700, 110, 100),
              computed("c_od", argument_of("d1"), 810, 110, 400, 64, rep::align::left, "[SHORTDATE]"),
              text("do", 1300, 110, 100),
              computed("c_do", argument_of("d2"), 1410, 110, 400, 64, rep::align::left, "[SHORTDATE]"),
              text("Ambalaža", 0, 200, 380), text("Datum", x_date, 200, 360), text("Nalog", x_nalog, 200, 500),
              text("Komitent", x_partner, 200, 300), text("Razduženje", x_razduzenje, 200, num_width, 64, right),
              text("Zaduženje", x_zaduzenje, 200, num_width, 64, right)}),
        band(rep::band_kind::group_header, 84,
             {field("sif_amb", 0, 10, 380), field("naz_amb", x_date, 10, 1200)}, 1, {"sif_amb"}),
        band(rep::band_kind::detail, 72,
             {field("datum", x_date, 4, 360, 64, 0, rep::align::left, "[general]"), field("nalog", x_nalog, 4, 500),
              field("komitent", x_partner, 4, 300), field("razduzenje", x_razduzenje, 4, num_width, 64, 0, right, "#,##0"),
              field("zaduzenje", x_zaduzenje, 4, num_width, 64, 0, right, "#,##0")}),
        band(rep::band_kind::group_trailer, 100, totals(true), 1),
        band(rep::band_kind::summary, 100, totals(false)),
    });
    return d;
}

data_view_registrar reg_dv{make_d_otkup_kartice_ambalaze};
window_registrar reg{"w_otkup_kartica_ambalaze", [] {
    return new_crate_report_window("w_otkup_kartica_ambalaze", "Kartice ambalaže", "d_otkup_kartice_ambalaze");
}};

}  // namespace
}  // namespace otkup
