#pragma once
// Small builders for the goods-processing data views: columns, placed items and bands.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"
#include "host/report/layout.h"

namespace otkup::processing_dv {

using namespace otkup::host;
namespace rep = otkup::host::report;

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
inline column_def key_col(std::string name) {
    column_def c = col(std::move(name), col_type::integer);
    c.key = true;
    return c;
}
inline column_def hidden(column_def c) {
    c.visible = false;
    return c;
}
inline column_def headed(column_def c, std::string header) {
    c.header = std::move(header);
    return c;
}

inline rep::font_def font(std::string face, int points, bool bold = false) {
    rep::font_def f;
    f.face = std::move(face);
    f.points = points;
    f.bold = bold;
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

inline rep::item field(std::string column, int x, int y, int w, int h = 64, int tab = 0,
                       rep::align a = rep::align::left, rep::font_def f = {}, std::string format = {}) {
    rep::item i;
    i.kind = rep::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.tab_order = tab;
    i.alignment = a;
    i.font = std::move(f);
    i.format = std::move(format);
    return i;
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, int h = 64,
                          rep::align a = rep::align::left, rep::font_def f = {}, std::string format = {}) {
    rep::item i;
    i.kind = rep::item_kind::computed;
    i.name = std::move(name);
    i.expr = std::move(e);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    i.font = std::move(f);
    i.format = std::move(format);
    return i;
}

inline rep::item rule(int x, int y, int x2) {
    rep::item i;
    i.kind = rep::item_kind::line;
    i.x = x, i.y = y, i.x2 = x2, i.y2 = y;
    return i;
}

inline rep::item frame(int x, int y, int w, int h) {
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

inline rep::band band(rep::band_kind k, int height, std::vector<rep::item> items = {}) {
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

// A retrieval argument of the print, as nested reports and computed fields read it.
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
        rep::item f = field(c.column, x, 4, c.width, 64, 0, c.alignment);
        detail.items.push_back(f);
        x += c.width + 10;
    }
    return bands({head, detail, band(rep::band_kind::summary, 0)});
}

}  // namespace otkup::processing_dv
