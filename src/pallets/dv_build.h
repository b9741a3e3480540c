#pragma once
// Small builders for the pallet data views: the shared builders with this module's defaults
// (read-only columns, left-aligned text, 64 units high).
#include <string>

#include "host/dataview/def_builder.h"

namespace otkup::pallets_dv {

using namespace otkup::host;
namespace rep = otkup::host::report;

using build::col;
using build::num_col;
using build::text_col;
using build::int_col;
// Sets the format too (clears it when none is given).
inline column_def headed(column_def c, std::string header, std::string format = {}) {
    c = build::with_header(std::move(c), std::move(header));
    c.format = std::move(format);
    return c;
}
// A 1 / 0 switch shown as a check box without text.
inline column_def switch_col(std::string name, std::string header, bool updatable = false) {
    column_def c = build::with_header(int_col(std::move(name), updatable), std::move(header));
    c.codes = {{"", value(1)}, {"", value(0)}};
    c.check_box = true;
    return c;
}
using build::from_column;
using build::hidden;

inline rep::item text(std::string t, int x, int y, int w, int h = 64, rep::align a = rep::align::left,
                      bool bold = false, int points = 10) {
    return build::text_item(std::move(t), x, y, w, h, a, build::font(points, bold));
}
// The bold "*" that marks a main entry field.
inline rep::item star(int x, int y) { return text("*", x, y, 30, 64, rep::align::center, true); }

inline rep::item field(std::string column, int x, int y, int w, int h = 64, int tab = 0,
                       rep::align a = rep::align::left, std::string format = {}) {
    return build::column_item(std::move(column), x, y, w, h, tab, a, std::move(format));
}
inline rep::item with_font(rep::item i, int points, bool bold = false, std::string face = "Arial") {
    i.font.points = points;
    i.font.bold = bold;
    i.font.face = std::move(face);
    return i;
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, int h = 64,
                          std::string format = {}, rep::align a = rep::align::right) {
    return build::computed_item(std::move(name), std::move(e), x, y, w, h, a, std::move(format));
}

using build::band;
using build::bands;
using build::nested;
using build::rectangle;
using build::rule;

// Lists of registers and movements: even lines white, odd lines a pale blue.
using build::striped;

using build::argument_of;
using build::sum_all;

}  // namespace otkup::pallets_dv
