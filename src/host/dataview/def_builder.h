#pragma once
// Builders for data view definitions and their report / free-form layouts: columns, placed
// items, bands and the common expressions. Modules wrap these with their own defaults.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/dataview/layout.h"

namespace otkup::host::build {

namespace rep = otkup::host::report;

// Columns.

inline column_def col(std::string name, col_type t, int width = 0, int scale = 0, bool updatable = false) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.width = width;
    c.scale = scale;
    c.updatable = updatable;
    return c;
}
inline column_def text_col(std::string name, int width, bool updatable = false) {
    return col(std::move(name), col_type::text, width, 0, updatable);
}
inline column_def num_col(std::string name, int scale, bool updatable = false) {
    return col(std::move(name), col_type::number, 0, scale, updatable);
}
inline column_def int_col(std::string name, bool updatable = false) {
    return col(std::move(name), col_type::integer, 0, 0, updatable);
}
inline column_def date_col(std::string name, bool updatable = false) {
    return col(std::move(name), col_type::date, 0, 0, updatable);
}
inline column_def key_col(std::string name, bool updatable = false) {
    column_def c = int_col(std::move(name), updatable);
    c.key = true;
    return c;
}
// A column of the update table under another name in the data view.
inline column_def from_column(column_def c, std::string db_column) {
    c.db_column = std::move(db_column);
    return c;
}
inline column_def with_header(column_def c, std::string header) {
    c.header = std::move(header);
    return c;
}
inline column_def with_format(column_def c, std::string format, std::string mask = {}) {
    c.format = std::move(format);
    c.edit_mask = std::move(mask);
    return c;
}
inline column_def hidden(column_def c) {
    c.visible = false;
    return c;
}

// Placed items.

inline rep::font_def font(std::string face, int points, bool bold = false) {
    rep::font_def f;
    f.face = std::move(face);
    f.points = points;
    f.bold = bold;
    return f;
}
// The default face at a size.
inline rep::font_def font(int points, bool bold = false) {
    rep::font_def f;
    f.points = points;
    f.bold = bold;
    return f;
}

inline rep::item text_item(std::string t, int x, int y, int w, int h, rep::align a, rep::font_def f = {}) {
    rep::item i;
    i.kind = rep::item_kind::text;
    i.text = std::move(t);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    i.font = std::move(f);
    return i;
}

inline rep::item column_item(std::string column, int x, int y, int w, int h, int tab, rep::align a,
                             std::string format = {}, rep::font_def f = {}, bool border = false) {
    rep::item i;
    i.kind = rep::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.tab_order = tab;
    i.border = border;
    i.alignment = a;
    i.format = std::move(format);
    i.font = std::move(f);
    return i;
}

inline rep::item computed_item(std::string name, rep::expression e, int x, int y, int w, int h, rep::align a,
                               std::string format = {}, rep::font_def f = {}) {
    rep::item i;
    i.kind = rep::item_kind::computed;
    i.name = std::move(name);
    i.expr = std::move(e);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    i.format = std::move(format);
    i.font = std::move(f);
    return i;
}

// A horizontal line from x to x2.
inline rep::item rule(int x, int y, int x2) {
    rep::item i;
    i.kind = rep::item_kind::line;
    i.x = x, i.y = y, i.x2 = x2, i.y2 = y;
    return i;
}

inline rep::item rectangle(int x, int y, int w, int h, std::string caption = {}) {
    rep::item i;
    i.kind = rep::item_kind::rectangle;
    i.text = std::move(caption);
    i.x = x, i.y = y, i.width = w, i.height = h;
    return i;
}

inline rep::item nested(std::string name, std::string dv, int x, int y, int w, int h,
                        std::vector<rep::expression> args = {}) {
    rep::item i;
    i.kind = rep::item_kind::nested;
    i.name = std::move(name);
    i.nested = std::move(dv);
    i.nested_args = std::move(args);
    i.x = x, i.y = y, i.width = w, i.height = h;
    return i;
}

// Bands.

inline rep::band band(rep::band_kind k, int height, std::vector<rep::item> items = {}, int level = 0,
                      std::vector<std::string> group_by = {}) {
    rep::band b;
    b.kind = k;
    b.height = height;
    b.items = std::move(items);
    b.level = level;
    b.group_by = std::move(group_by);
    return b;
}

inline std::shared_ptr<rep::layout> bands(std::vector<rep::band> b) {
    auto l = std::make_shared<rep::layout>();
    l->bands = std::move(b);
    return l;
}

// Even rows white, odd rows a pale blue.
inline std::optional<rep::rgb> striped(const row_ctx& ctx) {
    return ctx.row() % 2 == 0 ? rep::rgb{255, 255, 255} : rep::rgb{245, 245, 255};
}

// Expressions of computed items.

inline rep::expression column_of(std::string column) {
    return [column = std::move(column)](const row_ctx& x) { return x.get(column); };
}
inline rep::expression sum_all(std::string column) {
    return [column = std::move(column)](const row_ctx& x) { return value(x.sum(column)); };
}
inline rep::expression sum_group(std::string column, int level = 1) {
    return [column = std::move(column), level](const row_ctx& x) { return value(x.group_sum(column, level)); };
}
// A retrieval argument of the report.
inline rep::expression argument_of(std::string name) {
    return [name = std::move(name)](const row_ctx& x) { return rep::argument(x, name); };
}

}  // namespace otkup::host::build
