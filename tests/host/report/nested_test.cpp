// Nested data views retrieved from the database with arguments from the parent's row or the
// parent's own arguments, laid out inside the parent's band.
#include <gtest/gtest.h>

#include "report_support.h"
#include "support/test_db.h"

namespace otkup::testing::report {
namespace {

// Lays out parent data views that hold other data views inside a band and compares the resulting
// texts, positions and page breaks with hand-computed ones. The fixture registers two child views
// once for the whole run and empties both tables before each test. A test then commits its own
// rows, builds a parent whose nested item names a child, retrieves the parent and calls lay_out.
// The item's expressions supply the child's arguments, from the parent's row, the parent's own
// arguments or a constant. Expected coordinates start at the page margins, 110 from the left and
// 96 from the top.
class report_nested : public db_test {
protected:
    static void SetUpTestSuite() {
        db_test::SetUpTestSuite();
        // gtest sets the suite up again under --gtest_repeat; the flag outlives that, so the
        // children are registered once per process.
        static bool registered = false;
        if (registered) return;
        registered = true;
        register_children();
    }

    void SetUp() override {
        db_test::SetUp();
        auto& t = sqlca();
        test_tables(db_name(), "CREATE TABLE IF NOT EXISTS rep_komitent (komitent text, naziv text);"
                               " CREATE TABLE IF NOT EXISTS rep_promet (komitent text, roba text, kolicina numeric(12,2))");
        // The tests commit their rows, so these outlive a test and would turn up in the counts and
        // texts of the next one.
        t.exec("DELETE FROM rep_komitent");
        t.exec("DELETE FROM rep_promet");
        ASSERT_EQ(t.f_commit(), 0);
    }

    // A parent refers to these views by name only, so they must be registered before the first
    // lay_out of a parent that names them.
    static void register_children() {
        // The movements of one partner: heading, one line per goods, total.
        auto child = make_def("report_turnover_view", {col("roba"), col("kolicina", col_type::number, 2)},
                              {make_band(band_kind::header, 60, {text("t_roba", "Roba", 0, 0)}),
                               make_band(band_kind::detail, 60, {column("roba", 0, 0, 300), column("kolicina", 400, 0, 400, 50, "#,##0.00")}),
                               make_band(band_kind::summary, 60,
                                         {computed("c_total", [](const row_ctx& x) { return value(x.sum("kolicina")); }, 400, 0, "#,##0.00")})});
        // The :kom placeholder takes its value from the argument of the same name declared below.
        // ORDER BY fixes the order of the lines, which the tests compare one by one.
        child->select = "SELECT roba, kolicina FROM rep_promet WHERE komitent = :kom ORDER BY roba";
        child->arguments = {{"kom", col_type::text}};
        register_data_view(child);
        // A heading with no arguments, as the company heading is nested in many prints.
        auto heading = make_def("report_company_view", {col("naziv")}, {make_band(band_kind::detail, 60, {column("naziv", 0, 0, 1000)})});
        heading->select = "SELECT 'Otkup d.o.o. ' || :god::text AS naziv";
        heading->arguments = {{"god", col_type::text}};
        register_data_view(heading);
    }

