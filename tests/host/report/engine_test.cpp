// The engine over data views filled in memory: page breaks, groups, page values, n-up,
// collapsing and growing items, printpage.
#include <gtest/gtest.h>

#include "host/dataview/data_view_impl.h"
#include "host/report/fonts.h"
#include "report_support.h"

namespace otkup::testing::report {
namespace {

constexpr int top = 96;             // default top margin
// Bottom edge of the flow area: 4490 less a margin of 96 is 4394. From top to here are 4298 units,
// the figure from which the rows per page in the tests below follow.
constexpr int flow_bottom = 4490 - 96;

// The first case puts 39, 40 and 21 rows on its pages, so the summary starts at 96 + 200 + 2100 =
// 2396. With 79 rows page 2 is filled by 40 rows, which take 200 + 4000 of the 4298 units; the 98
// left are too few for a summary of 300, and it moves to page 3.
TEST(report_engine, breaks_pages_through_detail_and_summary) {
    struct tcase {
        const char* name;
        int rows;
        size_t pages;
        int summary_page;
        int summary_y;
    };
    // Report header 100 on page 1, page header 200, detail 100: 39 rows on page 1, then 40 a page.
    const tcase cases[] = {
        {"summary fits under the last rows", 100, 3, 3, top + 200 + 21 * 100},
        {"summary moves to a page of its own", 79, 3, 3, top + 200},
        {"no rows: headers and summary", 0, 1, 1, top + 300},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = make_def("pages_view", {col("naziv"), col("iznos", col_type::number, 2)},
                            {make_band(band_kind::header, 100, {text("t_report", "Izveštaj", 0, 0)}),
                             make_band(band_kind::page_header, 200, {text("t_title", "Naslov", 0, 0)}),
                             make_band(band_kind::detail, 100, {column("naziv", 0, 0), column("iznos", 700, 0, 400, 50, "#,##0.00")}),
                             make_band(band_kind::summary, 300,
                                       {computed("total", [](const row_ctx& x) { return value(x.sum("iznos")); }, 700, 0, "#,##0.00")})});
        data_view dv(def);
        for (int r = 1; r <= c.rows; ++r) {
            long n = dv.insert_row();
            dv.set_item(n, "naziv", "red " + std::to_string(r));
            dv.set_item(n, "iznos", decimal(r));
        }
        auto pages = lay_out(dv);
        ASSERT_EQ(pages.size(), c.pages);
        // The page header must also appear on a page that holds nothing but the summary.
        for (const page& p : pages) EXPECT_NE(p.find_text("Naslov"), nullptr) << "page " << p.number;
        auto report_head = texts_of(pages, "t_report");
        ASSERT_EQ(report_head.size(), 1u);
        EXPECT_EQ(report_head[0].y, top);
        EXPECT_EQ(pages[0].find_text("Naslov")->y, top + 100);
        auto total = texts_of(pages, "total");
        ASSERT_EQ(total.size(), 1u);
        EXPECT_EQ(total[0].page, c.summary_page);
        EXPECT_EQ(total[0].y, c.summary_y);
        // The amounts are the row numbers, so 100 rows sum to 5050 and 79 rows to 3160. The report
        // prints a point for thousands and a comma for decimals.
        EXPECT_EQ(total[0].text, c.rows == 100 ? "5.050,00" : c.rows == 79 ? "3.160,00" : "0,00");
        // The case without rows has a single page, so pages[1] may be read only when there are
        // rows.
        if (c.rows > 0) {
            EXPECT_EQ(pages[0].first_row, 1);
            EXPECT_EQ(pages[0].last_row, 39);
            EXPECT_EQ(pages[1].first_row, 40);
            EXPECT_EQ(pages[1].last_row, 79);
            // The list runs over all the pages, so index 39 is row 40. It stands right under the
            // page header, because the report header takes room on page 1 only.
            EXPECT_EQ(texts_of(pages, "naziv")[39].y, top + 200);  // row 40 opens page 2
        }
    }
}

TEST(report_engine, group_trailers_sum_their_group_at_two_levels) {
    // Builds one trailer expression for each level. The level is captured by value, since the
    // returned function is called during layout, long after sum_at has returned.
    auto sum_at = [](int level) {
        return [level](const row_ctx& x) { return value(x.group_sum("iznos", level)); };
    };
    auto def = make_def(
        "groups_view", {col("g1"), col("g2"), col("iznos", col_type::number, 2)},
        {make_band(band_kind::group_header, 60, {column("g1", 0, 0)}, 1, {"g1"}),
         make_band(band_kind::group_header, 60, {column("g2", 100, 0)}, 2, {"g2"}),
         make_band(band_kind::detail, 60, {column("iznos", 200, 0, 400, 50, "#,##0.00")}),
         make_band(band_kind::group_trailer, 60, {computed("s2", sum_at(2), 200, 0, "#,##0.00")}, 2),
         make_band(band_kind::group_trailer, 60, {computed("s1", sum_at(1), 200, 0, "#,##0.00")}, 1),
         make_band(band_kind::summary, 60, {computed("s0", [](const row_ctx& x) { return value(x.sum("iznos")); }, 200, 0, "#,##0.00")})});
    data_view dv(def);
    // g2 "y" runs on from A into B: the outer change still closes the inner group.
    fill(dv, {{"A", "x", decimal(1)}, {"A", "x", decimal(2)}, {"A", "y", decimal(3)}, {"B", "y", decimal(4)},
              {"B", "y", decimal(5)}, {"C", "z", value()}});
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 1u);
    // Group A: x sums 1 + 2 = 3, y sums 3, and the outer trailer gives 6. B has one inner group,
    // so 9 comes twice. In C the null amount prints as empty text in the detail but counts as 0 in
    // both trailers. The last figure is the total of 15.
    std::vector<std::string> want{"A", "x", "1,00", "2,00", "3,00", "y", "3,00", "3,00", "6,00",
                                  "B", "y", "4,00", "5,00", "9,00", "9,00", "C", "z", "", "0,00", "0,00", "15,00"};
    EXPECT_EQ(pages[0].texts(), want);
}

// On screen the layout goes a few rows at a time and reads ahead only as far as it must: a
// group header that shows its group's sum, running sums and trailers come out as in one go.
TEST(report_engine, screen_layout_step_by_step_matches_the_whole) {
    // The sum in the group header is the hard part: when the header is placed, the rows of its
    // group have not been laid out yet, so the engine has to read ahead to the end of that group.
    // The running sum in the detail must not be disturbed by this.
    auto def = make_def(
        "steps_view", {col("g1"), col("iznos", col_type::number, 2)},
        {make_band(band_kind::group_header, 60,
                   {column("g1", 0, 0),
                    computed("h1", [](const row_ctx& x) { return value(x.group_sum("iznos", 1)); }, 300, 0, "#,##0.00")},
                   1, {"g1"}),
         make_band(band_kind::detail, 60,
                   {column("iznos", 200, 0, 400, 50, "#,##0.00"),
                    computed("run", [](const row_ctx& x) { return value(x.cumulative_sum("iznos")); }, 700, 0, "#,##0.00")}),
         make_band(band_kind::group_trailer, 60,
                   {computed("t1", [](const row_ctx& x) { return value(x.group_sum("iznos", 1)); }, 200, 0, "#,##0.00")}, 1),
         make_band(band_kind::summary, 60,
                   {computed("s0", [](const row_ctx& x) { return value(x.sum("iznos")); }, 200, 0, "#,##0.00")})});
    data_view dv(def);
    // Groups of 5, 1, 7 and 1 rows, 14 in all, with amounts 1 to 14. Group A therefore sums to 1 +
    // 2 + 3 + 4 + 5 = 15.
    const char* groups[] = {"A", "A", "A", "A", "A", "B", "C", "C", "C", "C", "C", "C", "C", "D"};
    int i = 0;
    for (const char* g : groups) {
        long r = dv.insert_row();
        dv.set_item(r, "g1", g);
        dv.set_item(r, "iznos", decimal(++i));
    }
    layout_options o;
    o.continuous = true;
    auto whole = lay_out(dv, o);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].find_text("15,00") != nullptr, true) << "group A's sum in its header";
    // A step of 1 stops inside the longer groups, 3 does not line up with the five rows of A, and
    // 100 covers the 14 rows in one call.
    for (long step : {1L, 3L, 100L}) {
        SCOPED_TRACE(step);
        report_engine e(dv, o);
        // step() returns true when the layout is finished. The pages are compared only then, since
        // before that they hold just a part of the rows.
        while (!e.step(step)) {
        }
        ASSERT_EQ(e.pages().size(), 1u);
        EXPECT_EQ(e.pages()[0].texts(), whole[0].texts());
    }
}

