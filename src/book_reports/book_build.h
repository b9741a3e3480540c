#pragma once
// What the trade book, the summary purchase list and the purchase reports share: the line and
// header join, the period and title lines, the comparison sums.
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/def_builder.h"
#include "shell/company_heading.h"

namespace otkup::book_reports_dv {

using namespace otkup::host;
using namespace otkup::host::build;
namespace rep = otkup::host::report;

// Trimmed text of a column, as the prints join names ("trim(naziv)+' '+trim(naziv1)").
inline std::string trimmed_text(const row_ctx& x, std::string_view column) {
    std::string s = x.get(column).str();
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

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
    return {
        text("od", x, y, 90, 52, rep::align::left, font(9)),
        computed("c_od", argument_of(std::move(first)), x + 100, y, date_width, 52, rep::align::left, format, font(9)),
        text("do", x + 130 + date_width, y, 90, 52, rep::align::left, font(9)),
        computed("c_do", argument_of(std::move(last)), x + 230 + date_width, y, date_width, 52, rep::align::left,
                 std::move(format), font(9))};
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

// The three quantities of a comparison row (`comparison_sums`) at x_producers, x_purchasers and x_difference, each `w`
// wide, and the report's summary band of their totals under a rule.
inline std::vector<rep::item> comparison_fields(int x_producers, int x_purchasers, int x_difference, int w, const std::string& format) {
    const rep::align R = rep::align::right;
    return {field("ne_otk", x_producers, 0, w, 52, 0, R, format, font(9)), field("da_otk", x_purchasers, 0, w, 52, 0, R, format, font(9)),
            field("razlika", x_difference, 0, w, 52, 0, R, format, font(9))};
}
inline rep::band comparison_summary(int x_producers, int x_purchasers, int x_difference, int w, const std::string& format) {
    const rep::align R = rep::align::right;
    return band(rep::band_kind::summary, 80,
                {rule(x_producers, 4, x_difference + w), computed("c_ne_otk", sum_all("ne_otk"), x_producers, 16, w, 52, R, format, font(9)),
                 computed("c_da_otk", sum_all("da_otk"), x_purchasers, 16, w, 52, R, format, font(9)),
                 computed("c_razlika", sum_all("razlika"), x_difference, 16, w, 52, R, format, font(9))});
}

// Documents of units other than the intake unit. A settings row without an intake unit
// excludes nothing (a bare NOT IN over a null would exclude every document).
constexpr const char* outside_intake_units =
    " h.rj NOT IN (SELECT rj_ulaz_otkup FROM public.sistem WHERE rj_ulaz_otkup IS NOT NULL)";

}  // namespace otkup::book_reports_dv
