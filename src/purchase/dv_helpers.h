#pragma once
// Small builders for the purchase documents' data view definitions: the shared builders with
// this module's defaults (updatable columns, right-aligned labels, boxed fields).
#include <string>

#include "host/dataview/def_builder.h"

namespace otkup::purchase_dv {

using namespace otkup::host;

inline column_def col(std::string name, col_type t, int width = 0, int scale = 0, bool updatable = true) {
    return build::col(std::move(name), t, width, scale, updatable);
}

inline report::item label(std::string text, int x, int y, int w, int h = 64,
                          report::align a = report::align::right) {
    return build::text_item(std::move(text), x, y, w, h, a);
}

inline report::item field(std::string column, int x, int y, int w, int h, int tab, bool border = true,
                          report::align a = report::align::left) {
    return build::column_item(std::move(column), x, y, w, h, tab, a, {}, {}, border);
}

inline report::item computed(std::string name, int x, int y, int w, int h, report::expression e,
                             std::string format = {}, report::align a = report::align::left) {
    return build::computed_item(std::move(name), std::move(e), x, y, w, h, a, std::move(format));
}

}  // namespace otkup::purchase_dv
