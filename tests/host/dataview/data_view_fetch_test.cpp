// A list read in pieces holds exactly what the whole retrieve gives, however the rest arrives.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/ancestors/startup.h"
#include "support/qt_db_test.h"

using namespace otkup::host;
using otkup::testing::admin_exec;

namespace {

constexpr int k_rows = 3000;  // several pieces after the first

column_def col(std::string name, col_type t, int width_or_scale = 0) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    if (t == col_type::text) c.width = width_or_scale;
    if (t == col_type::number) c.scale = width_or_scale;
    return c;
}

// Sorted by a text in the database's collation (Č Ć after C, Đ after D, lower before upper,
// nulls last), then by the key; numbers too big for 64 bits, char padding and nulls in between.
std::shared_ptr<data_view_def> list_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "d_fetch_probe";
    d->select = "SELECT id, naziv, oznaka, kol, velik, datum, aktivan FROM fetch_probe "
                "WHERE id >= :od ORDER BY naziv, id";
    d->arguments = {{"od", col_type::number}};
    d->columns = {col("id", col_type::integer), col("naziv", col_type::text, 30), col("oznaka", col_type::text, 4),
                  col("kol", col_type::number, 3), col("velik", col_type::number, 2), col("datum", col_type::date),
                  col("aktivan", col_type::boolean)};
    return d;
}

class data_view_fetch_test : public otkup::testing::qt_db_test {
protected:
    void SetUp() override {
        qt_db_test::SetUp();
        auto& t = sqlca();
        // the cursor, asking for its first rows fast, reads the index; the whole select sorts
        otkup::testing::test_tables(db_name(),
            "CREATE TABLE IF NOT EXISTS fetch_probe (id integer PRIMARY KEY, naziv varchar(30), oznaka char(4), "
            "kol numeric(12,3), velik numeric(40,2), datum date, aktivan boolean);"
            " CREATE INDEX IF NOT EXISTS fetch_probe_naziv_idx ON fetch_probe (naziv, id); TRUNCATE fetch_probe");
        t.exec("INSERT INTO fetch_probe SELECT i,"
               " CASE WHEN i % 97 = 0 THEN NULL"
               "  ELSE (ARRAY['Čačak','cacak','Cacak','Ćuprija','Đurđevo','Dž','Dubrava','Šabac','Sabac','Žabalj',"
               "   'zlato','Z','Ljig','Lazar','Njegoš','Nova',' razmak','10','9','é'])[1 + i % 20] || ' ' || (i % 7) END,"
               " CASE WHEN i % 5 = 0 THEN NULL ELSE 'O' || (i % 3) END,"
               " CASE WHEN i % 11 = 0 THEN NULL ELSE (i * 1.125 - 900) END,"
               " CASE WHEN i % 13 = 0 THEN 123456789012345678901234.56 + i ELSE i END,"
               " DATE '2024-01-01' + (i % 400),"
               " CASE WHEN i % 3 = 0 THEN NULL ELSE i % 2 = 0 END"
               " FROM generate_series(1, $1) i",
               {value(int64_t(k_rows))});
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext;
        t.exec("ANALYZE fetch_probe");
        ASSERT_EQ(t.f_commit(), 0);
    }

    static void run_events_until_done(data_view& dv) {
        for (int i = 0; i < 10000 && dv.fetching(); ++i) QCoreApplication::processEvents();
    }

    // Every cell of every row equal, row by row.
    static void expect_same(const data_view& whole, const data_view& pieces) {
        ASSERT_EQ(pieces.rows_arrived(), whole.rows_arrived());
        for (long r = 1; r <= whole.rows_arrived(); ++r)
            for (int c = 0; c < int(whole.def().columns.size()); ++c)
                ASSERT_EQ(pieces.get_item(r, c), whole.get_item(r, c)) << "row " << r << " column " << c;
    }

    int open_cursors() { return int(sqlca().select_value("SELECT count(*) FROM pg_cursors WHERE is_scrollable = false AND statement LIKE 'DECLARE%'").whole()); }
};

