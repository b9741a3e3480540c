#pragma once
// Small builders for the purchase documents' data view definitions.
#include <string>

#include "host/dataview/data_view.h"
#include "host/report/layout.h"

namespace otkup::purchase_dv {

using namespace otkup::host;

inline column_def col(std::string name, col_type t, int width = 0, int scale = 0, bool updatable = true) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.width = width;
    c.scale = scale;
    c.updatable = updatable;
    return c;
}

inline report::item label(std::string text, int x, int y, int w, int h = 64,
                          report::align a = report::align::right) {
    report::item i;
    i.kind = report::item_kind::text;
    i.text = std::move(text);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    return i;
}

inline report::item field(std::string column, int x, int y, int w, int h, int tab, bool border = true,
                          report::align a = report::align::left) {
    report::item i;
    i.kind = report::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.tab_order = tab;
    i.border = border;
    i.alignment = a;
    return i;
}

inline report::item computed(std::string name, int x, int y, int w, int h, report::expression e,
                             std::string format = {}, report::align a = report::align::left) {
    report::item i;
    i.kind = report::item_kind::computed;
    i.name = std::move(name);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.expr = std::move(e);
    i.format = std::move(format);
    i.alignment = a;
    return i;
}

}  // namespace otkup::purchase_dv
