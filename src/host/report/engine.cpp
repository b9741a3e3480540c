/*
 * Lays the rows of a data view out into printed pages of primitives in two passes. A flow walks
 * the rows, finds group breaks and asks a layouter for band instances, whose blocks go to the
 * paginator, or to one growing block for a nested list. Bands that read page numbers or page rows
 * are noted on the first pass and evaluated again once every page is known. A flag in the shared
 * state tells which bands those are, so whatever evaluates an expression has to save, clear and
 * merge it correctly. The caller drives everything in steps of a number of rows.
 */
#include "host/report/engine.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>

#include "host/dataview/format.h"
#include "host/report/fonts.h"
#include "host/report/paginator.h"

namespace otkup::host::report {

namespace {

struct source;

// What page() and its kin answer while a band is evaluated.
struct page_info {
    // While pages are still being broken the count is 0 for a paged report; the second pass
    // supplies the real numbers.
    int number = 1, count = 1;
    // Inclusive and 1-based. A first row of 0 means no page rows are known, while a last row one
    // below the first means a page on which no row starts.
    long first_row = 0, last_row = 0;
    const source* owner = nullptr;  // page rows are rows of this data view
};

// One retrieved nested list, kept per name and arguments. The source refers to the data view, so
// the view is declared first and destroyed after it. An unknown name leaves `src` null.
struct nested_entry {
    std::unique_ptr<data_view> dv;
    std::unique_ptr<source> src;
    int cached_width = -1;
    std::unique_ptr<block> cached;  // laid out, when nothing in it depends on the page
};

// Shared by a report and the lists nested in it.
struct shared_state {
    bool page_dep = false;  // set by the page accessors while a band is evaluated
    // How many nested lists are being laid out inside each other at the moment; nested_block stops
    // at 8.
    int depth = 0;
    // Keyed by nested_key, so items that ask for the same list with the same arguments share one
    // retrieval.
    std::map<std::string, std::unique_ptr<nested_entry>, std::less<>> nested;
};

// A band with what its instances need precomputed: items in top-to-bottom order and, for each
// item, the items directly above it (nothing lies between them), which decide how it moves
// when they grow or collapse.
struct band_plan {
    // A copy, so a plan held by a deferred record keeps the band as it was when the instance was
    // first laid out, even if printpage changes the layout later.
    band b;
    std::vector<int> sig;  // the geometry the lists below were computed for
    std::vector<int> order;
    std::vector<std::vector<int>> above;
    // The same kind of list for the band's lower edge: these items decide how far the edge moves.
    std::vector<int> above_bottom;
    std::vector<char> shown;
    // True when some item slides up; then the band's lower edge may also move up over hidden
    // items.
    bool collapsible = false;
    // per item: its column's index in the definition, else its computed field's (-1: neither)
    std::vector<int> column, computed;
    // per item: numbers and dates it showed lately and their texts (a column's values repeat:
    // days, counts); a few slots by the value's hash
    struct shown_text {
        value v;
        std::string text;
        bool set = false;
    };
    // Tied to slot_of, whose shift leaves five bits (0 to 31). With a larger count the extra slots
    // would stay empty unless that shift changes too.
    static constexpr size_t shown_slots = 32;
    // Mutable because evaluation sees the plan as const and still fills this in. Refreshing the
    // layout makes new plans with empty slots, so a changed format cannot meet an old text.
    mutable std::vector<std::array<shown_text, shown_slots>> last;
};

// Same type and, for numbers, the same digits and scale: the same text in every format.
bool same_value(const value& a, const value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case value_type::number: {
            // Digits and scale are compared instead of the amount: 15 at scale 1 and 150 at scale
            // 2 are both 1.5 but may print as "1.5" and "1.50".
            const decimal &x = std::get<decimal>(a.raw()), &y = std::get<decimal>(b.raw());
            return x.scale() == y.scale() && x.mantissa() == y.mantissa();
        }
        case value_type::integer:
        case value_type::date:
        case value_type::datetime:
        case value_type::boolean: return a == b;
        // Nulls and texts never match, so they are formatted afresh each time.
        default: return false;
    }
}
// Multiplies by a large odd constant and keeps the top five bits, which spreads neighbouring
// numbers: 0 goes to slot 0, 1 to slot 19 and 2 to slot 7. Two values may share a slot, so the
// caller must check same_value before using what it finds there.
size_t slot_of(const value& v) {
    uint64_t h = 0;
    switch (v.type()) {
        case value_type::number: {
            const decimal& d = std::get<decimal>(v.raw());
            // Unsigned, so that a negative mantissa can be shifted and folded as plain bits.
            const auto m = static_cast<unsigned __int128>(d.mantissa());
            h = uint64_t(m) ^ uint64_t(m >> 64) ^ (uint64_t(d.scale()) << 56);
            break;
        }
        case value_type::integer: h = uint64_t(std::get<int64_t>(v.raw())); break;
        case value_type::date: h = uint64_t(uint32_t(std::get<date>(v.raw()).days())); break;
        // Datetimes, booleans and nulls all get slot 0, where a new text replaces the one before
        // it.
        default: break;
    }
    return size_t((h * 0x9E3779B97F4A7C15ULL) >> 59) % band_plan::shown_slots;
}
bool remembered_type(col_type t) {
    return t == col_type::number || t == col_type::integer || t == col_type::date || t == col_type::datetime;
}

// A line may be drawn upwards, with y2 above y, so its top is the smaller of the two ends.
int item_top(const item& it) { return it.kind == item_kind::line ? std::min(it.y, it.y2) : it.y; }
int item_bottom(const item& it) {
    return it.kind == item_kind::line ? std::max(it.y, it.y2) : it.y + std::max(0, it.height);
}

// Everything plan_geometry reads from a band, flattened: the height, then top, bottom and slide
// flag per item. Equal signatures let a plan take over another's lists, so any further property
// the geometry comes to depend on must be added here.
std::vector<int> geometry_sig(const band& b) {
    std::vector<int> s;
    s.reserve(b.items.size() * 3 + 1);
    s.push_back(b.height);
    for (const item& it : b.items) {
        s.push_back(item_top(it));
        s.push_back(item_bottom(it));
        s.push_back(it.slide_up);
    }
    return s;
}

// Works out which items are laid out, in what order and what lies directly above each. `like` is
// the earlier plan of the band at the same index, or null; with an equal signature its lists are
// copied, which spares the nested loops below whenever printpage leaves the geometry alone.
void plan_geometry(band_plan& p, const band_plan* like) {
    const band& b = p.b;
    p.sig = geometry_sig(b);
    p.collapsible = std::any_of(b.items.begin(), b.items.end(), [](const item& it) { return it.slide_up; });
    if (like && like->sig == p.sig) {
        p.order = like->order;
        p.above = like->above;
        p.above_bottom = like->above_bottom;
        p.shown = like->shown;
        return;
    }
    const int n = int(b.items.size());
    p.shown.assign(size_t(n), 0);
    p.order.clear();
    for (int i = 0; i < n; ++i) {
        // An item that starts below the band's lower edge is left out of the order and so is never
        // evaluated. With a height of 80, an item at 80 is kept and one at 81 is dropped.
        if (b.height > 0 && item_top(b.items[size_t(i)]) <= b.height) {
            p.shown[size_t(i)] = 1;
            p.order.push_back(i);
        }
    }
    // shift_items reads the shifts of the items above before it sets an item's own, so higher
    // items have to come first. The sort is stable, so items with equal extents keep the
    // definition's order.
    std::stable_sort(p.order.begin(), p.order.end(), [&](int a, int c) {
        const item &x = b.items[size_t(a)], &y = b.items[size_t(c)];
        return item_top(x) != item_top(y) ? item_top(x) < item_top(y) : item_bottom(x) < item_bottom(y);
    });
    // Collects the items that end at or above `top_c` with no other item fitting in between. With
    // A at 0-20, B at 20-40 and `top_c` 40, B is listed and A is not, because B lies between.
    // Horizontal positions play no part, so two items side by side at 0-20 are both listed.
    auto direct = [&](int top_c, int self) {
        std::vector<int> out;
        for (int g : p.order) {
            if (g == self) continue;
            const item& G = b.items[size_t(g)];
            if (item_bottom(G) > top_c) continue;
            bool between = false;
            for (int h : p.order) {
                if (h == g || h == self) continue;
                const item& H = b.items[size_t(h)];
                // a zero-height item level with the one being placed is beside it, not above it
                const bool level_with_self = item_top(H) == top_c && item_bottom(H) == top_c;
                // The last test is for zero-height items, such as two horizontal lines at the same
                // y: without it each would count as lying between the other and the item below,
                // and neither would be listed.
                if (item_bottom(G) <= item_top(H) && item_bottom(H) <= top_c && !level_with_self &&
                    !(item_top(H) == item_top(G) && item_bottom(H) == item_bottom(G))) {
                    between = true;
                    break;
                }
            }
            if (!between) out.push_back(g);
        }
        return out;
    };
    // Items left out of the order keep an empty list, so the indices still match the band's items.
    p.above.assign(size_t(n), {});
    for (int i : p.order) p.above[size_t(i)] = direct(item_top(b.items[size_t(i)]), i);
    // The band's lower edge is treated like an item placed at the band's height; -1 means there is
    // no item to skip.
    p.above_bottom = direct(b.height, -1);
}

// One grouping level. The header and trailer are band indices, -1 when the level has none, and
// `by` names the columns whose change starts a new group.
struct level_info {
    int level = 0;
    int header = -1, trailer = -1;
    std::vector<std::string> by;
};

col_type type_of(const value& v) {
    switch (v.type()) {
        case value_type::integer: return col_type::integer;
        case value_type::number: return col_type::number;
        case value_type::date: return col_type::date;
        case value_type::datetime: return col_type::datetime;
        case value_type::boolean: return col_type::boolean;
        // Null lands here too and is formatted as text.
        default: return col_type::text;
    }
}

// One data view with its layout and the aggregates its items read.
struct source {
    // Borrowed, like the definition and the shared state, so all three must outlive the source.
    data_view& dv;
    const data_view_def& def;
    shared_state& st;
    layout work;  // a copy: printpage changes it for the rest of the print only
    // By band index, parallel to the layout's bands. Shared ownership lets deferred records hold
    // on to plans that refresh has since replaced.
    std::vector<std::shared_ptr<band_plan>> plans;
    // Indices of the first band of each kind, -1 when the layout has none.
    int header = -1, page_header = -1, detail = -1, summary = -1, footer = -1;
    std::vector<level_info> levels;  // outermost first
    long n = 0;
    mutable std::vector<int> brk;    // per row: index of the outermost level a new group starts at
    // Indexed by level, then by row; entry 0 of each is a filler so that rows can be used as
    // indices directly.
    mutable std::vector<std::vector<long>> gstart, gend;
    mutable long scanned = 0;                   // brk and gstart hold rows 1..scanned
    mutable std::vector<std::vector<value>> keys;  // the group values of row `scanned`
    mutable std::vector<long> ends_known;       // per level: gend holds rows 1..ends_known
    // per column: running sums of rows 0..size()-1, extended as far as asked
    mutable std::map<std::string, std::vector<decimal>, std::less<>> prefix;