// The trade-book form: "Donos:" on pages after the first, "Za prenos:" at the foot of every
// page but the last, "Strana n od N", row numbers running on.
TEST(report_engine, carries_sums_over_from_page_to_page) {
    // These conditions read the page number at print time. The last one also needs the page count,
    // which is not known until the whole report has been laid out, although page 1 already uses
    // it.
    auto first_page = [](const row_ctx& x) { return x.page() == 1; };
    auto later_page = [](const row_ctx& x) { return x.page() > 1; };
    auto not_last = [](const row_ctx& x) { return x.page_count() - x.page() != 0; };
    // Takes the item by value and returns the changed copy, so a condition can be added inside the
    // band lists below.
    auto with_visible = [](item i, condition c) {
        i.visible = std::move(c);
        return i;
    };
    // The running sum less this page's share of it leaves the rows of the earlier pages, and the
    // opening balance from donosdug is added. On page 2 that is 1 + 2 + ... + 36 = 666, plus 10,
    // which gives 676.
    auto brought_forward = [](const row_ctx& x) {
        return value(x.cumulative_sum("duguje") - x.cumulative_page_sum("duguje") + argument(x, "donosdug").num());
    };
    // Used in both the footer and the summary. In a footer the running sum stands at the last row
    // of that page, and in the summary at the last row of the report, which gives 5050 + 10 =
    // 5060.
    auto prenos = [](const row_ctx& x) { return value(x.cumulative_sum("duguje") + argument(x, "donosdug").num()); };
    auto def = make_def(
        "kep_sample_view", {col("opis"), col("duguje", col_type::number, 2)},
        {make_band(band_kind::page_header, 300,
                   {with_visible(text("t_prev", "Donos pret.godine (saldo):", 0, 0), first_page),
                    with_visible(text("t_donos", "Donos:", 0, 0), later_page),
                    with_visible(computed("donos", brought_forward, 1000, 0, "#,##0.00"), later_page)}),
         make_band(band_kind::detail, 100,
                   {computed("rb", [](const row_ctx& x) { return value(std::to_string(x.row()) + "."); }, 0, 0),
                    column("duguje", 1000, 0, 400, 50, "#,##0.00")}),
         make_band(band_kind::summary, 200, {computed("zp_total", prenos, 1000, 0, "#,##0.00")}),
         make_band(band_kind::footer, 300,
                   {with_visible(text("t_prenos", "Za prenos:", 0, 0), not_last),
                    with_visible(computed("prenos", prenos, 1000, 0, "#,##0.00"), not_last),
                    computed("strana", [](const row_ctx& x) {
                        return value("Strana " + std::to_string(x.page()) + " od " + std::to_string(x.page_count()));
                    }, 2400, 200)})});
    def->arguments = {{"donosdug", col_type::number}};
    data_view dv(def);
    for (int r = 1; r <= 100; ++r) dv.set_item(dv.insert_row(), "duguje", decimal(r));
    // The rows are inserted by hand and no retrieve supplies arguments, so the value is set
    // directly. Its place in the list matches donosdug in def->arguments.
    data_view_access::of(dv).last_args = {decimal(10)};

    auto pages = lay_out(dv);
    // 4298 - 300 - 300 leaves 36 rows a page: 36, 36, 28.
    ASSERT_EQ(pages.size(), 3u);
    // Pages 1 and 2 take 36 rows each, so they end at rows 36 and 72. The remaining 28 rows leave
    // enough room on page 3 for the summary.
    EXPECT_EQ(pages[1].first_row, 37);
    EXPECT_EQ(pages[2].first_row, 73);
    // Sum of the whole numbers from 1 to r, which equals the running sum at row r because each
    // amount is its row number: sum_to(72) is 2628.
    auto sum_to = [](long r) { return r * (r + 1) / 2; };
    auto money = [](long v) { return format_item(value(decimal(v)), col_type::number, "#,##0.00"); };

    auto carried_forward_texts = texts_of(pages, "prenos");
    ASSERT_EQ(carried_forward_texts.size(), 2u);  // no carry-forward on the last page
    EXPECT_EQ(carried_forward_texts[0].text, money(sum_to(36) + 10));
    EXPECT_EQ(carried_forward_texts[1].text, money(sum_to(72) + 10));
    // The footer is tied to the foot of the page, not to the last row. Row 36 ends at 96 + 300 +
    // 3600 = 3996, while the footer begins at 4394 - 300 = 4094.
    EXPECT_EQ(carried_forward_texts[0].y, flow_bottom - 300);
    auto brought_forward_texts = texts_of(pages, "donos");
    ASSERT_EQ(brought_forward_texts.size(), 2u);
    EXPECT_EQ(brought_forward_texts[0].page, 2);
    // What one page carries forward must be what the next page brings forward, here 676 and then
    // 2638. Both are worked out by different expressions, so this catches a row counted on the
    // wrong side of a page break.
    EXPECT_EQ(brought_forward_texts[0].text, carried_forward_texts[0].text);
    EXPECT_EQ(brought_forward_texts[1].text, carried_forward_texts[1].text);
    EXPECT_EQ(texts_of(pages, "t_prev").size(), 1u);
    EXPECT_EQ(texts_of(pages, "t_prenos").size(), 2u);
    EXPECT_EQ(texts_of(pages, "zp_total")[0].text, money(sum_to(100) + 10));

    auto strana = texts_of(pages, "strana");
    ASSERT_EQ(strana.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(strana[size_t(i)].text, "Strana " + std::to_string(i + 1) + " od 3");
        EXPECT_EQ(strana[size_t(i)].y, flow_bottom - 300 + 200);
    }
    auto rb = texts_of(pages, "rb");
    ASSERT_EQ(rb.size(), 100u);
    // Index 36 is row 37, the first on page 2. Its number goes on from page 1, and it stands
    // directly under the page header of 300.
    EXPECT_EQ(rb[36].text, "37.");
    EXPECT_EQ(rb[36].page, 2);
    EXPECT_EQ(rb[36].y, top + 300);
}

