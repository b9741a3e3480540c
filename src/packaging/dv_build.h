#pragma once
// Small builders for the packaging data views: the shared builders with this module's defaults
// (read-only columns, left-aligned text, 64 units high).
#include <string>
#include <vector>

#include "host/dataview/def_builder.h"

namespace otkup::packaging_dv {

using namespace otkup::host;
namespace rep = otkup::host::report;

using build::col;
using build::num_col;
using build::text_col;
using build::key_col;
using build::with_format;
inline column_def from(column_def c, std::string db_column) {
    return build::from_column(std::move(c), std::move(db_column));
}

inline rep::item text(std::string t, int x, int y, int w, int h = 64, rep::align a = rep::align::left,
                      bool bold = false) {
    return build::text_item(std::move(t), x, y, w, h, a, build::font(10, bold));
}
// The bold "*" that marks a main entry field.
inline rep::item star(int x, int y) { return text("*", x, y, 30, 64, rep::align::center, true); }

inline rep::item field(std::string column, int x, int y, int w, int h = 64, int tab = 0,
                       rep::align a = rep::align::left, std::string format = {}) {
    return build::column_item(std::move(column), x, y, w, h, tab, a, std::move(format));
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, std::string format,
                          rep::align a = rep::align::right) {
    return build::computed_item(std::move(name), std::move(e), x, y, w, 64, a, std::move(format));
}

using build::band;
using build::bands;
using build::nested;
using build::rule;

// The company heading, nested at the top left without arguments.
inline rep::item company_heading() { return nested("dw_firma", "d_firma_zg_otkup_2", 0, 0, 1700, 300); }

// Lists of registers and movements: even lines white, odd lines a pale blue.
using build::striped;

using build::argument_of;
using build::sum_all;
using build::sum_group;

}  // namespace otkup::packaging_dv