    source(data_view& d, const layout& l, shared_state& s) : dv(d), def(d.def()), st(s), work(l) {
        // Taken once: rows added to the data view later are not seen. A negative count is treated
        // as no rows.
        n = std::max(0L, dv.row_count());
        groups();
    }

    // Rebuilds the plans and band indices from the working layout and has to run after each change
    // to it. Levels and their grouping columns stay as groups() found them; just the header and
    // trailer indices are looked up again.
    void refresh() {
        std::vector<std::shared_ptr<band_plan>> next;
        next.reserve(work.bands.size());
        for (size_t i = 0; i < work.bands.size(); ++i) {
            auto p = std::make_shared<band_plan>();
            p->b = work.bands[i];
            plan_geometry(*p, i < plans.size() ? plans[i].get() : nullptr);
            p->column.assign(p->b.items.size(), -1);
            p->computed.assign(p->b.items.size(), -1);
            p->last.assign(p->b.items.size(), {});
            for (size_t k = 0; k < p->b.items.size(); ++k) {
                const item& it = p->b.items[k];
                if (it.kind != item_kind::column) continue;
                p->column[k] = def.column_index(it.column);
                // A real column takes precedence over a computed field of the same name; if
                // neither exists, the item prints empty text.
                if (p->column[k] < 0) p->computed[k] = def.computed_index(it.column);
            }
            next.push_back(std::move(p));
        }
        plans = std::move(next);
        header = page_header = detail = summary = footer = -1;
        for (size_t i = 0; i < work.bands.size(); ++i) {
            int* slot = nullptr;
            switch (work.bands[i].kind) {
                case band_kind::header: slot = &header; break;
                case band_kind::page_header: slot = &page_header; break;
                case band_kind::detail: slot = &detail; break;
                case band_kind::summary: slot = &summary; break;
                case band_kind::footer: slot = &footer; break;
                default: break;
            }
            // The first band of each kind is used; later ones of that kind are ignored.
            if (slot && *slot < 0) *slot = int(i);
        }
        for (level_info& l : levels) {
            l.header = l.trailer = -1;
            for (size_t i = 0; i < work.bands.size(); ++i) {
                const band& b = work.bands[i];
                if (b.level != l.level) continue;
                if (b.kind == band_kind::group_header && l.header < 0) l.header = int(i);
                if (b.kind == band_kind::group_trailer && l.trailer < 0) l.trailer = int(i);
            }
        }
    }

    // Builds the levels from the group bands and resets the scan. The map sorts by level number,
    // which puts the outermost level first, an order the break search depends on.
    void groups() {
        std::map<int, level_info> by_level;
        for (const band& b : work.bands) {
            if (b.kind != band_kind::group_header && b.kind != band_kind::group_trailer) continue;
            level_info& l = by_level[b.level];
            l.level = b.level;
            // A header's grouping columns win over a trailer's, whichever band comes first; a
            // trailer's columns serve when no header of the level names any.
            if (l.by.empty() || (b.kind == band_kind::group_header && !b.group_by.empty())) {
                if (!b.group_by.empty()) l.by = b.group_by;
            }
        }
        levels.clear();
        for (auto& [lv, l] : by_level) levels.push_back(l);
        refresh();
        // A break index equal to the number of levels means that no group starts at the row.
        const int L = int(levels.size());
        // row 0 stands before the first row; the rest grows as rows are scanned
        brk.assign(1, L);
        gstart.assign(size_t(L), std::vector<long>(1, 0));
        gend.assign(size_t(L), std::vector<long>(1, 0));
        scanned = 0;
        ends_known.assign(size_t(L), 0);
    }