// A page where no row starts (here the summary, spilled onto a page of its own): its page sums
// are 0, its running sums stand where the page before left them, and it has no first row.
TEST(report_engine, a_page_without_rows_reads_an_empty_page_after_the_rows_before_it) {
    // The same carry-over as in the test before, without the opening balance. On a page without
    // rows the page's share has to be 0, so that the whole running sum remains.
    auto brought_forward = [](const row_ctx& x) { return value(x.cumulative_sum("duguje") - x.cumulative_page_sum("duguje")); };
    // first_row_on_page gives no positive number when the page has no row, and a dash is printed
    // in that case.
    auto first = [](const row_ctx& x) {
        const long f = first_row_on_page(x);
        return f > 0 ? value(std::to_string(f)) : value("-");
    };
    auto def = make_def(
        "spill_view", {col("duguje", col_type::number, 2)},
        {make_band(band_kind::page_header, 300, {computed("donos", brought_forward, 1000, 0, "#,##0.00"),
                                                 computed("prvi", first, 2000, 0)}),
         make_band(band_kind::detail, 100, {column("duguje", 1000, 0, 400, 50, "#,##0.00")}),
         make_band(band_kind::summary, 200, {computed("ukupno", [](const row_ctx& x) { return value(x.sum("duguje")); },
                                                      1000, 0, "#,##0.00")}),
         make_band(band_kind::footer, 300,
                   {computed("prenos", [](const row_ctx& x) { return value(x.cumulative_sum("duguje")); }, 1000, 0,
                             "#,##0.00"),
                    computed("strana_suma", [](const row_ctx& x) { return value(x.page_sum("duguje")); }, 2000, 0,
                             "#,##0.00")})});
    data_view dv(def);
    // 36 rows fill page 1 (see above), so the summary goes to page 2 alone
    for (int r = 1; r <= 36; ++r) dv.set_item(dv.insert_row(), "duguje", decimal(10));
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 2u);
    // The 36 rows leave 98 units above the footer, too few for the summary of 200. Page 2 has no
    // row of its own, which is recorded as first_row 0.
    ASSERT_EQ(pages[1].first_row, 0);
    // Finds the text that an item printed on one page. An item that is missing there yields
    // "(none)", so the comparison fails with a readable value and not on a bad index.
    auto at = [&](const char* name, int page) {
        for (const placed_text& t : texts_of(pages, name))
            if (t.page == page) return t.text;
        return std::string("(none)");
    };
    EXPECT_EQ(at("prenos", 1), "360,00");
    EXPECT_EQ(at("donos", 2), "360,00") << "not 350,00: the last row is not on this page";
    EXPECT_EQ(at("strana_suma", 1), "360,00");
    // The page sum starts again at 0, while the running sum below still reads 360. If the last row
    // were taken as belonging to page 2, this would be 10.
    EXPECT_EQ(at("strana_suma", 2), "0,00");
    EXPECT_EQ(at("prvi", 1), "1");
    EXPECT_EQ(at("prvi", 2), "-");
    EXPECT_EQ(at("prenos", 2), "360,00");
    EXPECT_EQ(at("ukupno", 2), "360,00");
}