    // The amount goes in as a decimal made from text, so 10.5 or 1.25 reaches the numeric column
    // without a detour through binary floating point. Nothing is committed here; the caller
    // commits after its last row.
    static void add(const std::string& kom, const std::string& roba, const char* kol) {
        sqlca().exec("INSERT INTO rep_promet VALUES ($1, $2, $3::numeric)", {kom, roba, decimal::of(kol)});
    }
};

// Builds an item that stands for a whole child view. Position and size are in units of the
// parent's band, and h is only the designed height: the laid-out child may need more or less, and
// what stands below it moves by the difference. The expressions in args follow the order of the
// child's declared arguments.
item nested(std::string name, std::string dv, int x, int y, int w, int h, std::vector<expression> args) {
    item i;
    i.kind = item_kind::nested;
    i.name = std::move(name);
    i.nested = std::move(dv);
    i.nested_args = std::move(args);
    i.x = x;
    i.y = y;
    i.width = w;
    i.height = h;
    return i;
}

TEST_F(report_nested, list_takes_its_argument_from_the_parent_row_and_grows_the_band) {
    auto& t = sqlca();
    // K2 gets no movements on purpose, to show what a child with no rows prints between two that
    // have some.
    t.exec("INSERT INTO rep_komitent VALUES ('K1', 'Petar'), ('K2', 'Jovan'), ('K3', 'Marko')");
    add("K1", "jabuka", "10.5");
    add("K1", "kruska", "2");
    add("K1", "sljiva", "1.25");
    add("K3", "visnja", "7");
    ASSERT_EQ(t.f_commit(), 0);

    // The child is designed from 60 to 160 and the closing text starts at 160, right below it, so
    // a change in the child's height shows directly in where that text lands.
    auto parent = make_def("report_partners_view", {col("komitent"), col("naziv")},
                           {make_band(band_kind::detail, 200,
                                      {column("komitent", 0, 0, 300), column("naziv", 400, 0),
                                       nested("dw_promet", "report_turnover_view", 200, 60, 1500, 100,
                                              {[](const row_ctx& x) { return x.get("komitent"); }}),
                                       text("t_kraj", "kraj", 0, 160)})});
    parent->select = "SELECT komitent, naziv FROM rep_komitent ORDER BY komitent";
    data_view dv(parent);
    ASSERT_EQ(dv.retrieve(), 3);
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 1u);
    auto got = pages[0].texts();
    // The child's texts stand between the parent's own, in place of the nested item. K1's total is
    // 10.50 + 2.00 + 1.25 = 13.75, and a child with no rows still prints its heading and a total
    // of 0,00.
    std::vector<std::string> expect{"K1",     "Petar", "Roba", "jabuka", "10,50", "kruska", "2,00",  "sljiva",
                                    "1,25",   "13,75", "kraj", "K2",     "Jovan", "Roba",   "0,00",  "kraj",
                                    "K3",     "Marko", "Roba", "visnja", "7,00",  "7,00",   "kraj"};
    EXPECT_EQ(got, expect);

    // K1's list is 5 lines of 60 (300) where the design had 100: the band grew by 200.
    auto kraj = texts_of(pages, "t_kraj");
    auto kom = texts_of(pages, "komitent");
    ASSERT_EQ(kraj.size(), 3u);
    // Designed 160 apart; the growth of 200 is added to the closing text and, below, to the start
    // of the next row's band: 200 + 200 = 400.
    EXPECT_EQ(kraj[0].y - kom[0].y, 160 + 200);
    EXPECT_EQ(kom[1].y - kom[0].y, 200 + 200);
    // K2's list has no rows: heading and total (120), 20 more than designed.
    EXPECT_EQ(kom[2].y - kom[1].y, 200 + 20);
    auto roba = texts_of(pages, "roba");
    // Three lines for K1, none for K2 and one for K3.
    ASSERT_EQ(roba.size(), 4u);
    EXPECT_EQ(roba[0].x, 110 + 200);  // inside the parent's item
    // 60 down to the nested item, then 60 more for the child's heading band.
    EXPECT_EQ(roba[0].y, kom[0].y + 60 + 60);
    EXPECT_TRUE(reported.empty());
}

TEST_F(report_nested, a_list_that_cannot_be_retrieved_leaves_its_place_empty) {
    // The registration lasts for the process, so a repeated run must not register the name again.
    static bool once = false;
    if (!once) {
        once = true;
        auto broken = make_def("broken_report_view", {col("roba")}, {make_band(band_kind::detail, 60, {column("roba", 0, 0)})});
        broken->select = "SELECT roba FROM rep_no_such_table";
        register_data_view(broken);
    }
    auto& t = sqlca();
    t.exec("INSERT INTO rep_komitent VALUES ('K1', 'Petar')");
    ASSERT_EQ(t.f_commit(), 0);
    // Each name fails at a different point: the first is registered but its select names a table
    // that does not exist, the second was never registered.
    for (const char* name : {"broken_report_view", "unregistered_report_view", ""}) {
        SCOPED_TRACE(name);
        auto parent = make_def("broken_parent_report_view", {col("komitent")},
                               {make_band(band_kind::detail, 200,
                                          {nested("dw_x", name, 0, 0, 1000, 100, {}), text("t_after", "posle", 0, 120)})});
        parent->select = "SELECT komitent FROM rep_komitent";
        data_view dv(parent);
        // The parent's own retrieve succeeds in every pass; the trouble starts when the nested
        // item is laid out.
        ASSERT_EQ(dv.retrieve(), 1);
        auto pages = lay_out(dv);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].texts(), (std::vector<std::string>{"posle"}));
        // Designed at 120 below a child 100 high; with the child shrunk to nothing the text moves
        // up by 100, to 20 below the top margin of 96.
        EXPECT_EQ(texts_of(pages, "t_after")[0].y, 96 + 20);  // the empty list takes no room
    }
    // The failed select did not spoil the transaction.
    EXPECT_EQ(t.select_value("SELECT count(*) FROM rep_komitent").whole(), 1);
}