    // Group breaks and bounds are found only as far as the layout has asked for them, so the
    // first screenful costs what it shows, not what the whole report holds.
    void scan_to(long r) const {
        r = std::min(r, n);
        const int L = int(levels.size());
        auto read = [&](long row, std::vector<std::vector<value>>& out) {
            out.resize(size_t(L));
            for (int li = 0; li < L; ++li) {
                out[size_t(li)].clear();
                for (const std::string& c : levels[size_t(li)].by) out[size_t(li)].push_back(dv.get_item(row, c));
            }
        };
        std::vector<std::vector<value>> cur;
        while (scanned < r) {
            const long x = ++scanned;
            // Row 1 opens a group at every level; any other row counts as no break until its
            // values differ.
            brk.push_back(x == 1 ? 0 : L);
            if (L > 0) {
                if (x == 1) {
                    read(1, keys);
                } else {
                    read(x, cur);
                    for (int li = 0; li < L; ++li) {
                        // The search runs from the outside in and stops at the first difference,
                        // so an outer change also restarts the inner groups, even when their own
                        // values are unchanged. Nulls compare equal, so rows with a null group
                        // value fall into one group.
                        if (cur[size_t(li)] != keys[size_t(li)]) {
                            brk[size_t(x)] = li;
                            break;
                        }
                    }
                    // Swapped rather than copied, so both sets of vectors keep their memory for
                    // the next row.
                    std::swap(keys, cur);
                }
            }
            for (int li = 0; li < L; ++li) {
                auto& g = gstart[size_t(li)];
                // A break at this level or an outer one starts a group here; otherwise the row
                // takes over the start of the row before.
                g.push_back((brk[size_t(x)] <= li) ? x : g[size_t(x - 1)]);
            }
        }
    }
    int break_at(long r) const {
        // Rows outside the data start no group.
        if (r < 1 || r > n) return int(levels.size());
        scan_to(r);
        return brk[size_t(r)];
    }
    // `r` must not exceed the row count: the scan stops there and the index would run past the
    // list.
    long group_start(size_t li, long r) const {
        scan_to(r);
        return gstart[li][size_t(r)];
    }
    // Needs the first row of the next group, so a sum in a group header makes the scan run ahead
    // through the whole group. `r` must not exceed the row count.
    long group_end(size_t li, long r) const {
        while (ends_known[li] < std::min(r, n)) {
            const long first = ends_known[li] + 1;
            long y = first + 1;
            for (; y <= n; ++y) {
                scan_to(y);
                if (brk[size_t(y)] <= int(li)) break;
            }
            // Fills in the whole group at once. If rows 1 to 3 form the first group, the loop
            // stops at y = 4 and rows 1, 2 and 3 all get the end 3.
            gend[li].resize(size_t(y), y - 1);
            ends_known[li] = y - 1;
        }
        return gend[li][size_t(r)];
    }

    // Rows a..b of a column or computed field; nulls add nothing.
    decimal range_sum(std::string_view column, long a, long b) const;
};

// What a band's expressions see of a row. Page answers come from `pg`, and every accessor that
// depends on the page first marks the band as page-dependent, even when it then falls back to an
// answer without pages. A new page accessor has to do the same, or its band will keep its
// first-pass value.
class report_ctx final : public row_ctx {
public:
    report_ctx(const source& s, long row, const page_info* pg) : row_ctx(s.dv, row), s_(s), pg_(pg) {}

    decimal sum(std::string_view c) const override { return s_.range_sum(c, 1, s_.n); }
    long row_count() const override { return s_.n; }
    int page() const override {
        touch();
        return pg_ ? pg_->number : 1;
    }
    int page_count() const override {
        touch();
        return pg_ ? pg_->count : 1;
    }
    // Matches the level's number, not its position. An unknown level gives the sum of the whole
    // report, and a row outside the data gives 0.
    decimal group_sum(std::string_view c, int level) const override {
        for (size_t li = 0; li < s_.levels.size(); ++li) {
            if (s_.levels[li].level != level) continue;
            long r = row();
            if (r < 1 || r > s_.n) return decimal();
            return s_.range_sum(c, s_.group_start(li, r), s_.group_end(li, r));
        }
        return sum(c);
    }
    decimal page_sum(std::string_view c) const override {
        touch();
        // Without page rows, as in a nested list, the page counts as the whole data view.
        if (!on_pages()) return sum(c);
        return s_.range_sum(c, pg_->first_row, pg_->last_row);
    }
    // range_sum limits the bounds, so row 0 gives 0.
    decimal cumulative_sum(std::string_view c) const override { return s_.range_sum(c, 1, row()); }
    decimal cumulative_page_sum(std::string_view c) const override {
        touch();
        if (!on_pages()) return cumulative_sum(c);
        return s_.range_sum(c, pg_->first_row, row());
    }
    // 0 on a page where no row starts.
    long first_on_page() const {
        touch();
        if (!on_pages()) return row();
        // When the page holds no row, the range is empty and the answer is 0 instead of a row from
        // another page.
        return pg_->last_row >= pg_->first_row ? pg_->first_row : 0;
    }
    long last_on_page() const {
        touch();
        if (!on_pages()) return row();
        return pg_->last_row >= pg_->first_row ? pg_->last_row : 0;
    }

private:
    // A nested list is given the outer report's page info. Page numbers hold for it too, but the
    // row range counts the outer view's rows, so the owner must match before the range is used.
    bool on_pages() const { return pg_ && pg_->owner == &s_ && pg_->first_row > 0; }
    void touch() const { s_.st.page_dep = true; }
    const source& s_;
    const page_info* pg_;
};

// Answers from running sums, so after the first reading a sum costs one subtraction. For the
// values 5, null, 7 the sums are 0, 5, 5, 12, and rows 2 to 3 give 12 - 5 = 7. Sums are never
// recomputed, so they reflect the values at the time a row was first added.
decimal source::range_sum(std::string_view column, long a, long b) const {
    a = std::max(a, 1L);
    b = std::min(b, n);
    if (a > b) return decimal();
    auto it = prefix.find(column);
    if (it == prefix.end()) it = prefix.emplace(std::string(column), std::vector<decimal>(1)).first;
    // Evaluating a computed field below may ask for sums of other columns and so insert into the
    // map; a std::map keeps this reference valid when that happens.
    std::vector<decimal>& p = it->second;
    if (long(p.size()) <= b) {
        int ci = def.column_index(column);
        int cc = ci < 0 ? def.computed_index(column) : -1;
        // Evaluating computed fields must not mark the band being laid out as page-dependent.
        bool saved = st.page_dep;
        // Continues after the last row already summed, so asking for growing ranges reads each row
        // once per column.
        for (long r = long(p.size()); r <= b; ++r) {
            decimal v;
            if (ci >= 0) {
                v = dv.get_item(r, ci).num();
            } else if (cc >= 0 && def.computed[size_t(cc)].expr) {
                // No page info: a computed field that asks for its page while being summed gets
                // page 1, whichever band started the sum.
                report_ctx c(*this, r, nullptr);
                v = def.computed[size_t(cc)].expr(c).num();
            }
            p.push_back(p.back() + v);
        }
        st.page_dep = saved;
    }
    return p[size_t(b)] - p[size_t(a - 1)];
}

// Receives the blocks a flow makes: the paginator for a report, one growing block for a nested list.
struct sink {
    virtual ~sink() = default;
    virtual void add(block b) = 0;
    // Does nothing by default, so a nested list takes no notice of page breaks and page count
    // resets asked for by its group headers.
    virtual void break_page() {}
    virtual void segment_start() {}
};

// Stacks each block under those already there, moving its primitives down by the height so far.
// Used for nested lists, which must end up as one block.
struct concat_sink final : sink {
    block out;
    void add(block b) override {
        for (primitive& p : b.items) {
            p.y += out.height;
            // A line holds its second end as an absolute position too, so both ends have to move.
            if (p.kind == prim_kind::line) p.y2 += out.height;
            out.items.push_back(std::move(p));
        }
        out.height += b.height;
        // 0 means that the block starts no row, so it must not win as the smallest.
        if (b.first_row > 0 && (out.first_row == 0 || b.first_row < out.first_row)) out.first_row = b.first_row;
        out.last_row = std::max(out.last_row, b.last_row);
    }
};

// What evaluating a band instance notes of each item.
struct item_state {
    // Also stays false for items that are not laid out.
    bool vis = false;
    // Laid-out height minus designed height; negative for a nested list shorter than its item.
    int growth = 0;
    int height = 0;  // as laid out
    int shift = 0;
    // An index instead of a pointer, because the block's primitives move in memory as more are
    // added.
    size_t first = 0, count = 0;  // its primitives in the block being made
    block nested;        // nested lists and check boxes: primitives relative to the item
    // A check box: several primitives placed relative to the item, which move_items has to offset
    // together.
    bool compound = false;
    // Set for nested lists and wrapped text that outgrew its box; such items can make the band
    // taller.
    bool grows = false;
};

// What the second pass needs to evaluate an instance again. A block refers to its record by
// position in the list, so records must not be removed or reordered while pages are being made.
struct deferred_rec {
    std::shared_ptr<band_plan> plan;
    long row = 0;
    int x0 = 0, width = 0;
};

// Lays band instances of one source out into blocks.
class layouter {
public:
    // A null `deferred` turns deferring off, as for continuous output and nested lists.
    layouter(source& s, int x0, int width, std::vector<deferred_rec>* deferred)
        : s_(s), x0_(x0), width_(width), deferred_(deferred) {}

