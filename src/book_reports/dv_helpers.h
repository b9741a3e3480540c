#pragma once
// Small builders for the data views of the trade book and the purchase reports.
#include <memory>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"
#include "host/report/layout.h"

namespace otkup::book_reports_dv {

using namespace otkup::host;
namespace rep = otkup::host::report;

inline column_def col(std::string name, col_type t, int width = 0, int scale = 0) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.width = width;
    c.scale = scale;
    return c;
}

inline rep::font_def font(int points, bool bold = false) {
    rep::font_def f;
    f.points = points;
    f.bold = bold;
    return f;
}

inline rep::item text(std::string t, int x, int y, int w, int h = 52, rep::align a = rep::align::left,
                      rep::font_def f = font(9)) {
    rep::item i;
    i.kind = rep::item_kind::text;
    i.text = std::move(t);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    i.font = f;
    return i;
}

inline rep::item field(std::string column, int x, int y, int w, int h = 52, rep::align a = rep::align::left,
                       std::string format = {}, rep::font_def f = font(9)) {
    rep::item i;
    i.kind = rep::item_kind::column;
    i.name = i.column = std::move(column);
    i.x = x, i.y = y, i.width = w, i.height = h;
    i.alignment = a;
    i.format = std::move(format);
    i.font = f;
    return i;
}

inline rep::item computed(std::string name, rep::expression e, int x, int y, int w, std::string format,
                          rep::align a = rep::align::right, rep::font_def f = font(9)) {
    rep::item i;
    i.kind = rep::item_kind::computed;
    i.name = std::move(name);
    i.expr = std::move(e);
    i.x = x, i.y = y, i.width = w, i.height = 52;
    i.format = std::move(format);
    i.alignment = a;
    i.font = f;
    return i;
}

inline rep::item rule(int x, int y, int x2) {
    rep::item i;
    i.kind = rep::item_kind::line;
    i.x = x, i.y = y, i.x2 = x2, i.y2 = y;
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

// The company heading of the purchase reports, nested at the top left without arguments.
inline rep::item company_heading() { return nested("dw_firma", "d_firma_zg_otkup_2", 0, 0, 1700, 300); }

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

inline rep::expression sum_all(std::string column) {
    return [column = std::move(column)](const row_ctx& x) { return value(x.sum(column)); };
}
// A retrieval argument of the report (the period bounds, the partner).
inline rep::expression argument_of(std::string name) {
    return [name = std::move(name)](const row_ctx& x) { return rep::argument(x, name); };
}

}  // namespace otkup::book_reports_dv