TEST_F(report_nested, page_header_list_with_the_parents_arguments_is_retrieved_once) {
    auto& t = sqlca();
    // Three-digit suffixes, K100 to K189, sort as text in the order they were inserted.
    for (int i = 0; i < 90; ++i) t.exec("INSERT INTO rep_komitent VALUES ($1, 'x')", {"K" + std::to_string(100 + i)});
    ASSERT_EQ(t.f_commit(), 0);
    // The expression reads the argument the parent was retrieved with, not a column, so its value
    // is the same on all three pages.
    item heading = nested("dw_firma", "report_company_view", 0, 0, 1200, 60, {[](const row_ctx& x) { return argument(x, "godina"); }});
    // Shown only while the first row of the page says so, as the pallet block is.
    item hidden = nested("dw_hidden", "report_turnover_view", 1500, 0, 1200, 60, {[](const row_ctx&) { return value("K1"); }});
    // Every row has 'x' as naziv, so this condition is false on each page and the item stays
    // hidden throughout.
    hidden.visible = [](const row_ctx& x) { return x.text("naziv") != "x"; };
    auto parent = make_def("report_heading_view", {col("komitent"), col("naziv")},
                           {make_band(band_kind::page_header, 200, {heading, hidden}),
                            make_band(band_kind::detail, 100, {column("komitent", 0, 0)})});
    parent->select = "SELECT komitent, naziv FROM rep_komitent WHERE :godina::text IS NOT NULL ORDER BY komitent";
    parent->arguments = {{"godina", col_type::text}};
    data_view dv(parent);
    ASSERT_EQ(dv.retrieve({value("2024")}), 90);
    // Taken after the parent's retrieve, so the difference counts only the statements that the
    // layout itself sends.
    auto before = t.counters.statements;
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 3u);  // 40 rows a page
    auto naziv = texts_of(pages, "naziv");
    // The parent places no naziv column in its bands, so these texts come from the nested heading,
    // one per page.
    ASSERT_EQ(naziv.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(naziv[i].text, "Otkup d.o.o. 2024");
        EXPECT_EQ(naziv[i].page, int(i) + 1);
        EXPECT_EQ(naziv[i].y, 96);
    }
    EXPECT_TRUE(texts_of(pages, "roba").empty());
    // One statement for three pages: the heading's rows are reused while its argument stays the
    // same, and the hidden list is not retrieved at all, since that would add a statement of its
    // own.
    EXPECT_EQ(t.counters.statements - before, 1);
}

