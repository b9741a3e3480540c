#pragma once
// The report engine: lays a data view's bands out into pages of primitives.
//
// One pass breaks the pages; band instances whose items read page(), page_count(), the page's
// sums or its first and last rows are noted while they are evaluated and evaluated again once
// the page count and every page's rows are known, so "Strana 3 od 7" and per-page carry-overs
// come out right. Both passes go a step at a time, so a preview can show the pages done so far. On screen (continuous) the report is one long page, laid out a step at a time.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/dataview/layout.h"
#include "host/report/page_model.h"

namespace otkup::host::report {

struct layout_options {
    bool continuous = false;  // one long page (the screen) instead of sheets
    // Runs before each sheet is laid out, after the layout's own printpage.
    std::function<void(int page, int copy, layout& page_layout)> printpage;
    // Replaces the definition's layout (and the generated one).
    std::shared_ptr<const layout> layout_override;
};

class report_engine {
public:
    explicit report_engine(data_view& dv, layout_options opts = {});
    ~report_engine();
    report_engine(const report_engine&) = delete;
    report_engine& operator=(const report_engine&) = delete;

    // Lays out up to `rows` more rows; once every page is broken, evaluates up to `rows` more of
    // the items that read page values. True once the whole report is laid out.
    bool step(long rows);
    bool done() const;
    // Every page is broken (page values may still be missing until done()).
    bool paginated() const;
    // Pages that take no more rows: all but the one being filled, every page once paginated().
    int pages_complete() const;
    // The pages so far; final once done(). Continuous: one page that grows.
    const std::vector<page>& pages() const;
    std::vector<page> take_pages();
    long rows_done() const;
    long row_count() const;
    // Continuous: how far down the flow has been laid out (layout units).
    int laid_out_height() const;

    struct impl;

private:
    std::unique_ptr<impl> p_;
};

// The whole report at once.
std::vector<page> lay_out(data_view& dv, const layout_options& opts = {});

// The definition's own layout, or one generated from its columns when it has none.
std::shared_ptr<const layout> layout_for(const data_view_def& def);
// Bands for a grid or a free form without a layout: column headers, a detail line of the
// visible columns, an empty summary; landscape when the columns do not fit across portrait A4.
std::shared_ptr<layout> generated_layout(const data_view_def& def);

// The first and last detail rows of the page being printed (the row itself outside reports).
long first_row_on_page(const row_ctx& ctx);
long last_row_on_page(const row_ctx& ctx);

// The text a value shows in a display format ("#,##0.00", "[SHORTDATE]", "[general]" ...).
std::string format_item(const value& v, col_type type, std::string_view format);

}  // namespace otkup::host::report