    int x0() const { return x0_; }
    int width() const { return width_; }
    source& src() { return s_; }

    // An instance of band `index` at `row`; nothing when the band is missing or hidden.
    std::optional<block> instance(int index, long row, const page_info* pg, int x0, int width, bool may_defer) {
        if (index < 0 || size_t(index) >= s_.plans.size()) return std::nullopt;
        std::shared_ptr<band_plan> plan = s_.plans[size_t(index)];
        // The flag is cleared so that it reports on this band alone, then merged back, so that a
        // band around a nested list learns that something inside it depends on the page.
        bool saved = s_.st.page_dep;
        s_.st.page_dep = false;
        std::optional<block> b = evaluate(*plan, row, pg, x0, width);
        bool dep = s_.st.page_dep;
        s_.st.page_dep = saved || dep;
        if (dep && may_defer && deferred_) {
            if (!b) {
                // Hidden for now, but by a condition on the page: hold its place for the second
                // pass (a footer keeps its height; it is placed from the bottom).
                b.emplace();
                b->row = row;
                b->height = plan->b.kind == band_kind::footer ? std::max(0, plan->b.height) : 0;
            }
            // The index the record gets from the push that follows, so the two lines belong
            // together.
            b->deferred = int(deferred_->size());
            deferred_->push_back({plan, row, x0, width});
        }
        return b;
    }

    // Returns nothing for a band without height or one whose condition hides it. The second pass
    // calls this directly, since instance() would note the band once more.
    std::optional<block> evaluate(const band_plan& plan, long row, const page_info* pg, int x0, int width);

private:
    // the phases of evaluate, in their order
    struct instance_work;
    void reset_states(instance_work& w);
    void place_items(instance_work& w, const page_info* pg);
    void place_item(instance_work& w, int i, item_state& x, const page_info* pg);
    void place_text(instance_work& w, int i, item_state& x, primitive& p, int declared);
    // Returns the band's height after its items have moved, before grown items are checked against
    // it.
    int shift_items(instance_work& w);
    void move_items(instance_work& w, int height);
    void add_row_background(instance_work& w);
    void stretch_spanning(instance_work& w);

    block nested_block(const item& it, const report_ctx& ctx, const page_info* pg);

    source& s_;
    int x0_, width_;
    std::vector<deferred_rec>* deferred_;
    // Held by pointer so that a reference to one list stays valid when the pool grows.
    std::vector<std::unique_ptr<std::vector<item_state>>> pool_;  // per depth of evaluation
    size_t depth_ = 0;
};

// The rows of one source in order, with group headers and trailers, n-up lines and the
// summary, handed to a sink a number of rows at a time.
class flow {
public:
    // `nested` makes the flow emit the header, page header and footer itself; in a report those
    // come through the paginator's callbacks.
    flow(layouter& l, sink& out, const page_info* pg, bool nested, bool may_defer)
        : l_(l), s_(l.src()), out_(out), pg_(pg), nested_(nested), may_defer_(may_defer) {
        const layout& w = s_.work;
        nup_ = std::max(1, w.nup);
        // Without a width of its own, a column takes an equal share: three across a width of 1000
        // gives 333 each.
        colw_ = w.nup_width > 0 ? w.nup_width : l.width() / nup_;
    }

    long next_row() const { return next_; }
    bool done() const { return done_; }

    // Lays out up to `rows` more rows, or all that remain when `rows` is 0 or less, and returns
    // true once the summary is out. With no rows at all, the first call goes straight to the
    // summary.
    bool step(long rows) {
        if (done_) return true;
        if (!started_) {
            started_ = true;
            if (nested_) {
                put(s_.header, s_.n >= 1 ? 1 : 0);
                put(s_.page_header, s_.n >= 1 ? 1 : 0);
            }
        }
        const long stop = rows <= 0 ? s_.n : std::min(s_.n, next_ + rows - 1);
        for (; next_ <= stop; ++next_) row(next_);
        if (next_ > s_.n) {
            // A partly filled n-up line has to go out before what follows it, here the closing
            // trailers and the summary.
            flush();
            // Closes every level, as no later row will break these groups.
            if (s_.n >= 1) trailers(0, s_.n);
            put(s_.summary, s_.n);
            if (nested_) put(s_.footer, s_.n);
            done_ = true;
        }
        return done_;
    }

private:
    void put(int band_index, long r) {
        if (auto b = l_.instance(band_index, r, pg_, l_.x0(), l_.width(), may_defer_)) out_.add(std::move(*b));
    }

    // Ends the groups from the innermost out to `from_level`. They are evaluated at the last row
    // of the ending groups, so that group sums and values are those of the finished group.
    void trailers(int from_level, long last) {
        flush();
        for (int li = int(s_.levels.size()) - 1; li >= from_level; --li) put(s_.levels[size_t(li)].trailer, last);
    }

    void row(long r) {
        const int L = int(s_.levels.size());
        const int b = s_.break_at(r);
        if (b < L) {
            // Row 1 also breaks at level 0, but there is no earlier group to close.
            if (r > 1) trailers(b, r - 1);
            for (int li = b; li < L; ++li) {
                const level_info& lv = s_.levels[size_t(li)];
                if (lv.header >= 0) {
                    const band& hb = s_.plans[size_t(lv.header)]->b;
                    // The break goes out before the header so that the header lands on the new
                    // page. A page count reset takes precedence over a plain page break.
                    if (hb.reset_page_count) out_.segment_start();
                    else if (hb.new_page) out_.break_page();
                }
                put(lv.header, r);
            }
        }
        if (nup_ <= 1) {
            if (auto d = l_.instance(s_.detail, r, pg_, l_.x0(), l_.width(), may_defer_)) {
                // Marks the block as carrying this row; the paginator's pages report their first
                // and last rows for page sums.
                d->first_row = d->last_row = r;
                out_.add(std::move(*d));
            }
            return;
        }
        int k = int(line_.size());
        // Cells are never deferred: a record stands for one block, while flush joins several cells
        // into one.
        if (auto d = l_.instance(s_.detail, r, pg_, l_.x0() + k * colw_, colw_, false)) {
            d->first_row = d->last_row = r;
            line_.push_back(std::move(*d));
        } else {
            // A hidden row still takes up its cell, so the following row keeps its place across.
            line_.emplace_back();
        }
        if (int(line_.size()) >= nup_) flush();
    }

    // Joins the cells of a line into one block as tall as the tallest. Their x positions were set
    // when they were laid out, so nothing moves. Does nothing when no line is open.
    void flush() {
        if (line_.empty()) return;
        block all;
        for (block& b : line_) {
            all.height = std::max(all.height, b.height);
            if (all.row == 0) all.row = b.row;
            if (b.first_row > 0 && all.first_row == 0) all.first_row = b.first_row;
            all.last_row = std::max(all.last_row, b.last_row);
            all.splittable = all.splittable || b.splittable;
            for (primitive& p : b.items) all.items.push_back(std::move(p));
        }
        line_.clear();
        out_.add(std::move(all));
    }

    layouter& l_;
    source& s_;
    sink& out_;
    const page_info* pg_;
    bool nested_, may_defer_;
    int nup_ = 1, colw_ = 0;
    long next_ = 1;
    bool started_ = false, done_ = false;
    std::vector<block> line_;
};

// Free-form labels mark their accelerator with "&" ("&&" is an ampersand); paper shows neither.
std::string without_accelerator(const std::string& t) {
    if (t.find('&') == std::string::npos) return t;
    std::string out;
    // The character after a mark is copied as it stands: "&Save" becomes "Save" and "R&&D" becomes
    // "R&D". A single mark at the end disappears.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '&') out += t[i];
        else if (++i < t.size()) out += t[i];
    }
    return out;
}