TEST_F(report_nested, long_sections_break_across_pages_and_stack) {
    auto& t = sqlca();
    t.exec("INSERT INTO rep_komitent VALUES ('K1', 'Petar')");
    // The suffixes run from 1000 to 1099, all four digits, so ORDER BY roba keeps the order of
    // insertion and an index into the found texts is a row number.
    for (int i = 0; i < 100; ++i) add("K1", "r" + std::to_string(1000 + i), "1");
    add("K2", "zadnji", "3");
    ASSERT_EQ(t.f_commit(), 0);

    // Gives an expression that ignores the row. The captured pointer stays valid because it is
    // passed string literals.
    auto partner_arg = [](const char* k) { return [k](const row_ctx&) { return value(k); }; };
    auto parent = make_def(
        "report_summary_view", {col("komitent")},
        {make_band(band_kind::page_header, 300, {text("t_head", "Zbirni otkupni list - PDV priznanica", 0, 0, 2000)}),
         make_band(band_kind::detail, 300,
                   {nested("dw_1", "report_turnover_view", 0, 0, 1500, 100, {partner_arg("K1")}),
                    nested("dw_2", "report_turnover_view", 0, 150, 1500, 100, {partner_arg("K2")})}),
         make_band(band_kind::footer, 100,
                   {computed("strana", [](const row_ctx& x) {
                       // The page count is known only once the last page is laid out, so this also
                       // checks that page 1 gets the final number.
                       return value("Strana " + std::to_string(x.page()) + " od " + std::to_string(x.page_count()));
                   }, 2000, 0)})});
    parent->select = "SELECT komitent FROM rep_komitent";
    parent->layout->printpage = [](int page, int, layout& l) {
        // With no height left the header takes no room on later pages, so the list goes on right
        // at the top margin.
        if (page > 1) l.find(band_kind::page_header)->height = 0;
    };
    data_view dv(parent);
    ASSERT_EQ(dv.retrieve(), 1);
    auto pages = lay_out(dv);
    // 102 + 3 lines of 60 under a header of 300, with 100 kept for the footer.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(texts_of(pages, "t_head").size(), 1u);
    auto roba = texts_of(pages, "roba");
    // 100 movements of K1 and the single one of K2.
    ASSERT_EQ(roba.size(), 101u);
    // Lines of 60 whose texts (50 high) end above the footer: the heading and 64 rows.
    const int first_page_lines = (4490 - 96 - 96 - 300 - 100 - 50) / 60 + 1;
    // 3848 / 60 = 64, plus the line that starts at 0, makes 65 lines: the heading and 64 rows.
    // Index 63 is therefore the last row on page 1 and index 64 the first on page 2.
    EXPECT_EQ(roba[size_t(first_page_lines - 2)].page, 1);
    EXPECT_EQ(roba[size_t(first_page_lines - 1)].page, 2);
    EXPECT_EQ(roba[size_t(first_page_lines - 1)].y, 96);  // page 2 has no header
    for (auto& r : roba) EXPECT_LE(r.y + 50, 4490 - 96 - 100) << r.text;
    // The second section stands under the first one's total, wherever that ended.
    auto totals = texts_of(pages, "c_total");
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].text, "100,00");
    EXPECT_EQ(totals[1].text, "3,00");
    auto last = texts_of(pages, "roba").back();
    EXPECT_EQ(last.text, "zadnji");
    // Both stand on page 2, so their heights on the page can be compared directly.
    EXPECT_GT(last.y, totals[0].y);
    EXPECT_EQ(last.page, 2);
    auto strana = texts_of(pages, "strana");
    ASSERT_EQ(strana.size(), 2u);
    EXPECT_EQ(strana[0].text, "Strana 1 od 2");
    EXPECT_EQ(strana[1].text, "Strana 2 od 2");
}

}  // namespace
}  // namespace otkup::testing::report
