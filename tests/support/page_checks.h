#pragma once
// What a reader of a printed page checks, read from the page model: texts that overlap or touch
// (measured as printed, not by their boxes, since a text may run past its box), and rules drawn
// so close together that they print as one double rule. Needs the application's fonts.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "host/report/fonts.h"
#include "host/report/page_model.h"

namespace otkup::testing {

// The area a text covers on paper: its widest line, placed by its alignment, and one em a line
// down (the line spacing's leading is not ink).
struct ink_box {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

inline ink_box ink_of(const host::report::primitive& p) {
    namespace rep = host::report;
    std::vector<std::string> lines = p.lines;
    if (lines.empty()) {
        size_t a = 0;
        for (;;) {
            size_t e = p.text.find('\n', a);
            lines.push_back(p.text.substr(a, e == std::string::npos ? std::string::npos : e - a));
            if (e == std::string::npos) break;
            a = e + 1;
        }
    }
    double w = 0;
    for (const std::string& l : lines) {
        const size_t end = l.find_last_not_of(' ');
        w = std::max(w, rep::text_width(p.font, end == std::string::npos ? std::string() : l.substr(0, end + 1)));
    }
    ink_box b;
    switch (p.alignment) {
        case rep::align::right: b.x0 = p.x + p.width - w; break;
        case rep::align::center: b.x0 = p.x + (p.width - w) / 2; break;
        default: b.x0 = p.x; break;
    }
    b.x1 = b.x0 + w;
    const double em = (p.font.points > 0 ? p.font.points : 10) / rep::unit::pt_down;
    const int step = p.line_height > 0 ? p.line_height : rep::line_height(p.font);
    b.y0 = p.y;
    b.y1 = p.y + double(lines.size() - 1) * step + em;
    return b;
}

inline bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

inline std::string describe(const host::report::primitive& p) {
    return (p.name.empty() ? std::string("text") : p.name) + " \"" + p.text.substr(0, 40) + "\" at (" +
           std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Pairs of texts that overlap, or stand on one line closer than `min_gap` units apart (about a
// blank of an 8-point text).
inline std::vector<std::string> overlapping_texts(const host::report::page& pg, double min_gap = 15) {
    namespace rep = host::report;
    std::vector<const rep::primitive*> t;
    std::vector<ink_box> box;
    for (const rep::primitive& p : pg.items) {
        if (p.kind != rep::prim_kind::text || blank(p.text)) continue;
        t.push_back(&p);
        box.push_back(ink_of(p));
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < t.size(); ++i) {
        for (size_t j = i + 1; j < t.size(); ++j) {
            const ink_box &a = box[i], &b = box[j];
            if (std::min(a.y1, b.y1) - std::max(a.y0, b.y0) <= 0) continue;  // not on one line
            const double gap = std::max(a.x0, b.x0) - std::min(a.x1, b.x1);
            if (gap < min_gap)
                out.push_back("page " + std::to_string(pg.number) + ": " + describe(*t[i]) + " and " + describe(*t[j]) +
                              (gap < 0 ? " overlap" : " touch"));
        }
    }
    return out;
}

// The horizontal distance between the printed texts of two items on one line (negative: they
// overlap); a large number when they never share a line.
inline double gap_between(const host::report::page& pg, std::string_view left, std::string_view right) {
    namespace rep = host::report;
    double best = 1e9;
    for (const rep::primitive& a : pg.items) {
        if (a.kind != rep::prim_kind::text || a.name != left || blank(a.text)) continue;
        for (const rep::primitive& b : pg.items) {
            if (b.kind != rep::prim_kind::text || b.name != right || blank(b.text)) continue;
            const ink_box x = ink_of(a), y = ink_of(b);
            if (std::min(x.y1, y.y1) - std::max(x.y0, y.y0) <= 0) continue;
            best = std::min(best, y.x0 - x.x1);
        }
    }
    return best;
}

// Texts whose print runs off the sheet.
inline std::vector<std::string> texts_off_the_page(const host::report::page& pg) {
    namespace rep = host::report;
    std::vector<std::string> out;
    for (const rep::primitive& p : pg.items) {
        if (p.kind != rep::prim_kind::text || blank(p.text)) continue;
        const ink_box b = ink_of(p);
        if (b.x0 < 0 || b.y0 < 0 || b.x1 > pg.width || b.y1 > pg.height)
            out.push_back("page " + std::to_string(pg.number) + ": " + describe(p) + " runs off the page");
    }
    return out;
}

// Horizontal rules that run side by side closer than `min_distance` units down: a double rule.
inline std::vector<std::string> double_rules(const host::report::page& pg, int min_distance = 24) {
    namespace rep = host::report;
    std::vector<const rep::primitive*> rules;
    for (const rep::primitive& p : pg.items)
        if (p.kind == rep::prim_kind::line && p.y == p.y2 && p.x != p.x2) rules.push_back(&p);
    std::vector<std::string> out;
    for (size_t i = 0; i < rules.size(); ++i) {
        for (size_t j = i + 1; j < rules.size(); ++j) {
            const rep::primitive &a = *rules[i], &b = *rules[j];
            const int dy = std::abs(a.y - b.y);
            if (dy == 0 || dy >= min_distance) continue;  // the same rule twice draws as one
            const int overlap = std::min(std::max(a.x, a.x2), std::max(b.x, b.x2)) -
                                std::max(std::min(a.x, a.x2), std::min(b.x, b.x2));
            if (overlap > 0)
                out.push_back("page " + std::to_string(pg.number) + ": rules at y " + std::to_string(a.y) + " and " +
                              std::to_string(b.y));
        }
    }
    return out;
}

}  // namespace otkup::testing
