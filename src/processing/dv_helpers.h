#pragma once
// Small builders for the goods-processing data views: the shared builders with this module's
// defaults (updatable columns, left-aligned items, 64 units high), and grids of own column order.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/dataview/def_builder.h"

namespace otkup::processing_dv {

using namespace otkup::host;
namespace rep = otkup::host::report;

inline column_def col(std::string name, col_type t, int width = 0, int scale = 0, bool updatable = true) {
    return build::col(std::move(name), t, width, scale, updatable);
}
inline column_def text_col(std::string name, int width, bool updatable = true) {
    return build::text_col(std::move(name), width, updatable);
}
inline column_def num_col(std::string name, int scale, bool updatable = true) {
    return build::num_col(std::move(name), scale, updatable);
}
inline column_def key_col(std::string name) { return build::key_col(std::move(name), true); }
using build::hidden;
inline column_def headed(column_def c, std::string header) {
    return build::with_header(std::move(c), std::move(header));
}

using build::font;

inline rep::item text(std::string t, int x, int y, int w, int h = 64, rep::align a = rep::align::left,
                      rep::font_def f = {}) {
    return build::text_item(std::move(t), x, y, w, h, a, std::move(f));
}

inline rep::item field(std::string column, int x, int y, int w, int h = 64, int tab = 0,
                       rep::align a = rep::align::left, rep::font_def f = {}, std::string format = {}) {
    return build::column_item(std::move(column), x, y, w, h, tab, a, std::move(format), std::move(f));
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, int h = 64,
                          rep::align a = rep::align::left, rep::font_def f = {}, std::string format = {}) {
    return build::computed_item(std::move(name), std::move(e), x, y, w, h, a, std::move(format), std::move(f));
}

using build::band;
using build::bands;
using build::nested;
using build::rule;
inline rep::item frame(int x, int y, int w, int h) { return build::rectangle(x, y, w, h); }

// A retrieval argument of the print, as nested reports and computed fields read it.
using build::argument_of;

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