// The condition decides whether the footer is printed, not whether its room is reserved. With 200
// kept free a page holds (4298 - 200) / 100 = 40 rows, so 100 rows make three pages in both cases.
TEST(report_engine, footer_band_shown_by_a_condition_on_the_page) {
    struct tcase {
        const char* name;
        condition visible;
        std::vector<int> pages;  // where the footer prints
    };
    const tcase cases[] = {
        {"hidden on the last page", [](const row_ctx& x) { return x.page() != x.page_count(); }, {1, 2}},
        {"only on the last page", [](const row_ctx& x) { return x.page() == x.page_count(); }, {3}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        band foot = make_band(band_kind::footer, 200, {text("t_foot", "Za prenos:", 0, 50)});
        foot.visible = c.visible;
        auto def = make_def("footer_view", {col("x")}, {make_band(band_kind::detail, 100, {column("x", 0, 0)}), foot});
        data_view dv(def);
        for (int r = 0; r < 100; ++r) dv.insert_row();  // 40 rows a page
        auto pages = lay_out(dv);
        ASSERT_EQ(pages.size(), 3u);
        std::vector<int> got;
        for (auto& t : texts_of(pages, "t_foot")) {
            got.push_back(t.page);
            // The item stands 50 below the top of the footer band, so at 4394 - 200 + 50 = 4244.
            // The last page has just 20 rows, and the footer does not move up to them.
            EXPECT_EQ(t.y, flow_bottom - 200 + 50);
        }
        EXPECT_EQ(got, c.pages);
        EXPECT_EQ(pages[1].last_row, 80);  // the footer's room is kept on every page
    }
}

// Ten rows of A are left for page 2, and B would fit below them. Because the group header resets
// the page count, B begins a new page instead, and both the number and the total are counted
// within the group.
TEST(report_engine, page_numbers_restart_with_groups_that_reset_them) {
    item strana = computed("strana", [](const row_ctx& x) {
        return value(std::to_string(x.page()) + "/" + std::to_string(x.page_count()));
    }, 0, 0);
    band gh = make_band(band_kind::group_header, 100, {column("g", 0, 0)}, 1, {"g"});
    gh.reset_page_count = true;
    auto def = make_def("reset_view", {col("g")},
                        {gh, make_band(band_kind::detail, 100, {}), make_band(band_kind::footer, 100, {strana})});
    data_view dv(def);
    for (int r = 0; r < 50; ++r) dv.set_item(dv.insert_row(), "g", "A");  // 2 pages (41 rows a page)
    for (int r = 0; r < 10; ++r) dv.set_item(dv.insert_row(), "g", "B");  // 1 page
    auto pages = lay_out(dv);
    std::vector<std::string> got;
    for (auto& t : texts_of(pages, "strana")) got.push_back(t.text);
    // There are three pages in all, yet A reads "of 2" and B "of 1": page_count() follows the
    // group and not the report.
    EXPECT_EQ(got, (std::vector<std::string>{"1/2", "2/2", "1/1"}));
}

TEST(report_engine, n_up_puts_rows_side_by_side) {
    auto def = make_def("n_up_view", {col("sif_pal")}, {make_band(band_kind::detail, 60, {column("sif_pal", 0, 0, 500)})});
    // Five rows of data share each printed line. They run across first and then down, so 12 rows
    // take three lines, the last one with two entries.
    def->layout->nup = 5;
    data_view dv(def);
    for (int r = 1; r <= 12; ++r) dv.set_item(dv.insert_row(), "sif_pal", "P" + std::to_string(r));
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 1u);
    auto t = texts_of(pages, "sif_pal");
    ASSERT_EQ(t.size(), 12u);
    // The width between the side margins is 3608 - 220 = 3388, and integer division by five gives
    // 677 for each column.
    const int colw = (3608 - 110 - 110) / 5;
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(t[size_t(k)].text, "P" + std::to_string(k + 1));
        // For k = 7, the eighth row, the column is 7 % 5 = 2 and the line is 7 / 5 = 1. That gives
        // x = 110 + 2 * 677 = 1464 and, below, y = 96 + 60 = 156.
        EXPECT_EQ(t[size_t(k)].x, 110 + (k % 5) * colw) << k;
        EXPECT_EQ(t[size_t(k)].y, top + (k / 5) * 60) << k;
    }
}