// `ci` / `cc`: the item's column or computed field in the definition (-1: not one); `last`:
// the item's last number or date shown, which its text follows from alone.
std::string column_text(const source& s, const item& it, const report_ctx& ctx, int ci, int cc,
                        std::array<band_plan::shown_text, band_plan::shown_slots>& shown) {
    const long row = ctx.row();
    if (ci >= 0) {
        const column_def& col = s.def.columns[size_t(ci)];
        // Bands of an empty report are evaluated at row 0; their columns print empty.
        if (row < 1 || row > s.n) return {};
        // A text may be remembered when it follows from the value alone. A format expression can
        // read other columns or the page, so such items go the long way.
        if (!it.format_expr && remembered_type(col.type)) {
            value v = s.dv.get_item(row, ci);
            band_plan::shown_text& last = shown[slot_of(v)];
            if (last.set && same_value(v, last.v)) return last.text;
            std::string t = it.format.empty() ? s.dv.display_text(row, col.name) : format_item(v, col.type, it.format);
            // Tests the value, not the column: a null in a number column has no usable type here
            // and is not remembered.
            if (v.type() == value_type::number || v.type() == value_type::integer || v.type() == value_type::date ||
                v.type() == value_type::datetime) {
                last.v = std::move(v);
                last.text = t;
                last.set = true;
            }
            return t;
        }
        if (it.format_expr) {
            std::string fmt = it.format_expr(ctx);
            // An expression that gives no format falls back to the column's own display text.
            if (fmt.empty()) return s.dv.display_text(row, col.name);
            return format_item(s.dv.get_item(row, ci), col.type, fmt);
        }
        if (it.format.empty()) return s.dv.display_text(row, col.name);
        return format_item(s.dv.get_item(row, ci), col.type, it.format);
    }
    if (cc >= 0) {
        const computed_def& c = s.def.computed[size_t(cc)];
        value v = c.expr ? c.expr(ctx) : value();
        if (it.format_expr) return format_item(v, c.type, it.format_expr(ctx));
        return format_item(v, c.type, it.format.empty() ? c.format : it.format);
    }
    return {};
}

// A check-box column prints as a box without caption, ticked when the value is the "on" code.
bool ticked(const column_def& c, const value& v) {
    if (v.is_null()) return false;
    // The first code is the "on" one. The caller checks that there are at least two, so reading it
    // needs no test here.
    const value& on = c.codes[0].data;
    if (on.is_null()) return false;
    // Numbers are compared as decimals, so an integer 1 matches a code stored as the decimal 1.
    if (c.type == col_type::integer || c.type == col_type::number || on.type() == value_type::integer ||
        on.type() == value_type::number)
        return v.num() == on.num();
    return v.str() == on.str();
}

block check_box_block(const item& it, bool on) {
    // a square on paper: units across are smaller than units down
    const int side_down = std::max(12, std::min(40, it.height - 8));
    // Converts the side between the two units and rounds to the nearest whole unit. The side
    // itself follows the item's height less 8, within 12 to 40: a height of 60 gives 40, 30 gives
    // 22 and 10 gives 12.
    const int side_across = int(side_down * unit::pt_down / unit::pt_across + 0.5);
    int bx = 0;
    if (it.alignment == align::center) bx = (it.width - side_across) / 2;
    else if (it.alignment == align::right) bx = it.width - side_across;
    // Centred vertically; a box taller than its item starts at the item's top.
    const int by = std::max(0, (it.height - side_down) / 2);
    block b;
    primitive box;
    box.kind = prim_kind::rectangle;
    box.name = it.name;
    box.band = band_kind::detail;
    box.x = bx;
    box.y = by;
    box.width = side_across;
    box.height = side_down;
    box.color = it.color;
    b.items.push_back(box);
    if (on) {
        // Takes fractions of the box, so the tick scales with it. With a side of 40 down, the tick
        // runs from y 20 to 31 and then up to 8, measured from the top of the box.
        auto stroke = [&](double x1, double y1, double x2, double y2) {
            primitive l;
            l.kind = prim_kind::line;
            l.name = it.name + "_tick";
            l.x = bx + int(x1 * side_across);
            l.y = by + int(y1 * side_down);
            l.x2 = bx + int(x2 * side_across);
            l.y2 = by + int(y2 * side_down);
            l.color = it.color;
            l.pen_width = 2;
            b.items.push_back(l);
        };
        stroke(0.2, 0.5, 0.42, 0.78);
        stroke(0.42, 0.78, 0.82, 0.2);
    }
    b.height = it.height;
    return b;
}

// A band instance as its phases make it: the band's items placed, moved down past those that
// grow, and stretched to the instance's height.
struct layouter::instance_work {
    const band_plan& plan;
    const band& b;
    const report_ctx& ctx;
    // Borrowed from the layouter's pool; it may be longer than the band's items and hold leftovers
    // beyond them.
    std::vector<item_state>& st;
    long row;
    int x0, width;
    // a grid's rows print in the grid's row colours
    bool grid_row;
    block out;
    bool any_nested = false;
    // Indices into the block's primitives, so inserting one in front means adding 1 to each.
    std::vector<size_t> spanning;  // primitives that take the instance's whole height
};

std::optional<block> layouter::evaluate(const band_plan& plan, long row, const page_info* pg, int x0, int width) {
    const band& b = plan.b;
    if (b.height <= 0) return std::nullopt;
    report_ctx ctx(s_, row, pg);
    // Evaluated after the caller cleared the flag, so a condition on the page marks even a hidden
    // band as page-dependent.
    if (b.visible && !b.visible(ctx)) return std::nullopt;

    // the states are kept from one instance to the next: a report evaluates bands by the million
    if (depth_ >= pool_.size()) pool_.push_back(std::make_unique<std::vector<item_state>>());
    std::vector<item_state>& st = *pool_[depth_];
    // Gives the pool entry back on every way out, including an exception from an expression.
    struct depth_guard {
        size_t& d;
        ~depth_guard() { --d; }
    } guard{++depth_};
    instance_work w{plan, b, ctx, st, row, x0, width,
                    b.kind == band_kind::detail && s_.def.presentation == presentation_kind::grid, {}};
    // The order matters: shifts need each item's growth, the background needs the final height,
    // and stretching needs both that height and the indices as the background leaves them.
    reset_states(w);
    place_items(w, pg);
    const int height = shift_items(w);
    move_items(w, height);
    add_row_background(w);
    stretch_spanning(w);
    return std::move(w.out);
}

void layouter::reset_states(instance_work& w) {
    // Grows but never shrinks, so a smaller band reuses the memory of a larger one.
    if (w.st.size() < w.b.items.size()) w.st.resize(w.b.items.size());
    for (int i : w.plan.order) {
        item_state& x = w.st[size_t(i)];
        x.vis = x.compound = x.grows = false;
        x.growth = x.height = x.shift = 0;
        x.first = x.count = 0;
    }
}

// Primitives are made in place, in the items' order, and moved down once the shifts are known.
void layouter::place_items(instance_work& w, const page_info* pg) {
    w.out.row = w.row;
    // One more than the items, leaving room for the row background.
    w.out.items.reserve(w.plan.order.size() + 1);
    for (int i : w.plan.order) {
        const item& it = w.b.items[size_t(i)];
        item_state& x = w.st[size_t(i)];
        x.vis = !it.visible || it.visible(w.ctx);
        // A hidden item makes no primitive, but its state is still read by the items below it.
        if (!x.vis) continue;
        x.first = w.out.items.size();
        place_item(w, i, x, pg);
        x.count = w.out.items.size() - x.first;
    }
    // A band with a nested list can be long, so it is marked as one that may be split.
    w.out.splittable = w.any_nested;
}