struct recorder : data_view_observer {
    long inserted = 0;
    bool contiguous = true;
    long expect_first = 0;
    int resets = 0;
    const data_view* dv = nullptr;
    void dv_reset() override {
        ++resets;
        expect_first = dv->rows_arrived() + 1;
    }
    void dv_rows_inserted(long f, long n) override {
        if (f != expect_first) contiguous = false;
        expect_first = f + n;
        inserted += n;
    }
};

}  // namespace

TEST_F(data_view_fetch_test, rows_read_in_pieces_are_those_of_the_whole_retrieve_however_the_rest_arrives) {
    data_view whole(list_def());
    ASSERT_EQ(whole.retrieve({value(1)}), k_rows) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);

    struct finishing {
        const char* how;
        std::function<void(data_view&)> act;
    };
    const finishing cases[] = {
        {"the event loop", [](data_view& dv) { run_events_until_done(dv); }},
        {"row_count", [](data_view& dv) { EXPECT_EQ(dv.row_count(), k_rows); }},
        {"find", [](data_view& dv) { EXPECT_EQ(dv.find([](const row_ctx& c) { return c.integer("id") == 97; }) > 0, true); }},
        {"sum", [](data_view& dv) { EXPECT_NE(dv.sum("kol"), decimal()); }},
        {"describe", [](data_view& dv) { EXPECT_NE(dv.describe("Evaluate('Max(id)', 0)"), "!"); }},
        {"a row beyond those that arrived", [](data_view& dv) { EXPECT_FALSE(dv.get_item(k_rows, 0).is_null()); }},
        {"another statement", [](data_view&) { EXPECT_EQ(sqlca().select_value("SELECT 1"), value(1)); }},
        {"a commit", [](data_view&) { EXPECT_EQ(sqlca().f_commit(), 0); }},
        {"a rollback", [](data_view&) { EXPECT_EQ(sqlca().rollback(), 0); }},
        {"end_read_only", [](data_view&) { EXPECT_TRUE(sqlca().end_read_only()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        data_view dv(list_def());
        recorder rec;
        rec.dv = &dv;
        dv.add_observer(&rec);
        long first = dv.retrieve_in_pieces({value(1)});
        ASSERT_GT(first, 0) << sqlca().sqlerrtext;
        EXPECT_LT(first, k_rows);
        EXPECT_TRUE(dv.fetching());
        EXPECT_EQ(dv.current_row(), 1);
        c.act(dv);
        EXPECT_FALSE(dv.fetching());
        EXPECT_FALSE(sqlca().fetching());
        expect_same(whole, dv);
        EXPECT_EQ(rec.resets, 1);
        EXPECT_TRUE(rec.contiguous);
        EXPECT_EQ(first + rec.inserted, k_rows);
        dv.remove_observer(&rec);
        sqlca().f_commit();
    }

    // a sort takes every row, not only those that arrived
    data_view pieces(list_def());
    ASSERT_GT(pieces.retrieve_in_pieces({value(1)}), 0);
    pieces.sort({{"kol", false}, {"id", true}});
    EXPECT_FALSE(pieces.fetching());
    whole.sort({{"kol", false}, {"id", true}});
    expect_same(whole, pieces);
    EXPECT_TRUE(reported.empty()) << reported.front();
}

TEST_F(data_view_fetch_test, a_client_sort_and_a_short_list_are_read_at_once) {
    // sorted on the client: read whole, then sorted as retrieve does
    auto sorted = list_def();
    sorted->sort = {{"id", false}};
    data_view whole(sorted), pieces(sorted);
    ASSERT_EQ(whole.retrieve({value(1)}), k_rows);
    EXPECT_EQ(pieces.retrieve_in_pieces({value(1)}), k_rows);
    EXPECT_FALSE(pieces.fetching());
    expect_same(whole, pieces);

    // all in the first piece: one round trip, nothing left to drain
    data_view small(list_def());
    auto trips = sqlca().counters.round_trips;
    EXPECT_EQ(small.retrieve_in_pieces({value(k_rows - 9)}), 10);
    EXPECT_EQ(sqlca().counters.round_trips - trips, 1);
    EXPECT_FALSE(small.fetching());
    EXPECT_FALSE(sqlca().fetching());

    // an empty list and a refused select
    data_view none(list_def());
    EXPECT_EQ(none.retrieve_in_pieces({value(k_rows + 1)}), 0);
    EXPECT_EQ(none.current_row(), 0);
    auto bad = list_def();
    bad->select = "SELECT id, naziv FROM fetch_probe WHERE id >= :od ORDER BY no_such_column";
    data_view refused(bad);
    EXPECT_EQ(refused.retrieve_in_pieces({value(1)}), -1);
    EXPECT_EQ(sqlca().sqlcode, sql_error);
    EXPECT_FALSE(sqlca().fetching());
    EXPECT_EQ(sqlca().select_value("SELECT 2"), value(2));  // the transaction goes on
}

TEST_F(data_view_fetch_test, a_list_closed_while_its_rows_arrive_leaves_nothing_behind) {
    auto dv = std::make_unique<data_view>(list_def());
    ASSERT_GT(dv->retrieve_in_pieces({value(1)}), 0);
    QCoreApplication::processEvents();  // a piece or two
    ASSERT_TRUE(dv->fetching());
    sqlca().set_error("P0002", "pročitano");  // what a handler was about to read stays
    dv.reset();
    EXPECT_EQ(sqlca().sqlcode, sql_error);
    EXPECT_EQ(sqlca().sqlerrtext, "pročitano");
    sqlca().clear_error();
    EXPECT_FALSE(sqlca().fetching());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // the piece it had asked for is gone
    EXPECT_EQ(open_cursors(), 0);
    EXPECT_EQ(sqlca().f_commit(), 0);

    // a new retrieve of the same view drops the pieces of the one before
    data_view again(list_def());
    ASSERT_GT(again.retrieve_in_pieces({value(1)}), 0);
    ASSERT_TRUE(again.fetching());
    EXPECT_EQ(again.retrieve({value(k_rows - 4)}), 5);
    EXPECT_FALSE(again.fetching());
    run_events_until_done(again);
    EXPECT_EQ(again.rows_arrived(), 5);
    EXPECT_TRUE(reported.empty());
}

TEST_F(data_view_fetch_test, a_connection_lost_while_rows_arrive_is_told_once_and_the_list_keeps_them) {
    data_view dv(list_def());
    const long first = dv.retrieve_in_pieces({value(1)});
    ASSERT_GT(first, 0);
    admin_exec(db_name(), "SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(sqlca().handle())) + ")");
    run_events_until_done(dv);
    EXPECT_FALSE(dv.fetching());
    EXPECT_EQ(dv.rows_arrived(), first);
    EXPECT_EQ(dv.row_count(), first);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("Veza sa bazom podataka je prekinuta"), std::string::npos) << reported[0];
    EXPECT_NE(reported[0].find("Lista nije učitana do kraja"), std::string::npos) << reported[0];
    sqlca().of_check();  // told already
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(dv.get_item(first, 0).is_null(), false);
    // the next statement reconnects
    EXPECT_EQ(sqlca().select_value("SELECT 3"), value(3));
}

TEST_F(data_view_fetch_test, the_wait_for_the_user_does_not_end_the_transaction_under_a_list_still_arriving) {
    end_reads_between_actions();
    data_view dv(list_def());
    struct counter : data_view_observer {
        int pieces = 0;
        void dv_rows_inserted(long, long) override { ++pieces; }
    } pieces;
    dv.add_observer(&pieces);
    ASSERT_GT(dv.retrieve_in_pieces({value(1)}), 0);
    // the loop may wait between any two pieces; the rest must still come a piece a turn
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dv.fetching()) loop.quit();
    });
    poll.start();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    poll.stop();
    EXPECT_EQ(dv.rows_arrived(), k_rows);
    EXPECT_GT(pieces.pieces, 1);
    EXPECT_TRUE(reported.empty()) << reported.front();
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(sqlca().in_transaction()) << "with every row in, the read ends";
    dv.remove_observer(&pieces);
}