// When b is hidden, c may move up by the 60 units between them, from 120 to 60, and the band
// shrinks from 180 to 120 with it. Two things prevent this: c not having slide_up, and another
// visible item at the height of b.
TEST(report_engine, hidden_items_collapse_for_items_that_slide_up) {
    struct tcase {
        const char* name;
        bool hide_b, slide_c, with_d;
        int c_y, band_h;
    };
    // a at 0, b at 60, c at 120 (all 50 high), d beside b; the band is 180 high.
    const tcase cases[] = {
        {"nothing hidden", false, true, false, 120, 180},
        {"c takes the place of hidden b", true, true, false, 60, 120},
        {"c without slide_up keeps its place", true, false, false, 120, 180},
        {"a visible neighbour of b holds c", true, true, true, 120, 180},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        item b = text("b", "B", 0, 60);
        bool hide = c.hide_b;
        // The condition is stored in the item and called during layout, so it captures its own
        // copy of the flag.
        b.visible = [hide](const row_ctx&) { return !hide; };
        item ci = text("c", "C", 0, 120);
        ci.slide_up = c.slide_c;
        std::vector<item> items{text("a", "A", 0, 0), b, ci};
        if (c.with_d) items.push_back(text("d", "D", 700, 60));
        auto def = make_def("slide_view", {col("x")}, {make_band(band_kind::detail, 180, items)});
        data_view dv(def);
        dv.insert_row();
        // A second row is needed to measure the band: the distance between the two a items is the
        // height that the first band really took up.
        dv.insert_row();
        auto pages = lay_out(dv);
        auto cs = texts_of(pages, "c");
        auto as = texts_of(pages, "a");
        ASSERT_EQ(cs.size(), 2u);
        // Measured from a in the same row, so that the page margin and the row's own position drop
        // out.
        EXPECT_EQ(cs[0].y - as[0].y, c.c_y);
        EXPECT_EQ(as[1].y - as[0].y, c.band_h);
        EXPECT_EQ(texts_of(pages, "b").size(), c.hide_b ? 0u : 2u);
    }
}

