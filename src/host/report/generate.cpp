// Bands for data views that have none: a grid prints as a table, a free form as label and
// value lines, one block per row.
#include <algorithm>
#include <cmath>

#include "host/dataview/data_view_def.h"
#include "host/report/engine.h"
#include "host/report/fonts.h"

namespace otkup::host::report {

namespace {
// Decides which columns of a table are set right; a check box column is centred before this is
// asked.
bool numeric(col_type t) { return t == col_type::integer || t == col_type::number; }

// Width in characters for a column without a display width of its own. Only text looks at the
// declared width: 25 gives 25, 200 is capped at 40, and 0 or less gives 20.
int default_chars(const column_def& c) {
    switch (c.type) {
        case col_type::integer: return 8;
        case col_type::number: return 14;
        case col_type::date: return 10;
        case col_type::datetime: return 19;
        case col_type::time: return 8;
        case col_type::boolean: return 3;
        case col_type::text: return c.width > 0 ? std::min(c.width, 40) : 20;
    }
    return 10;
}

// A column without a header is labelled by its name, so its label and its measured width do not
// come out empty.
std::string caption(const column_def& c) { return c.header.empty() ? c.name : c.header; }
}  // namespace

// Turns the visible columns, in their order, into items at fixed positions. A free form returns
// early with one detail band; a table goes on to a page header, a detail and a summary band, and
// picks its orientation.
std::shared_ptr<layout> generated_layout(const data_view_def& def) {
    auto l = std::make_shared<layout>();
    l->title = def.name;
    font_def body;
    body.points = 8;
    font_def head = body;
    head.bold = true;
    const int lh = line_height(body);
    const int pad = 24;
    // Column widths count in digits of the body font, while captions are measured in the bold font
    // they print in.
    const double digit = text_width(body, "0");

    // The pointers reach into def.columns, so they hold only while def does; the items take what
    // they need by value.
    std::vector<const column_def*> cols;
    for (const column_def& c : def.columns)
        if (c.visible) cols.push_back(&c);

    if (def.presentation == presentation_kind::freeform) {
        band d;
        d.kind = band_kind::detail;
        int label_w = 0;
        // One width for all the labels, so that the values start on a common left edge.
        for (const column_def* c : cols) label_w = std::max(label_w, int(std::ceil(text_width(head, caption(*c)))) + pad);
        int y = 0;
        for (const column_def* c : cols) {
            item lab;
            lab.kind = item_kind::text;
            lab.name = c->name + "_t";
            lab.text = caption(*c);
            lab.font = head;
            lab.x = 0;
            lab.y = y;
            lab.width = label_w;
            lab.height = lh;
            d.items.push_back(lab);
            item val;
            val.kind = item_kind::column;
            val.name = c->name;
            val.column = c->name;
            val.font = body;
            val.x = label_w;
            val.y = y;
            // A display width above 0 is taken as it is, without padding.
            val.width = c->display_width > 0 ? c->display_width : int(default_chars(*c) * digit) + pad;
            val.height = lh;
            val.wrap = c->type == col_type::text;
            d.items.push_back(val);
            y += lh + 8;
        }
        d.height = y + lh;  // a blank line between rows
        l->bands.push_back(std::move(d));
        return l;
    }

    band ph;
    ph.kind = band_kind::page_header;
    band d;
    d.kind = band_kind::detail;
    int x = 0;
    for (const column_def* c : cols) {
        const std::string cap = caption(*c);
        // The wider of the estimated value and the caption decides, then 24 units of padding: 90
        // for values and 110 for the caption give 134.
        int w = c->display_width > 0 ? c->display_width
                                     : std::max(int(default_chars(*c) * digit), int(std::ceil(text_width(head, cap)))) + pad;
        item h;
        h.kind = item_kind::text;
        h.name = c->name + "_t";
        h.text = cap;
        h.font = head;
        h.x = x;
        h.y = 8;
        h.width = w - pad / 2;
        h.height = lh;
        // Values take this alignment over below, so a caption stands above its figures.
        h.alignment = c->check_box ? align::center : numeric(c->type) ? align::right : align::left;
        // Whichever branch applies, x below still advances by the full w; with grid lines the text
        // width is exactly w - pad, which the edges further down rely on.
        if (def.grid_lines) {  // clear of the lines between the columns
            h.x += pad / 4;
            h.width -= pad / 2;
        }
        ph.items.push_back(h);
        item v;
        v.kind = item_kind::column;
        v.name = c->name;
        v.column = c->name;
        v.font = body;
        v.x = h.x;
        v.y = 4;
        v.width = h.width;
        v.height = lh;
        v.alignment = h.alignment;
        v.wrap = c->type == col_type::text;  // a long text grows its row instead of running into the next column
        d.items.push_back(v);
        x += w;
    }

    item rule;
    rule.kind = item_kind::line;
    rule.name = "l_header";
    rule.x = 0;
    rule.x2 = x;
    // The caption fills 8 to lh + 8, the rule follows 8 units lower and the band ends 8 units
    // after it.
    rule.y = rule.y2 = lh + 16;
    ph.items.push_back(rule);
    ph.height = lh + 24;
    d.height = lh + 8;
    if (def.grid_lines) {
        l->grid_lines = true;
        auto line = [](std::string name, int x1, int y1, int x2, int y2) {
            item g;
            g.kind = item_kind::line;
            g.name = std::move(name);
            g.x = x1, g.y = y1, g.x2 = x2, g.y2 = y2;
            return g;
        };
        ph.items.push_back(line("l_grid_top", 0, 0, x, 0));
        d.items.push_back(line("l_grid_row", 0, d.height, x, d.height));
        // a column ends where the next begins
        std::vector<int> edges{0};
        // Adding pad back restores each column's w: columns of 100 and 60 have text widths 76 and
        // 36, which gives edges 0, 100 and 160. The kind test leaves out the lines already in the
        // band.
        for (const item& h : ph.items)
            if (h.kind == item_kind::text) edges.push_back(edges.back() + (h.width + pad));
        for (int e : edges) {
            ph.items.push_back(line("l_grid_col", e, 0, e, ph.height));
            item col = line("l_grid_col", e, 0, e, d.height);
            // Set on the detail lines only, since wrapped texts can make a row taller than
            // d.height; the header's lines keep to its fixed height.
            col.full_height = true;
            d.items.push_back(col);
        }
    }
    const int portrait = unit::a4_across - l->margin_left - l->margin_right;
    // A table exactly as wide as the portrait area stays portrait.
    l->landscape = x > portrait;
    band s;
    s.kind = band_kind::summary;
    l->bands.push_back(std::move(ph));
    l->bands.push_back(std::move(d));
    l->bands.push_back(std::move(s));
    return l;
}

// A layout with at least one band wins and is shared, not copied. A missing or bandless one is
// replaced by a layout built anew on each call.
std::shared_ptr<const layout> layout_for(const data_view_def& def) {
    if (def.layout && !def.layout->bands.empty()) return def.layout;
    return generated_layout(def);
}

}  // namespace otkup::host::report
