/*
 * Builds the crate balance reports: per crate kind, what was discharged, what was charged and the
 * difference over a period. balance_report assembles the select from the configuration and then
 * lays out the bands over its columns, so a column name must be the same in the select, the column
 * list and the bands. The configuration chooses which movements count and whether the sums are
 * split by partner. new_crate_report_window opens a period window on a report given by its name.
 */
#include "packaging/crate_reports.h"

#include "host/db/transaction.h"
#include "host/dataview/def_builder.h"
#include "shell/company_heading.h"

namespace otkup {

using namespace otkup::host::build;

namespace {

// A movement belongs to a purchase document with its datum and nalog. It counts once however
// many documents of the intake unit share them.
constexpr const char* intake_unit_condition =
    " AND EXISTS (SELECT 1 FROM public.otkupm"
    " WHERE otkupm.datum = amb_promet.datum AND otkupm.nalog = amb_promet.nalog"
    " AND otkupm.rj IN (SELECT rj_ulaz_otkup FROM public.sistem LIMIT 1))";
// Like the condition above, this starts with AND and names amb_promet without an alias, so it can
// only follow a WHERE in a select where that table is in scope.
constexpr const char* purchasers_condition =
    " AND amb_promet.komitent IN (SELECT komitent FROM public.rj WHERE komitent <> '')";

// Columns of the amounts, and where they stand across the page.
constexpr int x_code = 0, code_width = 400, x_name = 420, name_width = 1100;
// Each column starts 20 past the end of the one before: 1540 + 500 = 2040, then 2060. The last
// ends at 2580 + 500 = 3080, which is also the width of the title.
constexpr int x_razduzenje = 1540, x_zaduzenje = 2060, x_saldo = 2580, num_width = 500;

}  // namespace

// Returns a complete definition by value and runs no query itself. A cfg.condition that matches
// neither test below adds no filter, so all movements of the period count.
data_view_def balance_report(const balance_report_cfg& cfg) {
    data_view_def d;
    d.name = cfg.name;
    d.presentation = presentation_kind::report;
    // These names are used again as :d1 and :d2 in the select and by argument_of in the header, so
    // the printed period is the one queried.
    d.arguments = {{"d1", col_type::date}, {"d2", col_type::date}};
    // A count left empty counts as none in the balance, as it does in u_razd and u_zad.
    const std::string sums =
        " sum(amb_promet.razduzenje) AS u_razd, sum(amb_promet.zaduzenje) AS u_zad,"
        " sum(coalesce(amb_promet.zaduzenje, 0) - coalesce(amb_promet.razduzenje, 0)) AS saldo";
    // BETWEEN includes both ends, and a d1 later than d2 gives an empty report. The filter lands
    // before GROUP BY in both selects, so it drops single movements, not finished sums.
    std::string where = " WHERE amb_promet.datum BETWEEN :d1 AND :d2";
    if (cfg.condition == crate_movements::intake_unit) where += intake_unit_condition;
    if (cfg.condition == crate_movements::purchasers) where += purchasers_condition;
    if (cfg.per_partner) {
        // The period's movements are summed per partner and kind before the names are joined
        // (both joins are on keys, so the groups are the same): a month has hundreds of
        // thousands of movements and only thousands of sums.
        d.select = "SELECT a.komitent, kom_sif.naziv AS kom_sif_naziv, a.sif_amb, ambalaza.naz_amb,"
                   " a.u_razd, a.u_zad, a.saldo"
                   " FROM (SELECT amb_promet.komitent, amb_promet.sif_amb," +
                   sums +
                   " FROM public.amb_promet" +
                   where +
                   " GROUP BY amb_promet.komitent, amb_promet.sif_amb) a"
                   " JOIN public.kom_sif ON kom_sif.komitent = a.komitent"
                   " JOIN public.ambalaza ON ambalaza.sif_amb = a.sif_amb"
                   " ORDER BY a.komitent, a.sif_amb";
        d.columns = {text_col("komitent", 6), text_col("kom_sif_naziv", 35)};
    } else {
        // Here the sums run across partners. The inner join leaves out movements whose sif_amb has
        // no row in ambalaza.
        d.select = "SELECT amb_promet.sif_amb, ambalaza.naz_amb," + sums +
                   " FROM public.amb_promet"
                   " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb" +
                   where +
                   " GROUP BY amb_promet.sif_amb, ambalaza.naz_amb"
                   " ORDER BY amb_promet.sif_amb";
    }
    // These five follow the partner columns, if any, in the order of the select. Example: one
    // movement charges 100 with razduzenje empty, another discharges 30 with zaduzenje empty;
    // u_zad is 100, u_razd 30 and saldo 100 - 30 = 70.
    for (column_def c : {text_col("sif_amb", 10), text_col("naz_amb", 35), num_col("u_razd", 6), num_col("u_zad", 6),
                         num_col("saldo", 6)})
        d.columns.push_back(with_format(std::move(c), "[general]"));

    auto right = rep::align::right;
    rep::item title = text(cfg.title, 0, 320, 3080, 80, rep::align::center, font(10, true));
    title.font.points = 12;
    rep::band header =
        band(rep::band_kind::header, 560,
             {company_heading(), title, text("od", 900, 410, 100),
              computed("c_od", argument_of("d1"), 1010, 410, 560, 64, rep::align::left, "[SHORTDATE] [TIME]"),
              text("do", 1600, 410, 100),
              computed("c_do", argument_of("d2"), 1710, 410, 560, 64, rep::align::left, "[SHORTDATE] [TIME]"),
              text("Ambalaža", x_code, 490, code_width), text(cfg.crate_name_heading, x_name, 490, name_width),
              text("Razduženje", x_razduzenje, 490, num_width, 64, right), text("Zaduženje", x_zaduzenje, 490, num_width, 64, right),
              text("Saldo", x_saldo, 490, num_width, 64, right)});
    rep::band detail = band(rep::band_kind::detail, 72,
                            {field("sif_amb", x_code, 4, code_width), field("naz_amb", x_name, 4, name_width),
                             field("u_razd", x_razduzenje, 4, num_width, 64, 0, right, "[general]"),
                             field("u_zad", x_zaduzenje, 4, num_width, 64, 0, right, "[general]"),
                             field("saldo", x_saldo, 4, num_width, 64, 0, right, "[general]")});
    // Serves both the partner trailer and the report summary; the flag switches the scope of the
    // sums and the item names together. The totals add different crate kinds into one number.
    auto totals = [&](bool group, const std::string& format) {
        auto sum = [&](const char* c) { return group ? sum_group(c) : sum_all(c); };
        return std::vector<rep::item>{
            rule(x_razduzenje, 4, x_saldo + num_width), text("Ukupno:", x_name, 24, name_width, 64, right, font(10, true)),
            computed(group ? "c_g_razd" : "c_razd", sum("u_razd"), x_razduzenje, 24, num_width, 64, rep::align::right, format),
            computed(group ? "c_g_zad" : "c_zad", sum("u_zad"), x_zaduzenje, 24, num_width, 64, rep::align::right, format),
            computed(group ? "c_g_saldo" : "c_saldo", sum("saldo"), x_saldo, 24, num_width, 64, rep::align::right, format)};
    };
    if (cfg.per_partner) {
        // The group relies on ORDER BY a.komitent to keep a partner's rows together. Its totals
        // stand in the group trailer, and the summary is left empty, so this form prints no grand
        // total.
        d.layout = bands({header,
                          band(rep::band_kind::group_header, 84,
                               {text("Komitent:", x_code, 10, 300, 64, rep::align::left, font(10, true)),
                                field("komitent", 320, 10, 260), field("kom_sif_naziv", 600, 10, 1400)},
                               1, {"komitent"}),
                          detail, band(rep::band_kind::group_trailer, 110, totals(true, "[general]"), 1),
                          band(rep::band_kind::summary, 0, {})});
    } else {
        d.layout = bands({header, detail, band(rep::band_kind::summary, 110, totals(false, "[General]"))});
    }
    return d;
}

// The caller receives a newly allocated window, and no pointer to it is kept here. Only the first
// report varies; dw_2_report is the same for every window made here.
host::period_report_window* new_crate_report_window(std::string class_name, std::string title, std::string report) {
    return new host::period_report_window({.class_name = std::move(class_name),
                                           .title = std::move(title),
                                           .report = std::move(report),
                                           .dw_2_report = "d_amb_po_komitentu"});
}

}  // namespace otkup