void layouter::place_item(instance_work& w, int i, item_state& x, const page_info* pg) {
    const item& it = w.b.items[size_t(i)];
    const report_ctx& ctx = w.ctx;
    block& out = w.out;
    const int declared = std::max(0, item_bottom(it) - item_top(it));
    x.height = declared;
    // This reference dies as soon as the list grows or shrinks, so after take_nested runs `p` must
    // not be touched.
    primitive& p = out.items.emplace_back();
    // nested lists and check boxes put their own primitives where this one stood
    auto take_nested = [&] {
        out.items.pop_back();
        for (primitive& q : x.nested.items) out.items.push_back(std::move(q));
        x.nested.items.clear();
    };
    p.name = it.name;
    p.band = w.b.kind;
    p.row = w.row;
    p.x = w.x0 + it.x;
    p.y = item_top(it);
    p.width = it.width;
    p.color = it.color;
    // The item's own colour expression comes first, then the grid's row colour, then the fixed
    // colour. If the expression gives nothing, the fixed colour stays and the row colour is not
    // asked.
    if (it.color_expr) {
        if (auto c = it.color_expr(ctx)) p.color = *c;
    } else if (w.grid_row && s_.def.row_color) {
        if (auto c = s_.def.row_color(ctx)) p.color = *c;
    }
    p.fill = it.background;
    if (it.background_expr) p.fill = it.background_expr(ctx);
    p.pen_width = it.pen_width;
    switch (it.kind) {
        case item_kind::line:
            p.kind = prim_kind::line;
            // A line keeps its own ends rather than the item's top, or one drawn upwards would be
            // turned over.
            p.y = it.y;
            p.x2 = w.x0 + it.x2;
            p.y2 = it.y2;
            p.fill.reset();
            break;
        case item_kind::rectangle:
        case item_kind::round_rectangle:
            p.kind = it.kind == item_kind::rectangle ? prim_kind::rectangle : prim_kind::round_rectangle;
            p.height = it.height;
            // Without a corner size, a sixth of the shorter side: 120 by 60 gives 10.
            p.corner = it.corner > 0 ? it.corner : std::min(it.width, it.height) / 6;
            break;
        case item_kind::nested: {
            x.nested = nested_block(it, ctx, pg);
            x.height = x.nested.height;
            // May be negative, and then the items below move up: a list of 60 in an item designed
            // at 100 gives -40.
            x.growth = x.height - declared;
            x.grows = true;
            w.any_nested = true;
            take_nested();
            break;
        }
        case item_kind::picture:
            p.kind = prim_kind::picture;
            p.text = it.text;  // the picture's file
            p.height = it.height;
            p.fill.reset();
            break;
        default: {
            if (it.kind == item_kind::column) {
                const int ci = w.plan.column[size_t(i)];
                const column_def* cd = ci >= 0 ? &s_.def.columns[size_t(ci)] : nullptr;
                if (cd && cd->check_box && cd->codes.size() >= 2) {
                    x.nested = check_box_block(it, ticked(*cd, ctx.get(it.column)));
                    // The box was built without knowing its band or row, so both are set here.
                    for (primitive& q : x.nested.items) {
                        q.band = w.b.kind;
                        q.row = w.row;
                    }
                    x.compound = true;
                    take_nested();
                    break;
                }
            }
            place_text(w, i, x, p, declared);
            break;
        }
    }
}

void layouter::place_text(instance_work& w, int i, item_state& x, primitive& p, int declared) {
    const item& it = w.b.items[size_t(i)];
    const report_ctx& ctx = w.ctx;
    p.kind = prim_kind::text;
    p.font = it.font;
    // The font has to be settled before wrapping, because line widths and heights are measured
    // with it.
    if (it.font_expr)
        if (auto f = it.font_expr(ctx)) p.font = *f;
    p.alignment = it.alignment;
    p.border = it.border;
    p.height = it.height;
    if (it.kind == item_kind::text) {
        p.text = s_.def.presentation == presentation_kind::freeform ? without_accelerator(it.text) : it.text;
    } else if (it.kind == item_kind::column) {
        p.text = column_text(s_, it, ctx, w.plan.column[size_t(i)], w.plan.computed[size_t(i)], w.plan.last[size_t(i)]);
    } else {
        // A computed item has no declared type, so its format follows the type of the value it
        // gives.
        value v = it.expr ? it.expr(ctx) : value();
        std::string fmt = it.format_expr ? it.format_expr(ctx) : it.format;
        p.text = format_item(v, type_of(v), fmt);
    }
    if (it.wrap) {
        p.lines = wrap_text(p.font, p.text, it.width);
        p.line_height = line_height(p.font);
        // One line keeps the designed height, even when it is a little less than the font's line.
        int need = int(p.lines.size()) * p.line_height;
        // With a designed height of 60 and lines of 25, three lines need 75 and grow the item by
        // 15, while two lines need 50 and leave it alone.
        if (p.lines.size() > 1 && need > declared) {
            x.growth = need - declared;
            x.height = need;
            p.height = need;
            x.grows = true;
        }
        if (p.lines.size() <= 1) p.lines.clear();
    } else if (p.text.find('\n') != std::string::npos) {
        // Unwrapped text is split at its own line breaks and never grows the item. "a\r\nb" gives
        // "a" and "b"; a break at the very end adds an empty last line.
        p.line_height = line_height(p.font);
        size_t a = 0;
        for (;;) {
            size_t e = p.text.find('\n', a);
            std::string ln = p.text.substr(a, e == std::string::npos ? std::string::npos : e - a);
            if (!ln.empty() && ln.back() == '\r') ln.pop_back();
            p.lines.push_back(std::move(ln));
            if (e == std::string::npos) break;
            a = e + 1;
        }
    }
}

// How far an item at `top` moves: it keeps its distance to the items directly above it as they
// move, grow or shrink, and takes the place of a hidden one only when it slides up.
int shift_below(const band& b, const std::vector<item_state>& st, int top, bool slide, const std::vector<int>& above) {
    if (above.empty()) return 0;
    // Starts below any real shift, since all candidates may be negative.
    int best = INT_MIN;
    for (int g : above) {
        const item_state& G = st[size_t(g)];
        int c;
        // A visible item passes on its movement and its growth. For a hidden one, a sliding item
        // at 50 takes the place of one at 20 by moving -30; without sliding, just the hidden
        // item's own shift counts.
        if (G.vis) c = G.shift + G.growth;
        else if (slide) c = G.shift - (top - item_top(b.items[size_t(g)]));
        else c = G.shift;
        // The largest wins: if one item above allows -30 but another beside it stays put at 0, the
        // item stays, so it cannot slide into the visible one.
        best = std::max(best, c);
    }
    return best;
}

int layouter::shift_items(instance_work& w) {
    for (int i : w.plan.order) {
        const item& it = w.b.items[size_t(i)];
        w.st[size_t(i)].shift = shift_below(w.b, w.st, item_top(it), it.slide_up, w.plan.above[size_t(i)]);
    }
    // The lower edge moves by the rule for items: if the last item of a band 100 high grows by 15,
    // the band becomes 115.
    return w.b.height + shift_below(w.b, w.st, w.b.height, w.plan.collapsible, w.plan.above_bottom);
}

// `height`: the band's own after the shifts; an item that grows past it makes it taller.
void layouter::move_items(instance_work& w, int height) {
    for (int i : w.plan.order) {
        item_state& x = w.st[size_t(i)];
        if (!x.vis) continue;
        const item& it = w.b.items[size_t(i)];
        const int top = item_top(it) + x.shift;
        // Nested lists and check boxes consist of several primitives, which cannot be stretched as
        // one.
        if (it.full_height && !x.compound && it.kind != item_kind::nested) w.spanning.push_back(x.first);
        // Items that did not grow are not checked, so one designed to hang over the lower edge
        // does not make the band taller.
        if (x.grows) height = std::max(height, top + x.height);
        if (it.kind == item_kind::nested || x.compound) {
            // These primitives are relative to the item, so they get its position as well as its
            // shift.
            for (size_t k = x.first; k < x.first + x.count; ++k) {
                primitive& p = w.out.items[k];
                p.x += w.x0 + it.x;
                p.y += top;
                if (p.kind == prim_kind::line) {
                    p.x2 += w.x0 + it.x;
                    p.y2 += top;
                }
            }
            continue;
        }
        primitive& p = w.out.items[x.first];
        if (p.kind == prim_kind::line) {
            p.y += x.shift;
            p.y2 += x.shift;
        } else {
            p.y = top;
        }
    }
    w.out.height = std::max(0, height);
}

