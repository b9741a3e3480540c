#pragma once
// Small builders for the purchase lines' data view definitions: the shared builders with this
// module's defaults (updatable columns, right-aligned labels, boxed fields).
#include <string>

#include "host/dataview/def_builder.h"

namespace otkup::lines_dv {

using namespace otkup::host;

inline column_def col(std::string name, col_type t, int width = 0, int scale = 0, bool updatable = true) {
    return build::col(std::move(name), t, width, scale, updatable);
}
inline column_def text_col(std::string name, int width, bool updatable = true) {
    return build::text_col(std::move(name), width, updatable);
}
inline column_def num_col(std::string name, int scale, bool updatable = true) {
    return build::num_col(std::move(name), scale, updatable);
}

inline report::item text_item(std::string text, int x, int y, int w, int h = 64,
                              report::align a = report::align::right) {
    return build::text_item(std::move(text), x, y, w, h, a);
}

inline report::item field_item(std::string column, int x, int y, int w, int h, int tab,
                               report::align a = report::align::left) {
    return build::column_item(std::move(column), x, y, w, h, tab, a, {}, {}, true);
}

inline report::item box_item(std::string caption, int x, int y, int w, int h) {
    return build::rectangle(x, y, w, h, std::move(caption));
}

// The column's total, right-aligned on the summary line.
inline report::item sum_item(std::string name, std::string column, int x, int w, std::string format) {
    return build::computed_item(std::move(name), build::sum_all(std::move(column)), x, 4, w, 64,
                                report::align::right, std::move(format));
}

using build::striped;

}  // namespace otkup::lines_dv
