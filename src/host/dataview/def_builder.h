#pragma once
// Builders for data view definitions and their report / free-form layouts: columns, placed
// items, bands and the common expressions. Every data view, the host's and the modules', is
// written with these; a definition reaches its columns by name (`column_named`), never by place.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/dataview/layout.h"

namespace otkup::host::build {

// `using namespace host::build` brings the host's types (column_def, col_type, row_ctx) too.
using namespace otkup::host;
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
// `shown`: the column's width in a grid, in layout units (0: as it was).
inline column_def with_header(column_def c, std::string header, int shown = 0) {
    c.header = std::move(header);
    if (shown != 0) c.display_width = shown;
    return c;
}
inline column_def with_format(column_def c, std::string format, std::string mask = {}) {
    c.format = std::move(format);
    c.edit_mask = std::move(mask);
    return c;
}
// A column the select may leave out, filled from `select` (code, value) by the code in `key`.
inline column_def looked_up(column_def c, std::string select, std::string key) {
    c.lookup = {std::move(select), std::move(key)};
    return c;
}
inline column_def hidden(column_def c) {
    c.visible = false;
    return c;
}
// A 1 / 0 switch shown as a check box without text.
inline column_def switch_col(std::string name, std::string header, bool updatable = false) {
    column_def c = with_header(int_col(std::move(name), updatable), std::move(header));
    c.codes = {{"", value(1)}, {"", value(0)}};
    c.check_box = true;
    return c;
}

// The column of that name; a name the definition does not have throws, so that a misspelt
// name fails at start-up instead of changing another column.
inline column_def& column_named(data_view_def& d, std::string_view name) {
    for (column_def& c : d.columns)
        if (c.name == name) return c;
    throw std::logic_error("data view " + d.name + " has no column " + std::string(name));
}

// Placed items. Every item builder takes its place first (x, y, width, height), then what it
// shows and how; a border, a condition or a name are added over the item.

inline rep::font_def font(std::string face, int points, bool bold = false) {
    rep::font_def f;
    f.face = std::move(face);
    f.points = points;
    f.bold = bold;
    return f;
}
// The default face at a size.
inline rep::font_def font(int points, bool bold = false, bool underline = false) {
    rep::font_def f;
    f.points = points;
    f.bold = bold;
    f.underline = underline;
    return f;
}

inline rep::item text(std::string t, int x, int y, int w, int h = 64, rep::align a = rep::align::left,
                      rep::font_def f = {}) {
    rep::item i;
    i.kind = rep::item_kind::text;
    i.text = std::move(t);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    i.font = std::move(f);
    return i;
}

// A column of the data view; `tab` places it in a free form's tab order (0: not in it).
inline rep::item field(std::string column, int x, int y, int w, int h = 64, int tab = 0,
                       rep::align a = rep::align::left, std::string format = {}, rep::font_def f = {}) {
    rep::item i;
    i.kind = rep::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.tab_order = tab;
    i.alignment = a;
    i.format = std::move(format);
    i.font = std::move(f);
    return i;
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, int h = 64,
                          rep::align a = rep::align::left, std::string format = {}, rep::font_def f = {}) {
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

// The bold "*" that marks a main entry field.
inline rep::item star(int x, int y) { return text("*", x, y, 30, 64, rep::align::center, font(10, true)); }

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

inline rep::item boxed(rep::item i) {
    i.border = true;
    return i;
}
inline rep::item with_font(rep::item i, rep::font_def f) {
    i.font = std::move(f);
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

// A grid whose columns show in an order of their own: headings above a detail line of the
// columns named, left to right, each `width` layout units wide.
struct grid_column {
    std::string column;
    int width;
    rep::align alignment = rep::align::left;
};
inline std::shared_ptr<rep::layout> grid_layout(const std::vector<grid_column>& cols, const data_view_def& d) {
    rep::band head = band(rep::band_kind::header, 72);
    rep::band detail = band(rep::band_kind::detail, 72);
    int x = 10;
    for (const grid_column& c : cols) {
        const column_def* cd = d.column(c.column);
        head.items.push_back(text(cd ? cd->header : c.column, x, 4, c.width, 64, c.alignment));
        detail.items.push_back(field(c.column, x, 4, c.width, 64, 0, c.alignment));
        x += c.width + 10;
    }
    return bands({head, detail, band(rep::band_kind::summary, 0)});
}

}  // namespace otkup::host::build