// The extra height of the wrapped text moves the item below it and also makes the band taller. If
// the text came out 150 high in place of 50, the growth would be 100: "after" would start at 160
// and the next row at 210.
TEST(report_engine, wrapped_text_grows_its_band_and_pushes_items_below) {
    item opis = column("opis", 0, 0, 600, 50);
    opis.wrap = true;
    auto def = make_def("wrap_view", {col("opis")},
                        {make_band(band_kind::detail, 110, {opis, text("after", "ispod", 0, 60, 300, 40)})});
    data_view dv(def);
    const std::string longtext =
        "Ukoliko zakonski propisi nalože obračun poreza i doprinosa po ovom otkupnom listu, obračunati iznos pada "
        "na teret proizvodjača";
    dv.set_item(dv.insert_row(), "opis", longtext);
    dv.set_item(dv.insert_row(), "opis", "kratko");
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 1u);
    auto rows = pages[0].find_all("opis");
    ASSERT_EQ(rows.size(), 2u);
    const primitive& p = *rows[0];
    // The remaining checks make sense only if the text really wrapped, so the test stops here if
    // it did not.
    ASSERT_GT(p.lines.size(), 2u);
    std::string joined;
    for (const std::string& l : p.lines) {
        // Each line is measured in the font it is printed in and must fit the item's width of 600.
        EXPECT_LE(text_width(p.font, l), 600.0) << l;
        joined += (joined.empty() ? "" : " ") + l;
    }
    // Lines break at spaces, and the space at the break is dropped. Joined again with single
    // spaces they must give the full text, so no word is lost or repeated.
    EXPECT_EQ(joined, longtext);
    const int lh = line_height(p.font);
    EXPECT_EQ(p.height, int(p.lines.size()) * lh);
    const int growth = p.height - 50;
    auto after = texts_of(pages, "after");
    EXPECT_EQ(after[0].y, p.y + 60 + growth);
    EXPECT_EQ(rows[1]->y, p.y + 110 + growth);  // the band grew by as much
    // Text that fits on one line is not split: lines stays empty and the item keeps its defined
    // height of 50, so the second band does not grow.
    EXPECT_TRUE(rows[1]->lines.empty());
    EXPECT_EQ(rows[1]->height, 50);
}

