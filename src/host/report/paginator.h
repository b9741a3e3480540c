#pragma once
// Breaks a flow of blocks (laid-out band instances) into pages: the page top (header, page
// header) on every page, the footer's height kept free at the bottom, blocks that do not fit
// moved to the next page, and blocks taller than a page (or holding nested lists) split where no
// item straddles the cut (texts of several lines may break between lines; a block starts on a
// page only when its first line fits there). A split block's rows belong to the page it starts on. In continuous mode (the screen) there is one page that grows.
// Knows nothing of data views: the engine hands it blocks and callbacks.
#include <functional>
#include <vector>

#include "host/report/page_model.h"

namespace otkup::host::report {

struct block {
    int height = 0;
    std::vector<primitive> items;     // y relative to the block's top, x on the sheet
    long row = 0;                     // the row it was evaluated at
    long first_row = 0, last_row = 0; // detail rows it shows (0: none)
    bool splittable = false;          // may break anywhere no item straddles the cut
    int deferred = -1;                // >= 0: evaluated again once the pages are known
    bool continued = false;           // the rest of a block split at a page end
};

struct page_geometry {
    int width = unit::a4_across, height = unit::a4_down;
    int margin_top = 96, margin_bottom = 96;
};

// Where a deferred block landed; its items were left out of the page.
struct placement {
    int deferred = -1;
    int page_index = 0;
    int y = 0;
};

class paginator {
public:
    struct page_top {
        std::vector<block> blocks;  // placed one under the other from the top margin
        int footer_height = 0;      // kept free at the bottom of this page
    };
    // A page starts: its number (1-based) and the row of the block that opens it.
    using top_fn = std::function<page_top(int page_number, long row)>;
    // A page is complete: its footer, placed at the bottom (continuous: after the flow).
    using bottom_fn = std::function<std::vector<block>(const page& p, long top_row, long bottom_row)>;

    paginator(page_geometry g, bool continuous, top_fn top, bottom_fn bottom);

    void add(block b);
    // The next block starts a page, unless the current page holds no flow yet.
    void break_page();
    // The page the next block lands on starts a new page numbering.
    void segment_start();
    // Closes the last page; a flow without blocks still makes one page.
    void finish();

    std::vector<page>& pages() { return pages_; }
    const std::vector<page>& pages() const { return pages_; }
    const std::vector<placement>& placements() const { return placed_; }
    // Per page: whether it starts a page numbering of its own (the first page always does).
    const std::vector<bool>& segment_starts() const { return segments_; }
    // Per page: the rows of its first and last flow block (detail or not).
    long top_row(int page_index) const { return rows_[size_t(page_index)].first; }
    long bottom_row(int page_index) const { return rows_[size_t(page_index)].second; }
    bool finished() const { return finished_; }
    // The page being filled (1-based; 0 before the first block).
    int current_page() const { return int(pages_.size()); }
    int flow_cursor() const { return cursor_; }

private:
    void open_page(long row);
    void close_page();
    void place(block& b, bool keep_deferred);
    static int find_cut(const block& b, int limit);

    page_geometry g_;
    bool continuous_;
    top_fn top_;
    bottom_fn bottom_;
    std::vector<page> pages_;
    std::vector<placement> placed_;
    std::vector<bool> segments_;
    std::vector<std::pair<long, long>> rows_;
    int cursor_ = 0, flow_top_ = 0, limit_ = 0;
    bool open_ = false, has_flow_ = false, want_break_ = false, want_segment_ = false, finished_ = false;
};

}  // namespace otkup::host::report
