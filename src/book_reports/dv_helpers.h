#pragma once
// Small builders for the data views of the trade book and the purchase reports: the shared
// builders with this module's defaults (read-only columns, 9-point items 52 units high).
#include <string>
#include <vector>

#include "host/dataview/def_builder.h"

namespace otkup::book_reports_dv {

using namespace otkup::host;
namespace rep = otkup::host::report;

using build::col;
using build::font;

inline rep::item text(std::string t, int x, int y, int w, int h = 52, rep::align a = rep::align::left,
                      rep::font_def f = font(9)) {
    return build::text_item(std::move(t), x, y, w, h, a, std::move(f));
}

inline rep::item field(std::string column, int x, int y, int w, int h = 52, rep::align a = rep::align::left,
                       std::string format = {}, rep::font_def f = font(9)) {
    return build::column_item(std::move(column), x, y, w, h, 0, a, std::move(format), std::move(f));
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, std::string format,
                          rep::align a = rep::align::right, rep::font_def f = font(9)) {
    return build::computed_item(std::move(name), std::move(e), x, y, w, 52, a, std::move(format), std::move(f));
}

using build::band;
using build::bands;
using build::nested;
using build::rule;

// The company heading of the purchase reports, nested at the top left without arguments.
inline rep::item company_heading() { return nested("dw_firma", "d_firma_zg_otkup_2", 0, 0, 1700, 300); }

// A retrieval argument of the report (the period bounds, the partner).
using build::argument_of;
using build::sum_all;

}  // namespace otkup::book_reports_dv