TEST(report_engine, rules_level_with_each_other_both_follow_a_growing_text) {
    // two signature rules at the same height under a text that wraps
    item opis = column("opis", 0, 0, 600, 50);
    opis.wrap = true;
    auto rule = [](std::string name, int x) {
        item l;
        l.kind = item_kind::line;
        l.name = std::move(name);
        l.x = x;
        l.y = 80;
        l.x2 = x + 250;
        l.y2 = 80;
        return l;
    };
    // The lines cover 0 to 250 and 350 to 600, so both lie under the text, which is 600 wide. Each
    // has to move by the text's growth once, whatever happens to the other.
    auto def = make_def("rules_view", {col("opis")}, {make_band(band_kind::detail, 120, {opis, rule("l1", 0), rule("l2", 350)})});
    data_view dv(def);
    dv.set_item(dv.insert_row(), "opis",
                std::string("Ukoliko zakonski propisi nalože obračun poreza i doprinosa po ovom otkupnom listu, "
                            "obračunati iznos pada na teret proizvodjača"));
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 1u);
    const primitive* text = pages[0].find("opis");
    const primitive* l1 = pages[0].find("l1");
    const primitive* l2 = pages[0].find("l2");
    // find returns pointers that are read below, so a missing item has to stop the test here.
    ASSERT_TRUE(text && l1 && l2);
    const int growth = text->height - 50;
    ASSERT_GT(growth, 0);
    EXPECT_EQ(l1->y, text->y + 80 + growth);
    // If the second line stayed behind or were moved twice, the two would no longer stand level.
    EXPECT_EQ(l2->y, l1->y);
}

TEST(report_engine, printpage_hides_the_header_after_the_first_page) {
    auto def = make_def("printpage_view", {col("x")},
                        {make_band(band_kind::page_header, 400, {text("t_head", "Zaglavlje", 0, 0)}),
                         make_band(band_kind::detail, 100, {column("x", 0, 0)})});
    std::vector<int> seen;
    // The hook is called before a page is laid out and may change the layout it is given. Setting
    // the height to 0 both hides the header and gives its room to the rows, from page 2 on.
    def->layout->printpage = [&seen](int page, int copy, layout& l) {
        EXPECT_EQ(copy, 1);
        seen.push_back(page);
        if (page > 1) l.find(band_kind::page_header)->height = 0;
    };
    data_view dv(def);
    for (int r = 1; r <= 100; ++r) dv.set_item(dv.insert_row(), "x", std::to_string(r));
    // The second print must come out like the first. If the height of 0 were kept from one run to
    // the next, page 1 would lose its header and hold more than 38 rows.
    for (int print = 0; print < 2; ++print) {
        seen.clear();
        auto pages = lay_out(dv);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
        auto head = texts_of(pages, "t_head");
        ASSERT_EQ(head.size(), 1u);
        EXPECT_EQ(head[0].page, 1);
        EXPECT_EQ(pages[0].last_row, 38);  // (4298 - 400) / 100
        EXPECT_EQ(pages[1].first_row, 39);
        // Without the header 4298 / 100 gives 42 rows, so page 2 runs from row 39 to 80 and the
        // last 20 rows go to page 3.
        EXPECT_EQ(pages[1].last_row, 39 + 42 - 1);  // the header's room goes to rows
        // Index 38 is row 39, the first on page 2. It starts at the top margin itself, with no gap
        // where the header would have been.
        EXPECT_EQ(texts_of(pages, "x")[38].y, top);
    }
    EXPECT_EQ(def->layout->find(band_kind::page_header)->height, 400);  // the definition is untouched
    seen.clear();
    // The continuous layout has one page for all 100 rows and does not call the hook, so seen
    // stays empty and the header keeps its place.
    layout_options screen;
    screen.continuous = true;
    auto one = lay_out(dv, screen);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(one[0].find_text("Zaglavlje"), nullptr);
    EXPECT_EQ(texts_of(one, "x").size(), 100u);
}

TEST(report_engine, items_read_colours_fonts_formats_and_visibility_from_the_row) {
    item c = column("duguje", 0, 0, 400, 50);
    // Each expression is evaluated for the row being printed, so one item can look different from
    // row to row. A zero uses the format without decimals and prints "0", where the other format
    // would print "0,00".
    c.format_expr = [](const row_ctx& x) {
        return std::string(x.number("duguje").is_zero() ? "#,##0" : "#,##0.00");
    };
    c.color_expr = [](const row_ctx& x) -> std::optional<rgb> {
        if (x.number("duguje").is_negative()) return rgb{255, 0, 0};
        return std::nullopt;
    };
    c.font_expr = [](const row_ctx& x) -> std::optional<font_def> {
        font_def f;
        f.bold = x.row() == 1;
        return f;
    };
    auto def = make_def("expression_view", {col("duguje", col_type::number, 2)}, {make_band(band_kind::detail, 60, {c})});
    data_view dv(def);
    // One row for each outcome: an amount in bold on row 1, a zero, a negative in red, and a null
    // that prints as empty text.
    fill(dv, {{decimal::of("1234.5")}, {decimal(0)}, {decimal::of("-2")}, {value()}});
    auto pages = lay_out(dv);  // the items found point into the pages
    auto t = pages[0].find_all("duguje");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0]->text, "1.234,50");
    EXPECT_TRUE(t[0]->font.bold);
    EXPECT_EQ(t[1]->text, "0");
    EXPECT_FALSE(t[1]->font.bold);
    EXPECT_EQ(t[2]->text, "-2,00");
    EXPECT_EQ(t[2]->color, (rgb{255, 0, 0}));
    EXPECT_EQ(t[3]->text, "");
}