// Puts a filled, empty text across the whole instance of a grid row. It runs after move_items,
// because inserting in front makes the positions in the item states stale and because it needs the
// final height.
void layouter::add_row_background(instance_work& w) {
    if (!w.grid_row || !s_.def.row_background) return;
    auto c = s_.def.row_background(w.ctx);
    if (!c) return;
    primitive bg;  // first, so the cells print over it
    bg.kind = prim_kind::text;
    bg.name = "r_row";
    bg.band = w.b.kind;
    bg.row = w.row;
    bg.x = w.x0;
    bg.width = w.width;
    bg.height = w.out.height;
    bg.fill = *c;
    w.out.items.insert(w.out.items.begin(), std::move(bg));
    // The insertion moved every primitive one place on.
    for (size_t& k : w.spanning) ++k;
}

// Replaces the designed top and height, so cells and dividers cover the row however tall it
// became.
void layouter::stretch_spanning(instance_work& w) {
    for (size_t k : w.spanning) {
        primitive& p = w.out.items[k];
        if (p.kind == prim_kind::line) {
            p.y = 0;
            p.y2 = w.out.height;
        } else {
            p.y = 0;
            p.height = w.out.height;
        }
    }
}

// Joins the name and arguments with a separator. The type digit keeps apart values that display
// alike: integer 1 and text "1", or null and "".
std::string nested_key(std::string_view name, const std::vector<value>& args) {
    std::string k(name);
    for (const value& v : args) {
        k += '\x1f';
        k += char('0' + int(v.type()));
        k += v.display();
    }
    return k;
}

// Lays out the list an item names, with arguments evaluated for the current row. Retrieval happens
// once per set of arguments, and a layout that does not depend on the page is kept for the next
// use.
block layouter::nested_block(const item& it, const report_ctx& ctx, const page_info* pg) {
    shared_state& st = s_.st;
    // The limit ends a list that nests itself. The empty block makes the item collapse to no
    // height.
    if (st.depth >= 8 || it.nested.empty()) return {};
    std::vector<value> args;
    args.reserve(it.nested_args.size());
    for (const expression& e : it.nested_args) args.push_back(e ? e(ctx) : value());
    std::string key = nested_key(it.nested, args);
    auto found = st.nested.find(key);
    if (found == st.nested.end()) {
        auto e = std::make_unique<nested_entry>();
        if (auto def = find_data_view(it.nested)) {
            e->dv = std::make_unique<data_view>(def);
            // Reads through the outer view's transaction, so both see the same data.
            e->dv->set_transaction(s_.dv.tx());
            // A failed retrieval leaves an empty list, which still prints its header and summary
            // bands.
            if (e->dv->retrieve(args) < 0) e->dv->reset();
            e->src = std::make_unique<source>(*e->dv, *layout_for(*def), st);
        }
        // Stored even when the name is unknown, so the lookup is not repeated for every row.
        found = st.nested.emplace(std::move(key), std::move(e)).first;
    }
    // Stays valid while deeper lists add entries of their own, because a std::map does not move
    // its elements.
    nested_entry& e = *found->second;
    if (!e.src) return {};
    // Copied out, as the caller moves the primitives away. One width is kept, so items of
    // different widths that share a list replace each other's layout.
    if (e.cached && e.cached_width == it.width) return *e.cached;
    bool saved = st.page_dep;
    st.page_dep = false;
    ++st.depth;
    // Nothing inside is deferred by itself: the flag passes outwards and the band around the list
    // is evaluated again as a whole.
    layouter l(*e.src, 0, it.width, nullptr);
    concat_sink out;
    flow f(l, out, pg, true, false);
    f.step(0);
    --st.depth;
    bool dep = st.page_dep;
    st.page_dep = saved || dep;
    out.out.splittable = true;
    if (!dep) {
        e.cached = std::make_unique<block>(out.out);
        e.cached_width = it.width;
    }
    return std::move(out.out);
}

}  // namespace

std::string format_item(const value& v, col_type type, std::string_view format) { return format_value(v, type, format); }

long first_row_on_page(const row_ctx& ctx) {
    // Outside a report there are no pages, and the current row is the answer.
    if (auto r = dynamic_cast<const report_ctx*>(&ctx)) return r->first_on_page();
    return ctx.row();
}

long last_row_on_page(const row_ctx& ctx) {
    if (auto r = dynamic_cast<const report_ctx*>(&ctx)) return r->last_on_page();
    return ctx.row();
}

// ---------------------------------------------------------------------------------------------

struct report_engine::impl {
    data_view& dv;
    layout_options opts;
    shared_state st;
    std::unique_ptr<source> src;
    std::unique_ptr<layouter> lay;
    std::unique_ptr<paginator> pag;
    std::unique_ptr<flow> fl;
    std::vector<deferred_rec> deferred;
    // The page being filled. The flow reads it through a pointer, while the sink and the
    // paginator's callbacks update it.
    page_info cur;
    bool finished = false;
    bool continuous = false;

    struct pag_sink final : sink {
        impl* self = nullptr;
        void add(block b) override {
            self->pag->add(std::move(b));
            // Adding a block may have opened a new page, so the page info is brought up to date
            // before the next band is evaluated.
            self->cur.number = std::max(1, self->pag->current_page());
            if (!self->continuous) {
                const page& p = self->pag->pages().back();
                // A page on which no row has started yet reports 0, which must not wipe out the
                // row set by top().
                if (p.first_row > 0) self->cur.first_row = p.first_row;
                self->cur.last_row = std::max(self->cur.last_row, p.last_row);
            }
        }
        void break_page() override { self->pag->break_page(); }
        void segment_start() override { self->pag->segment_start(); }
    } out;

    impl(data_view& d, layout_options o) : dv(d), opts(std::move(o)) {
        continuous = opts.continuous;
        std::shared_ptr<const layout> l = opts.layout_override ? opts.layout_override : layout_for(dv.def());
        src = std::make_unique<source>(dv, *l, st);
        const layout& w = src->work;
        page_geometry g;
        g.width = w.landscape ? unit::a4_landscape_across : unit::a4_across;
        g.height = w.landscape ? unit::a4_landscape_down : unit::a4_down;
        g.margin_top = w.margin_top;
        g.margin_bottom = w.margin_bottom;
        const int width = std::max(0, g.width - w.margin_left - w.margin_right);
        // Continuous output has a single pass, so nothing is noted for a second one.
        lay = std::make_unique<layouter>(*src, w.margin_left, width, continuous ? nullptr : &deferred);
        cur.owner = src.get();
        if (continuous) {
            cur.number = cur.count = 1;
            // The one endless page holds all rows, so page sums equal report sums from the start.
            cur.first_row = src->n >= 1 ? 1 : 0;
            cur.last_row = src->n;
        } else {
            cur.count = 0;  // not known before the pages are broken
        }
        out.self = this;
        // The callbacks capture `this` and use the layouter, so that must exist first and impl
        // must never move; the engine holds it by pointer.
        pag = std::make_unique<paginator>(
            g, continuous, [this](int page_no, long row) { return top(page_no, row); },
            [this](const page& p, long top_row, long bottom_row) { return bottom(p, top_row, bottom_row); });
        fl = std::make_unique<flow>(*lay, out, &cur, false, !continuous);
    }

