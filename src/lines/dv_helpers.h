#pragma once
// Small builders for the purchase lines' data view definitions.
#include <string>

#include "host/dataview/data_view.h"
#include "host/report/layout.h"

namespace otkup::lines_dv {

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

inline column_def text_col(std::string name, int width, bool updatable = true) {
    return col(std::move(name), col_type::text, width, 0, updatable);
}
inline column_def num_col(std::string name, int scale, bool updatable = true) {
    return col(std::move(name), col_type::number, 0, scale, updatable);
}

inline report::item text_item(std::string text, int x, int y, int w, int h = 64,
                              report::align a = report::align::right) {
    report::item i;
    i.kind = report::item_kind::text;
    i.text = std::move(text);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    return i;
}

inline report::item field_item(std::string column, int x, int y, int w, int h, int tab,
                               report::align a = report::align::left) {
    report::item i;
    i.kind = report::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.tab_order = tab;
    i.border = true;
    i.alignment = a;
    return i;
}

inline report::item box_item(std::string caption, int x, int y, int w, int h) {
    report::item i;
    i.kind = report::item_kind::rectangle;
    i.text = std::move(caption);
    i.x = x, i.y = y, i.width = w, i.height = h;
    return i;
}

inline report::item sum_item(std::string name, std::string column, int x, int w, std::string format) {
    report::item i;
    i.kind = report::item_kind::computed;
    i.name = std::move(name);
    i.x = x, i.y = 4, i.width = w, i.height = 64;
    i.format = std::move(format);
    i.alignment = report::align::right;
    i.expr = [column = std::move(column)](const row_ctx& ctx) { return value(ctx.sum(column)); };
    return i;
}

// Even rows white, odd rows a pale blue.
inline std::optional<report::rgb> striped(const row_ctx& ctx) {
    return ctx.row() % 2 == 0 ? report::rgb{255, 255, 255} : report::rgb{245, 245, 255};
}

}  // namespace otkup::lines_dv
