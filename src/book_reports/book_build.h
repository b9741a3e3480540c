#pragma once
// Builders for the trade book, the summary purchase list and the purchase reports, on top of
// dv_helpers.h: grouped bands, boxed and conditional items, page-dependent expressions.
#include <memory>
#include <string>
#include <vector>

#include "book_reports/dv_helpers.h"

namespace otkup::book_reports_dv {

inline rep::band group_band(rep::band_kind k, int height, int level, std::vector<std::string> by,
                            std::vector<rep::item> items) {
    return band(k, height, std::move(items), level, std::move(by));
}

inline rep::item bold_text(std::string t, int x, int y, int w, rep::align a = rep::align::left, int points = 9) {
    return text(std::move(t), x, y, w, 52, a, font(points, true));
}

inline rep::item boxed(rep::item i) {
    i.border = true;
    return i;
}

inline rep::item shown_if(rep::item i, rep::condition c) {
    i.visible = std::move(c);
    return i;
}

inline rep::item named(rep::item i, std::string name) {
    i.name = std::move(name);
    return i;
}

inline rep::item wrapped(rep::item i) {
    i.wrap = true;
    return i;
}

// A column or computed item whose display format depends on the row.
inline rep::item with_format_of(rep::item i, std::function<std::string(const row_ctx&)> f) {
    i.format_expr = std::move(f);
    return i;
}

using build::column_of;
using build::sum_group;

// Trimmed text of a column, as the prints join names ("trim(naziv)+' '+trim(naziv1)").
inline std::string trimmed_text(const row_ctx& x, std::string_view column) {
    std::string s = x.get(column).str();
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

inline column_def text_column(std::string name, int width) { return build::text_col(std::move(name), width, false); }
inline column_def number_column(std::string name, int scale) { return build::num_col(std::move(name), scale, false); }
inline column_def date_column(std::string name) { return build::date_col(std::move(name)); }

}  // namespace otkup::book_reports_dv

namespace otkup::book_reports_dv {

// A purchase line with its header: lines joined on the whole document key, so that documents
// of two kinds that share a number and a year never count each other's lines.
constexpr const char* purchase_lines =
    " FROM public.otkupm h"
    " JOIN public.otkupm1 l ON l.dokument = h.dokument AND l.godina = h.godina AND l.vrsta = h.vrsta";

// "od" and "do" with the first and the last day of the period, on one line at (x, y).
inline std::vector<rep::item> period_items(int x, int y, std::string first, std::string last, std::string format,
                                           int date_width = 420) {
    return {text("od", x, y, 90), computed("c_od", argument_of(std::move(first)), x + 100, y, date_width, format,
                                           rep::align::left),
            text("do", x + 130 + date_width, y, 90),
            computed("c_do", argument_of(std::move(last)), x + 230 + date_width, y, date_width, format,
                     rep::align::left)};
}

inline rep::item title_item(std::string t, int y, int points = 12) {
    return text(std::move(t), 0, y, 3380, 72, rep::align::center, font(points, true));
}

}  // namespace otkup::book_reports_dv

namespace otkup::book_reports_dv {

// Producers (otkupljivac 0) against purchasers (otkupljivac 1); the difference counts the
// purchasers' quantity positive and every other line negative.
constexpr const char* comparison_sums =
    " sum(public.iif(h.otkupljivac = 0, l.kolicina, 0)) AS ne_otk,"
    " sum(public.iif(h.otkupljivac = 1, l.kolicina, 0)) AS da_otk,"
    " sum(public.iif(h.otkupljivac = 1, l.kolicina, l.kolicina * -1)) AS razlika";

// Documents of units other than the intake unit. A settings row without an intake unit
// excludes nothing (a bare NOT IN over a null would exclude every document).
constexpr const char* outside_intake_units =
    " h.rj NOT IN (SELECT rj_ulaz_otkup FROM public.sistem WHERE rj_ulaz_otkup IS NOT NULL)";

}  // namespace otkup::book_reports_dv
