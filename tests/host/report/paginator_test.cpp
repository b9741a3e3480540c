// Page breaking over plain blocks: no data view involved.
#include <gtest/gtest.h>

#include "host/report/paginator.h"

using namespace otkup::host::report;

namespace {

// Checks how blocks of given heights are spread over pages, with plain numbers in place of rows
// from a data view. The helpers build labelled blocks, and small_pages wraps a paginator whose two
// callbacks supply a page top and a footer of 100 each. A test adds blocks, calls finish() and
// then reads pages(), finding an item by its text and comparing its y. The flow runs from 200 to
// 800 on a normal page, and the expected positions are worked out from that.
primitive label(std::string t, int y, int h) {
    primitive p;
    p.kind = prim_kind::text;
    p.text = std::move(t);
    p.y = y;
    p.height = h;
    p.width = 100;
    return p;
}

// Row, first_row and last_row are the same, so the block stands for one whole data row, and its
// single item fills its full height.
block rows_block(long row, int height, std::string t) {
    block b;
    b.row = b.first_row = b.last_row = row;
    b.height = height;
    b.items.push_back(label(std::move(t), 0, height));
    return b;
}

// A page of 1000 units with margins of 100, a page top of 100 and a footer of 100: 600 for the flow.
struct small_pages {
    std::vector<std::pair<int, long>> tops;  // (page, row) each page top was asked for
    paginator pag;
    // The first callback keeps the address of this object to record into tops, so a small_pages
    // must stay where it was built and must not be copied. tops is declared before pag and so
    // exists before the paginator can call back.
    small_pages(bool continuous = false)
        : pag(page_geometry{500, 1000, 100, 100}, continuous,
              [this](int n, long row) {
                  tops.emplace_back(n, row);
                  paginator::page_top t;
                  block b;
                  b.height = 100;
                  b.items.push_back(label("top " + std::to_string(n), 0, 100));
                  t.blocks.push_back(std::move(b));
                  // The footer's height is told when the page opens, because the flow must stop
                  // short of it before the footer itself is made.
                  t.footer_height = 100;
                  return t;
              },
              [](const page& p, long, long) {
                  block b;
                  b.height = 100;
                  b.items.push_back(label("foot " + std::to_string(p.number), 0, 100));
                  return std::vector<block>{std::move(b)};
              }) {}
};

// Gives -1 for a text that is not on the page, so a missing item fails the comparison instead of
// following a null pointer.
int y_of(const page& p, const std::string& t) {
    const primitive* it = p.find_text(t);
    return it ? it->y : -1;
}

TEST(paginator, moves_blocks_that_do_not_fit_and_keeps_the_footer_free) {
    small_pages s;
    // Two blocks take 500 of the 600 and a third would need 750, so the seven rows fall as 2, 2, 2
    // and 1.
    for (long r = 1; r <= 7; ++r) s.pag.add(rows_block(r, 250, "r" + std::to_string(r)));
    s.pag.finish();
    const auto& pages = s.pag.pages();
    ASSERT_EQ(pages.size(), 4u);  // two blocks of 250 fit in 600
    EXPECT_EQ(y_of(pages[0], "top 1"), 100);
    EXPECT_EQ(y_of(pages[0], "r1"), 200);
    EXPECT_EQ(y_of(pages[0], "r2"), 450);
    EXPECT_EQ(y_of(pages[1], "r3"), 200);
    EXPECT_EQ(y_of(pages[0], "foot 1"), 800);  // at the bottom, not after the flow
    EXPECT_EQ(y_of(pages[3], "foot 4"), 800);
    EXPECT_EQ(pages[1].first_row, 3);
    EXPECT_EQ(pages[1].last_row, 4);
    EXPECT_EQ(pages[3].first_row, 7);
    // Each page top is told the row of the block that opens the page.
    std::vector<std::pair<int, long>> want{{1, 1}, {2, 3}, {3, 5}, {4, 7}};
    EXPECT_EQ(s.tops, want);
}

TEST(paginator, splits_splittable_and_over_tall_blocks_where_no_item_straddles) {
    struct tcase {
        const char* name;
        bool splittable;
        int items;          // items of 100 each, stacked
        int before;         // height already used on page 1
        int want_pages;
        int first_on_page2; // index of the first item on page 2
    };
    // In the first case 300 of the 600 are free, so items 0 to 2 stay and item 3 opens page 2. In
    // the second the 500 do not fit in the free 300 but do fit on an empty page, so the block
    // moves whole. In the third, 900 is more than any page holds, so six items stay and item 6
    // goes on, though the block is not marked splittable.
    const tcase cases[] = {
        {"splittable list starts on the current page", true, 8, 300, 2, 3},
        {"plain block that fits an empty page moves whole", false, 5, 300, 2, 0},
        {"plain block taller than a page is split", false, 9, 0, 2, 6},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        small_pages s;
        if (c.before) s.pag.add(rows_block(1, c.before, "before"));
        block b;
        b.row = 2;
        b.splittable = c.splittable;
        for (int i = 0; i < c.items; ++i) b.items.push_back(label("i" + std::to_string(i), i * 100, 100));
        b.height = c.items * 100;
        s.pag.add(std::move(b));
        s.pag.finish();
        const auto& pages = s.pag.pages();
        ASSERT_EQ(int(pages.size()), c.want_pages);
        EXPECT_EQ(y_of(pages[1], "i" + std::to_string(c.first_on_page2)), 200);
        for (const page& p : pages) {
            for (const primitive& it : p.items) {
                // Passes over the page tops, the footers and the "before" block; just the items of
                // the split block start with i.
                if (it.text[0] != 'i') continue;
                EXPECT_LE(it.bottom(), 800) << it.text << " on page " << p.number;
            }
        }
    }
}

TEST(paginator, an_item_straddling_the_cut_goes_to_the_next_page_whole) {
    small_pages s;
    block b;
    b.row = 1;
    b.splittable = true;
    b.items.push_back(label("a", 0, 300));
    b.items.push_back(label("frame", 300, 400));  // crosses 600
    b.items.push_back(label("c", 710, 100));
    b.height = 810;
    // The cut would fall at 600, inside the frame that runs from 300 to 700, so it moves up to
    // 300. What remains is 510 high and fits on page 2, where c keeps its distance to the frame:
    // 710 - 300 = 410.
    s.pag.add(std::move(b));
    s.pag.finish();
    const auto& pages = s.pag.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(y_of(pages[0], "a"), 200);
    EXPECT_EQ(y_of(pages[1], "frame"), 200);  // cut at its top (300)
    EXPECT_EQ(y_of(pages[1], "c"), 200 + 410);
}

// A row whose description is longer than a page: it starts where its first line fits, its text
// breaks between lines, and the row counts only on the page it starts on.
TEST(paginator, a_row_taller_than_a_page_breaks_between_its_lines_and_counts_where_it_starts) {
    struct tcase {
        const char* name;
        int before;                 // height of the row above it on page 1 (600 a page)
        size_t pages;
        int starts_on;              // page index where row 2 starts
        std::vector<long> first_rows;
    };
    // First case: 350 are free, so 7 lines of 50 stay, 12 fill page 2 and the last one stands on
    // page 3 above r3. Page 2 starts no row, hence its first row 0. Second case: the free 20
    // cannot take a line of 50, so row 2 starts on page 2 with 12 lines and leaves 8 for page 3.
    const tcase cases[] = {
        {"its first line fits under the row above", 250, 3, 0, {1, 0, 3}},
        {"no room for its first line: the next page", 580, 3, 1, {1, 2, 3}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        small_pages s;
        s.pag.add(rows_block(1, c.before, "r1"));
        block tall = rows_block(2, 0, "Rb 2");
        tall.items[0].height = 50;
        primitive desc = label("opis", 0, 0);
        for (int i = 0; i < 20; ++i) desc.lines.push_back("red " + std::to_string(i));
        desc.line_height = 50;
        // Must equal the number of lines times line_height, because a text is cut between lines by
        // these figures.
        desc.height = 20 * 50;
        desc.x = 200;
        tall.items.push_back(desc);
        tall.height = 1000;
        s.pag.add(std::move(tall));
        s.pag.add(rows_block(3, 100, "r3"));
        s.pag.finish();
        const auto& pages = s.pag.pages();
        ASSERT_EQ(pages.size(), c.pages);
        std::vector<long> firsts;
        for (const page& p : pages) firsts.push_back(p.first_row);
        EXPECT_EQ(firsts, c.first_rows) << "the rest of row 2 does not count again";
        EXPECT_NE(pages[size_t(c.starts_on)].find_text("Rb 2"), nullptr);
        std::vector<std::string> lines;
        for (const page& p : pages)
            for (const primitive& it : p.items)
                if (!it.lines.empty()) {
                    EXPECT_LE(it.bottom(), 800) << "page " << p.number;
                    // Lines are gathered in page order, so a lost or repeated line at a break
                    // changes the count of 20.
                    for (const std::string& l : it.lines) lines.push_back(l);
                }
        ASSERT_EQ(lines.size(), 20u) << "every line once";
        EXPECT_EQ(lines.front(), "red 0");
        EXPECT_EQ(lines.back(), "red 19");
    }
}

TEST(paginator, page_breaks_segments_and_an_empty_flow) {
    {
        small_pages s;
        s.pag.break_page();  // nothing on the page yet: no empty page
        s.pag.add(rows_block(1, 100, "a"));
        // Starting a segment moves to a new page by itself when the current one already holds
        // something, so b lands on page 2 without a break_page().
        s.pag.segment_start();
        s.pag.add(rows_block(2, 100, "b"));
        s.pag.break_page();
        s.pag.add(rows_block(3, 100, "c"));
        s.pag.finish();
        ASSERT_EQ(s.pag.pages().size(), 3u);
        // One flag for each page: the first page counts as the start of a segment, and page 3 is
        // false because c continues the segment of b after a plain break.
        EXPECT_EQ(s.pag.segment_starts(), (std::vector<bool>{true, true, false}));
    }
    {
        small_pages s;
        // A flow without blocks still gives one page with its top and its footer in the usual
        // places.
        s.pag.finish();
        ASSERT_EQ(s.pag.pages().size(), 1u);
        EXPECT_EQ(y_of(s.pag.pages()[0], "top 1"), 100);
        EXPECT_EQ(y_of(s.pag.pages()[0], "foot 1"), 800);
    }
}

TEST(paginator, continuous_is_one_page_with_the_footer_after_the_flow) {
    small_pages s(true);
    for (long r = 1; r <= 7; ++r) s.pag.add(rows_block(r, 250, "r" + std::to_string(r)));
    s.pag.finish();
    ASSERT_EQ(s.pag.pages().size(), 1u);
    const page& p = s.pag.pages()[0];
    EXPECT_EQ(y_of(p, "r7"), 200 + 6 * 250);
    EXPECT_EQ(y_of(p, "foot 1"), 200 + 7 * 250);
    // The height of 1000 from the geometry does not apply here; the page grows to 200 + 1750 + 100
    // for the footer + 100 for the bottom margin = 2150.
    EXPECT_EQ(p.height, 200 + 7 * 250 + 100 + 100);
}

TEST(paginator, deferred_blocks_are_noted_where_they_land) {
    small_pages s;
    s.pag.add(rows_block(1, 500, "a"));
    block d = rows_block(2, 200, "late");
    // The number is handed back unchanged in the placement, so the block can be recognised once
    // its position is known.
    d.deferred = 7;
    s.pag.add(std::move(d));
    s.pag.finish();
    ASSERT_EQ(s.pag.placements().size(), 1u);
    EXPECT_EQ(s.pag.placements()[0].deferred, 7);
    // The first block leaves 100 free and this one needs 200, so it goes to the second page.
    // page_index counts from 0, unlike the page number, which counts from 1.
    EXPECT_EQ(s.pag.placements()[0].page_index, 1);
    EXPECT_EQ(s.pag.placements()[0].y, 200);
    EXPECT_EQ(s.pag.pages()[1].find_text("late"), nullptr);  // the engine paints it later
}

}  // namespace
