#include "host/report/paginator.h"

#include <algorithm>
#include <climits>

namespace otkup::host::report {

paginator::paginator(page_geometry g, bool continuous, top_fn top, bottom_fn bottom)
    : g_(g), continuous_(continuous), top_(std::move(top)), bottom_(std::move(bottom)) {}

void paginator::open_page(long row) {
    page p;
    p.number = int(pages_.size()) + 1;
    p.width = g_.width;
    p.height = g_.height;
    // pages of one report hold about as many items as the one before
    if (!pages_.empty()) p.items.reserve(pages_.back().items.size());
    pages_.push_back(std::move(p));
    segments_.push_back(pages_.size() == 1 || want_segment_);
    want_segment_ = false;
    rows_.emplace_back(0, 0);
    open_ = true;
    has_flow_ = false;
    cursor_ = g_.margin_top;
    page_top t = top_ ? top_(pages_.back().number, row) : page_top{};
    for (block& b : t.blocks) place(b, true);
    flow_top_ = cursor_;
    limit_ = continuous_ ? INT_MAX : g_.height - g_.margin_bottom - std::max(0, t.footer_height);
    has_flow_ = false;
    rows_.back() = {0, 0};
}

void paginator::close_page() {
    if (!open_) return;
    page& p = pages_.back();
    auto [top_row, bottom_row] = rows_.back();
    std::vector<block> foot = bottom_ ? bottom_(p, top_row, bottom_row) : std::vector<block>{};
    if (continuous_) {
        for (block& b : foot) place(b, true);
        pages_.back().height = cursor_ + g_.margin_bottom;
    } else {
        int h = 0;
        for (const block& b : foot) h += b.height;
        cursor_ = g_.height - g_.margin_bottom - h;
        for (block& b : foot) place(b, true);
    }
    open_ = false;
}

void paginator::place(block& b, bool keep_deferred) {
    page& p = pages_.back();
    if (keep_deferred && b.deferred >= 0) {
        placed_.push_back({b.deferred, int(pages_.size()) - 1, cursor_});
    } else {
        for (primitive& it : b.items) {
            it.y += cursor_;
            if (it.kind == prim_kind::line) it.y2 += cursor_;
            p.items.push_back(std::move(it));
        }
    }
    if (b.first_row > 0 && (p.first_row == 0 || b.first_row < p.first_row)) p.first_row = b.first_row;
    if (b.last_row > p.last_row) p.last_row = b.last_row;
    auto& r = rows_.back();
    if (r.first == 0) r.first = b.row;
    if (b.row > 0) r.second = b.row;
    cursor_ += b.height;
    has_flow_ = true;
}

namespace {
// A text of several lines may break between its lines.
bool breaks_by_line(const primitive& it) {
    return it.kind == prim_kind::text && it.lines.size() > 1 && it.line_height > 0;
}
// The last line boundary of `it` at or above `cut` (its top when none).
int line_cut(const primitive& it, int cut) {
    const int k = std::min(int(it.lines.size()) - 1, (cut - it.top()) / it.line_height);
    return it.top() + std::max(0, k) * it.line_height;
}

// Whether a cut at `cut` keeps the block's first line of text (every text that starts highest,
// or its first line) above it.
bool first_line_above(const block& b, int cut) {
    int first = INT_MAX;
    for (const primitive& it : b.items)
        if (it.kind == prim_kind::text) first = std::min(first, it.top());
    if (first == INT_MAX) return true;
    for (const primitive& it : b.items) {
        if (it.kind != prim_kind::text || it.top() != first) continue;
        const int need = breaks_by_line(it) ? it.top() + it.line_height : it.bottom();
        if (need > cut) return false;
    }
    return true;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}
}  // namespace

int paginator::find_cut(const block& b, int limit) {
    int cut = limit;
    for (bool moved = true; moved && cut > 0;) {
        moved = false;
        for (const primitive& it : b.items) {
            if (it.top() < cut && it.bottom() > cut) {
                const int c = breaks_by_line(it) ? line_cut(it, cut) : it.top();
                if (c < cut) {
                    cut = c;
                    moved = true;
                }
            }
        }
    }
    return cut;
}

void paginator::add(block b) {
    if (finished_) return;
    if (!open_) open_page(b.row);
    if (want_break_) {
        want_break_ = false;
        if (has_flow_ && !continuous_) {
            close_page();
            open_page(b.row);
        }
    }
    for (;;) {
        int avail = limit_ - cursor_;
        if (continuous_ || b.height <= avail) {
            place(b, true);
            return;
        }
        const int room = limit_ - flow_top_;  // what an empty page holds
        bool split = b.splittable || b.height > room;
        // A plain block taller than a page starts where its first line fits, else on the next page.
        const bool first_fits = b.splittable || b.continued || avail <= 0 || first_line_above(b, find_cut(b, avail));
        if (!split || avail <= 0 || (has_flow_ && !first_fits)) {
            if (has_flow_) {
                close_page();
                open_page(b.row);
                continue;
            }
            if (avail <= 0) {  // the page top leaves no room at all: place it and go on
                place(b, false);
                return;
            }
        }
        int cut = find_cut(b, avail);
        bool forced = false;
        if (cut <= 0) {
            if (has_flow_) {
                close_page();
                open_page(b.row);
                continue;
            }
            cut = avail;  // nothing ends above the cut even on an empty page
            forced = true;
        }
        block head, rest;
        head.row = rest.row = b.row;
        // A row belongs to the page it starts on; the rest carries it over without counting it again.
        head.first_row = b.first_row;
        head.last_row = b.last_row;
        rest.splittable = b.splittable;
        rest.continued = true;
        for (primitive& it : b.items) {
            if (!forced && it.top() < cut && it.bottom() > cut && breaks_by_line(it)) {
                // its lines above the cut stay, the others go on
                const size_t k = size_t((cut - it.top()) / it.line_height);
                primitive tail = it;
                tail.lines.assign(it.lines.begin() + long(k), it.lines.end());
                tail.text = joined(tail.lines);
                tail.y = 0;
                tail.height = std::max(0, it.bottom() - cut);
                it.lines.resize(k);
                it.text = joined(it.lines);
                it.height = cut - it.top();
                head.items.push_back(std::move(it));
                rest.items.push_back(std::move(tail));
            } else if (it.bottom() <= cut || (forced && it.top() < cut)) {
                head.items.push_back(std::move(it));
            } else {
                it.y -= cut;
                if (it.kind == prim_kind::line) it.y2 -= cut;
                rest.items.push_back(std::move(it));
            }
        }
        if (rest.items.empty()) {  // only the block's bottom space is left: it ends with the page
            head.height = avail;
            place(head, false);
            return;
        }
        // The rest starts with its first item at the top of the next page.
        int lead = INT_MAX;
        for (const primitive& it : rest.items) lead = std::min(lead, it.top());
        lead = std::max(0, lead);
        for (primitive& it : rest.items) {
            it.y -= lead;
            if (it.kind == prim_kind::line) it.y2 -= lead;
        }
        head.height = cut;
        rest.height = std::max(0, b.height - cut - lead);
        place(head, false);
        close_page();
        open_page(rest.row);
        b = std::move(rest);
    }
}

void paginator::break_page() { want_break_ = true; }

void paginator::segment_start() {
    if (open_ && has_flow_ && !continuous_) {
        want_break_ = true;
        want_segment_ = true;
    } else if (open_ && !continuous_) {
        segments_.back() = true;
    } else {
        want_segment_ = true;
    }
}

void paginator::finish() {
    if (finished_) return;
    if (!open_) open_page(0);
    close_page();
    finished_ = true;
}

}  // namespace otkup::host::report
