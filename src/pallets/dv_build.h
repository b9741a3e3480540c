#pragma once
// Small builders for the pallet data views: columns, placed items and bands.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"
#include "host/report/layout.h"

namespace otkup::pallets_dv {

using namespace otkup::host;
namespace rep = otkup::host::report;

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
inline column_def headed(column_def c, std::string header, std::string format = {}) {
    c.header = std::move(header);
    c.format = std::move(format);
    return c;
}
// A 1 / 0 switch shown as a check box without text.
inline column_def switch_col(std::string name, std::string header, bool updatable = false) {
    column_def c = int_col(std::move(name), updatable);
    c.header = std::move(header);
    c.codes = {{"", value(1)}, {"", value(0)}};
    c.check_box = true;
    return c;
}
// A column of the update table under another name in the data view.
inline column_def from_column(column_def c, std::string db_column) {
    c.db_column = std::move(db_column);
    return c;
}
inline column_def hidden(column_def c) {
    c.visible = false;
    return c;
}

inline rep::item text(std::string t, int x, int y, int w, int h = 64, rep::align a = rep::align::left,
                      bool bold = false, int points = 10) {
    rep::item i;
    i.kind = rep::item_kind::text;
    i.text = std::move(t);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    i.font.bold = bold;
    i.font.points = points;
    return i;
}
// The bold "*" that marks a main entry field.
inline rep::item star(int x, int y) { return text("*", x, y, 30, 64, rep::align::center, true); }

inline rep::item field(std::string column, int x, int y, int w, int h = 64, int tab = 0,
                       rep::align a = rep::align::left, std::string format = {}) {
    rep::item i;
    i.kind = rep::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.tab_order = tab;
    i.alignment = a;
    i.format = std::move(format);
    return i;
}
inline rep::item with_font(rep::item i, int points, bool bold = false, std::string face = "Arial") {
    i.font.points = points;
    i.font.bold = bold;
    i.font.face = std::move(face);
    return i;
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, int h = 64,
                          std::string format = {}, rep::align a = rep::align::right) {
    rep::item i;
    i.kind = rep::item_kind::computed;
    i.name = std::move(name);
    i.expr = std::move(e);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.format = std::move(format);
    i.alignment = a;
    return i;
}

inline rep::item rule(int x, int y, int x2) {
    rep::item i;
    i.kind = rep::item_kind::line;
    i.x = x, i.y = y, i.x2 = x2, i.y2 = y;
    return i;
}

inline rep::item rectangle(int x, int y, int w, int h) {
    rep::item i;
    i.kind = rep::item_kind::rectangle;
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

inline rep::band band(rep::band_kind k, int height, std::vector<rep::item> items) {
    rep::band b;
    b.kind = k;
    b.height = height;
    b.items = std::move(items);
    return b;
}

inline std::shared_ptr<rep::layout> bands(std::vector<rep::band> b) {
    auto l = std::make_shared<rep::layout>();
    l->bands = std::move(b);
    return l;
}

// Lists of registers and movements: even lines white, odd lines a pale blue.
inline std::optional<rep::rgb> striped(const row_ctx& ctx) {
    return ctx.row() % 2 == 0 ? rep::rgb{255, 255, 255} : rep::rgb{245, 245, 255};
}

inline rep::expression sum_all(std::string column) {
    return [column = std::move(column)](const row_ctx& x) { return value(x.sum(column)); };
}
// A retrieval argument of the report.
inline rep::expression argument_of(std::string name) {
    return [name = std::move(name)](const row_ctx& x) { return rep::argument(x, name); };
}

}  // namespace otkup::pallets_dv
