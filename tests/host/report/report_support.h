/*
 * Builds report definitions in memory and reads back what the engine placed on its pages. The item
 * builders feed make_band, and make_def joins the bands with columns from col into one definition.
 * A data view over that definition takes its rows from fill, which relies on the order the columns
 * were given in. After layout, texts_of finds the placed texts again by the item name chosen at
 * the start.
 */
#pragma once
// Small builders for report tests: definitions with bands, data views filled in memory, and
// reading laid-out pages back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"
#include "host/dataview/layout.h"
#include "host/report/page_model.h"

namespace otkup::testing::report {

using namespace otkup::host;
using namespace otkup::host::report;

inline item text(std::string name, std::string t, int x, int y, int w = 600, int h = 50) {
    item i;
    i.kind = item_kind::text;
    i.name = std::move(name);
    i.text = std::move(t);
    i.x = x;
    i.y = y;
    i.width = w;
    i.height = h;
    return i;
}

inline item column(std::string col, int x, int y, int w = 600, int h = 50, std::string format = {}) {
    item i;
    i.kind = item_kind::column;
    // The name is copied first, since the next line moves col away; in the other order the item
    // would lose its name.
    i.name = col;
    i.column = std::move(col);
    i.x = x;
    i.y = y;
    i.width = w;
    i.height = h;
    i.format = std::move(format);
    return i;
}

inline item computed(std::string name, expression e, int x, int y, std::string format = {}, int w = 600, int h = 50) {
    item i;
    i.kind = item_kind::computed;
    i.name = std::move(name);
    i.expr = std::move(e);
    i.x = x;
    i.y = y;
    i.width = w;
    i.height = h;
    i.format = std::move(format);
    return i;
}

inline band make_band(band_kind k, int height, std::vector<item> items, int level = 0,
                      std::vector<std::string> group_by = {}) {
    band b;
    b.kind = k;
    b.height = height;
    b.items = std::move(items);
    b.level = level;
    b.group_by = std::move(group_by);
    return b;
}

inline column_def col(std::string name, col_type t = col_type::text, int scale = 0) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.scale = scale;
    return c;
}

// A definition with the given columns and bands, not registered.
inline std::shared_ptr<data_view_def> make_def(std::string name, std::vector<column_def> cols, std::vector<band> bands) {
    auto d = std::make_shared<data_view_def>();
    d->name = std::move(name);
    d->columns = std::move(cols);
    d->presentation = presentation_kind::report;
    auto l = std::make_shared<layout>();
    l->bands = std::move(bands);
    d->layout = l;
    return d;
}

// The definition must have a layout, as one from make_def does. The reference leads into the
// definition itself, so a change shows to whoever else holds it.
inline layout& layout_of(const std::shared_ptr<data_view_def>& d) { return *d->layout; }

// Appends rows of values in column order.
inline void fill(data_view& dv, const std::vector<std::vector<value>>& rows) {
    for (const auto& r : rows) {
        long n = dv.insert_row();
        // Value c goes to column c, so a row may be shorter than the column list but not longer. A
        // failed ASSERT leaves only fill; the calling test runs on.
        for (size_t c = 0; c < r.size(); ++c) ASSERT_TRUE(dv.set_item(n, dv.def().columns[c].name, r[c]));
    }
}

// Texts of an item over all pages, with the page each stands on.
struct placed_text {
    // The number the page itself carries, not its index in the vector.
    int page;
    std::string text;
    int x, y;
};
// Keeps page order, then item order within a page. An item printed several times gives one entry
// for each print, and an unknown name gives an empty result.
inline std::vector<placed_text> texts_of(const std::vector<page>& pages, std::string_view name) {
    std::vector<placed_text> out;
    for (const page& p : pages)
        for (const primitive& it : p.items)
            if (it.kind == prim_kind::text && it.name == name) out.push_back({p.number, it.text, it.x, it.y});
    return out;
}

inline std::vector<std::string> all_texts(const page& p) { return p.texts(); }

}  // namespace otkup::testing::report
