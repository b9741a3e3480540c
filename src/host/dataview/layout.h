#pragma once
// What a data view looks like on paper and in free forms: bands of positioned items, in layout
// units. The report engine lays these out into pages; the free-form control places its editors
// from the detail band.
//
// Layout units: one unit is 0.22 px across and 0.25 px down at 96 dpi, exactly; that is
// 0.165 pt (about 0.0582 mm) across and 0.1875 pt (about 0.0661 mm) down. An A4 sheet is
// 3608 x 4490 units.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/value.h"

namespace otkup::host {
class row_ctx;
struct data_view_def;
}

namespace otkup::host::report {

namespace unit {
constexpr double pt_across = 0.165;   // points per unit across (0.22 px at 96 dpi)
constexpr double pt_down = 0.1875;    // points per unit down (0.25 px at 96 dpi)
constexpr int a4_across = 3608;       // 210 mm
constexpr int a4_down = 4490;         // 297 mm
constexpr int a4_landscape_across = 5102;
constexpr int a4_landscape_down = 3175;
}  // namespace unit

using condition = std::function<bool(const row_ctx&)>;
using expression = std::function<value(const row_ctx&)>;

enum class align { left, center, right, justify };
enum class item_kind { text, column, computed, line, rectangle, round_rectangle, nested, picture };
enum class band_kind { header, page_header, group_header, detail, group_trailer, summary, footer };

struct font_def {
    std::string face = "Arial";
    int points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const rgb&) const = default;
};

struct item {
    item_kind kind = item_kind::text;
    std::string name;        // t_1, naziv, c_total ...
    int x = 0, y = 0, width = 0, height = 0;  // y relative to the band's top
    std::string text;        // text items; "&" marks an accelerator in free forms
    std::string tooltip;     // free forms: the hint shown over the item
    std::string column;      // column and computed items: column / computed field name
    expression expr;         // computed items (may read aggregates through row_ctx)
    std::string format;      // display format ("#,##0.00", "[SHORTDATE]"...)
    // A format that depends on the row (it replaces `format` when set).
    std::function<std::string(const row_ctx&)> format_expr;
    font_def font;
    align alignment = align::left;
    rgb color{0, 0, 0};
    std::optional<rgb> background;
    bool border = false;     // a box around the item
    int pen_width = 1;       // lines and rectangles
    int x2 = 0, y2 = 0;      // line end, relative to the band's top
    int corner = 0;          // rounded rectangles: corner radius (0: a sixth of the shorter side)
    bool wrap = false;       // text that wraps grows its band ("autosize height")
    bool slide_up = false;   // moves up into the space of hidden items directly above it
    bool full_height = false;  // spans its band as laid out, grown or not (row stripes, grid lines)
    condition visible;       // empty: always visible
    std::function<std::optional<rgb>(const row_ctx&)> color_expr;
    std::function<std::optional<rgb>(const row_ctx&)> background_expr;
    std::function<std::optional<font_def>(const row_ctx&)> font_expr;
    // nested data view: its name and arguments taken from the parent row or the parent's arguments
    // (report::argument). It is laid out inside the band at (x, y), `width` wide; its height
    // follows its rows, and the items below it keep their distance to it.
    std::string nested;
    std::vector<expression> nested_args;
    int tab_order = 0;       // free forms: 0 = not in the tab order
    bool protect = false;    // free forms: display only
};

// header: once, at the top of the first page (above the page header); page_header: at the top
// of every page; footer: at the bottom of every page (its height is kept free on every page);
// summary: once, after the last row. On screen the report is one long page.
// A band of height 0 shows nothing; items whose top lies below the band's height are not shown.
struct band {
    band_kind kind = band_kind::detail;
    int height = 0;
    int level = 0;           // group level (1 = outermost); 0 for other bands
    std::vector<std::string> group_by;  // group headers: the columns whose change starts a group
    bool new_page = false;   // group header: each group starts a page
    bool reset_page_count = false;  // group header: page() and page_count() count within the group
    condition visible;
    std::vector<item> items;
};

struct layout {
    std::vector<band> bands;
    // Paper: A4 portrait unless a print says otherwise.
    bool landscape = false;
    int margin_left = 110, margin_right = 110, margin_top = 96, margin_bottom = 96;  // layout units
    int nup = 1;             // detail rows across the page (n-up)
    int nup_width = 0;       // width of one n-up column, layout units (0: page width / nup)
    bool grid_lines = false; // generated grid prints
    // Called once per printed page before it is laid out (page number, copy 1); it may change
    // the bands' properties for the rest of the print (not add or remove bands). Copies repeat
    // the pages of copy 1. Not called on screen.
    std::function<void(int page, int copy, layout& page_layout)> printpage;
    std::string title;       // print job title

    const band* find(band_kind k, int level = 0) const;
    band* find(band_kind k, int level = 0);
};

// For item expressions: the retrieval argument `name` of the row's data view (null if none).
value argument(const row_ctx& ctx, std::string_view name);

}  // namespace otkup::host::report
