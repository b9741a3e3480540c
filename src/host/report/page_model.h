#pragma once
// The laid-out report: pages of positioned primitives in layout units, measured from the
// sheet's top left corner. Painting and tests read these; nothing here knows of Qt.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/layout.h"

namespace otkup::host::report {

enum class prim_kind { text, line, rectangle, round_rectangle, picture };

struct primitive {
    prim_kind kind = prim_kind::text;
    int x = 0, y = 0, width = 0, height = 0;  // texts and rectangles; lines: from (x, y)
    int x2 = 0, y2 = 0;                       // lines: to (x2, y2)
    std::string text;                         // texts: what the item shows; pictures: the file
    std::vector<std::string> lines;           // texts: the text broken into printed lines
    int line_height = 0;                      // texts: distance between lines
    font_def font;
    align alignment = align::left;
    rgb color{0, 0, 0};                       // text colour; pen of lines and rectangles
    std::optional<rgb> fill;                  // background
    bool border = false;                      // texts: a box around the item
    int pen_width = 1;
    int corner = 0;                           // rounded rectangles
    std::string name;                         // the item's name
    band_kind band = band_kind::detail;       // the band it came from
    long row = 0;                             // the row it was evaluated at (0: none)

    int bottom() const { return kind == prim_kind::line ? std::max(y, y2) : y + height; }
    int top() const { return kind == prim_kind::line ? std::min(y, y2) : y; }
};

struct page {
    int number = 1;           // 1-based, across the whole print
    int width = unit::a4_across, height = unit::a4_down;
    long first_row = 0, last_row = 0;  // detail rows on the page (0: none)
    std::vector<primitive> items;

    // The texts of the page, top to bottom and left to right.
    std::vector<std::string> texts() const;
    // The first text primitive of the item `name`, or of the text equal to `text`.
    const primitive* find(std::string_view name) const;
    const primitive* find_text(std::string_view text) const;
    std::vector<const primitive*> find_all(std::string_view name) const;
    bool contains_text(std::string_view text) const { return find_text(text) != nullptr; }
};

}  // namespace otkup::host::report