    // Makes what stands at the head of a page. printpage runs first, so its changes already apply
    // to this page's header, and they stay for the pages after it.
    paginator::page_top top(int page_no, long row) {
        if (!continuous) {
            bool changed = false;
            if (src->work.printpage) {
                // Called through a copy, because the hook may change the layout that holds it,
                // including itself.
                auto f = src->work.printpage;
                f(page_no, 1, src->work);
                changed = true;
            }
            if (opts.printpage) {
                opts.printpage(page_no, 1, src->work);
                changed = true;
            }
            // Instances noted on earlier pages keep their old plans and so do not change with the
            // layout.
            if (changed) src->refresh();
            cur.number = page_no;
            cur.first_row = row;
            cur.last_row = row;
        }
        paginator::page_top t;
        if (page_no == 1)
            if (auto b = lay->instance(src->header, row, &cur, lay->x0(), lay->width(), !continuous))
                t.blocks.push_back(std::move(*b));
        if (auto b = lay->instance(src->page_header, row, &cur, lay->x0(), lay->width(), !continuous))
            t.blocks.push_back(std::move(*b));
        // Reserves the designed height, whether or not the footer turns out to be visible.
        if (src->footer >= 0 && !continuous) t.footer_height = src->plans[size_t(src->footer)]->b.height;
        return t;
    }

    std::vector<block> bottom(const page& p, long top_row, long bottom_row) {
        (void)top_row;
        // A page on which no row started takes the row the paginator passes in.
        long row = p.last_row > 0 ? p.last_row : bottom_row;
        if (!continuous) cur.last_row = row;
        std::vector<block> v;
        if (auto b = lay->instance(src->footer, row, &cur, lay->x0(), lay->width(), !continuous)) v.push_back(std::move(*b));
        return v;
    }

    // The second pass: the noted band instances evaluated again now that every page is known,
    // a number of them at a time.
    struct second_state {
        std::vector<int> number, count;
        // Per page, the highest row that started on any page before it.
        std::vector<long> rows_before;
        size_t next = 0;
    } sp;
    bool paginated = false;

    // Numbers the pages within their segments. With five pages and a new segment at the fourth,
    // the numbers are 1, 2, 3, 1, 2 and the counts 3, 3, 3, 2, 2.
    void start_second_pass() {
        std::vector<page>& pages = pag->pages();
        const auto& seg = pag->segment_starts();
        sp.number.assign(pages.size(), 0);
        sp.count.assign(pages.size(), 0);
        for (size_t i = 0; i < pages.size();) {
            size_t j = i + 1;
            while (j < pages.size() && !seg[j]) ++j;
            for (size_t k = i; k < j; ++k) {
                sp.number[k] = int(k - i) + 1;
                sp.count[k] = int(j - i);
            }
            i = j;
        }
        sp.rows_before.assign(pages.size(), 0);
        // The maximum carries the value across pages without rows: last rows of 10, 0 and 25 give
        // 0, 10 and 10.
        for (size_t i = 1; i < pages.size(); ++i)
            sp.rows_before[i] = std::max(sp.rows_before[i - 1], pages[i - 1].last_row);
        sp.next = 0;
    }

    // Up to `limit` more of the noted instances; true once all are placed.
    bool second_pass(long limit) {
        std::vector<page>& pages = pag->pages();
        const auto& placements = pag->placements();
        // a page's items grow once by its deferred blocks of this call, not item by item
        std::vector<std::pair<block, int>> ready;
        int ready_page = -1;
        auto append = [&] {
            if (ready_page < 0) return;
            page& p = pages[size_t(ready_page)];
            size_t more = 0;
            for (const auto& [b, y] : ready) more += b.items.size();
            p.items.reserve(p.items.size() + more);
            for (auto& [b, y] : ready) {
                for (primitive& it : b.items) {
                    // The block's primitives start at 0; `y` is the place the first pass gave it.
                    // That place is fixed, so a different height now does not move its neighbours.
                    it.y += y;
                    if (it.kind == prim_kind::line) it.y2 += y;
                    p.items.push_back(std::move(it));
                }
            }
            ready.clear();
        };
        // At least one per call, so that repeated calls always come to an end.
        const size_t stop = std::min(placements.size(), sp.next + size_t(std::max(1L, limit)));
        for (; sp.next < stop; ++sp.next) {
            const placement& pl = placements[sp.next];
            if (pl.page_index != ready_page) {
                append();
                ready_page = pl.page_index;
            }
            const deferred_rec& rec = deferred[size_t(pl.deferred)];
            page& p = pages[size_t(pl.page_index)];
            page_info pi;
            pi.owner = src.get();
            pi.number = sp.number[size_t(pl.page_index)];
            pi.count = sp.count[size_t(pl.page_index)];
            long top_row = pi.first_row = p.first_row, bottom_row = pi.last_row = p.last_row;
            if (p.first_row <= 0) {
                // No row starts on this page (a summary or the rest of a tall row spilled onto
                // it): its rows are the empty range after the rows of the pages before, so page
                // sums are 0 and the running sums stand where the previous page left them.
                const long before = sp.rows_before[size_t(pl.page_index)];
                // With 10 rows before, the range is 11 to 10. The first row must stay above 0, or
                // page sums would fall back to the whole report.
                pi.first_row = before + 1;
                pi.last_row = before;
                top_row = std::max(before, pag->top_row(pl.page_index));
                bottom_row = before;
            }
            long row = rec.row;
            band_kind k = rec.plan->b.kind;
            // Headers show the row at the top of the page and footers the one at the bottom; other
            // bands keep the row they were noted with.
            if (k == band_kind::header || k == band_kind::page_header) row = top_row;
            else if (k == band_kind::footer) row = bottom_row;
            std::optional<block> b = lay->evaluate(*rec.plan, row, &pi, rec.x0, rec.width);
            if (b) ready.emplace_back(std::move(*b), pl.y);
        }
        append();
        return sp.next >= placements.size();
    }

    // `rows` more rows laid out, or, once every page is broken, `rows` more noted instances.
    bool step(long rows) {
        if (finished) return true;
        if (!paginated) {
            if (!fl->step(rows)) return false;
            pag->finish();
            paginated = true;
            if (continuous) {
                finished = true;
                return true;
            }
            start_second_pass();
            // With nothing noted, the pages are already final.
            if (pag->placements().empty()) finished = true;
            return finished;
        }
        finished = second_pass(rows);
        return finished;
    }
};

report_engine::report_engine(data_view& dv, layout_options opts) : p_(std::make_unique<impl>(dv, std::move(opts))) {}
report_engine::~report_engine() = default;
// At least 1, because the flow takes 0 as a request for all rows.
bool report_engine::step(long rows) { return p_->step(std::max(1L, rows)); }
bool report_engine::done() const { return p_->finished; }
bool report_engine::paginated() const { return p_->paginated; }
// While pages are still being broken, the last one can still grow and is not counted. Afterwards
// all count, though noted bands may be missing until done().
int report_engine::pages_complete() const {
    const int n = int(p_->pag->pages().size());
    return p_->paginated ? n : std::max(0, n - 1);
}
const std::vector<page>& report_engine::pages() const { return p_->pag->pages(); }
// Moves the pages out, so it has to be the last thing asked of the engine.
std::vector<page> report_engine::take_pages() { return std::move(p_->pag->pages()); }
// The flow's next row is one past the last one laid out.
long report_engine::rows_done() const { return std::min(p_->src->n, p_->fl->next_row() - 1); }
long report_engine::row_count() const { return p_->src->n; }
int report_engine::laid_out_height() const {
    if (p_->pag->pages().empty()) return 0;
    // Until the end, the height is how far down the flow has come on the page.
    return p_->finished ? p_->pag->pages().back().height : p_->pag->flow_cursor();
}

std::vector<page> lay_out(data_view& dv, const layout_options& opts) {
    report_engine e(dv, opts);
    // One call normally breaks all pages and another places the noted bands; the loop also covers
    // reports larger than one step.
    while (!e.step(1 << 30)) {
    }
    return e.take_pages();
}

}  // namespace otkup::host::report