// Rows repeat their numbers and dates, and a report shows the same text for them row after row;
// values equal as numbers but of another scale, and many values sharing few slots, still show
// their own texts.
TEST(report_engine, column_texts_of_repeated_and_alternating_values_are_each_rows_own) {
    std::vector<std::vector<value>> rows;
    for (int r = 0; r < 300; ++r) {
        // Since 101 is prime, k takes each value from 0 to 100 once in 101 rows before it repeats,
        // and neighbouring rows differ.
        const int k = (r * 37) % 101;  // alternating, far more values than remembered texts
        // The raw amount has two decimals, so k = 5 gives 5.00 on an even row and 5.01 on an odd
        // one. The day runs from 1 to 28 and is valid in each month, which from_ymd needs because
        // its result is dereferenced at once.
        rows.push_back({value(decimal::from_raw(k * 100 + r % 2, 2)), value(*date::from_ymd(2026, 1 + k % 12, 1 + k % 28)),
                        value(int64_t(k - 50))});
    }
    // These rows follow each other on purpose: 12.5 and 12.50 are equal as numbers but differ in
    // scale, the date repeats, and nulls stand between equal values. A text remembered for the row
    // before must not be reused where it does not fit.
    for (auto r : {std::vector<value>{value(decimal::from_raw(125, 1)), value(*date::from_ymd(2026, 7, 1)), value(int64_t(1))},
                   std::vector<value>{value(decimal::from_raw(1250, 2)), value(*date::from_ymd(2026, 7, 1)), value(int64_t(1))},
                   std::vector<value>{value(decimal::from_raw(125, 1)), value(), value()},
                   std::vector<value>{value(decimal::from_raw(0, 0)), value(*date::from_ymd(2026, 7, 1)), value(int64_t(0))}})
        rows.push_back(r);
    struct tcase {
        const char* name;
        std::string number_format, date_format;
    };
    const tcase cases[] = {
        {"the columns' own formats", "", ""},
        {"formats of the items", "#,##0.00", "dd.MM.yyyy"},
        {"general", "[general]", "[general]"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = make_def("repeats_view", {col("iznos", col_type::number), col("datum", col_type::date), col("broj", col_type::integer)},
                            {make_band(band_kind::detail, 60,
                                       {column("iznos", 0, 0, 600, 50, c.number_format),
                                        column("datum", 700, 0, 600, 50, c.date_format),
                                        column("broj", 1400, 0, 600, 50, c.number_format)})});
        data_view dv(def);
        fill(dv, rows);
        // A fatal failure inside fill only returns from fill itself, so the test has to ask for it
        // before it goes on with half-filled rows.
        ASSERT_FALSE(HasFatalFailure());
        auto pages = lay_out(dv);
        const char* names[] = {"iznos", "datum", "broj"};
        const col_type types[] = {col_type::number, col_type::date, col_type::integer};
        const std::string formats[] = {c.number_format, c.date_format, c.number_format};
        for (int k = 0; k < 3; ++k) {
            auto got = texts_of(pages, names[k]);
            ASSERT_EQ(got.size(), rows.size()) << names[k];
            for (size_t r = 0; r < rows.size(); ++r) {
                // The vectors count from 0 and the rows of the data view from 1.
                const long row = long(r) + 1;
                // The expected text is worked out from the data view for each row on its own,
                // apart from the layout, so a text carried over from another row shows up as a
                // difference. An empty format in the table stands for the column's own, which
                // display_text applies.
                const std::string want = formats[k].empty() ? dv.display_text(row, names[k])
                                                            : format_item(dv.get_item(row, names[k]), types[k], formats[k]);
                EXPECT_EQ(got[r].text, want) << names[k] << " row " << row;
            }
        }
    }
}

}  // namespace
}  // namespace otkup::testing::report
