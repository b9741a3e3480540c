// A list read in pieces holds exactly what the whole retrieve gives, however the rest arrives,
// and what the clerk does on the transaction meanwhile never waits for the rest.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/ancestors/startup.h"
#include "support/data_view_describe.h"
#include "support/qt_db_test.h"
#include "support/workstation.h"

using namespace otkup::host;
using otkup::testing::admin_exec;
using otkup::testing::describe;

namespace {

// several pieces after the first (a piece is about half a megabyte of text), more than are
// asked or read ahead of the loop
constexpr int k_rows = 50000;

// The last argument means the width for a text and the number of places for a number; for other
// types it is ignored.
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
    d->name = "fetch_probe_view";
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

    // Pieces come from another thread: the loop waits for them, as the program's does.
    static void run_events_until_done(data_view& dv) {
        QElapsedTimer waited;
        waited.start();
        while (dv.fetching() && waited.elapsed() < 20000) {
            QTimer::singleShot(5, [] {});
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    // Every cell of every row equal, row by row.
    static void expect_same(const data_view& whole, const data_view& pieces) {
        // Compares rows_arrived() and not row_count(), because row_count() would itself fetch the
        // rest and hide that rows were missing. Rows count from 1, columns from 0.
        ASSERT_EQ(pieces.rows_arrived(), whole.rows_arrived());
        for (long r = 1; r <= whole.rows_arrived(); ++r)
            for (int c = 0; c < int(whole.def().columns.size()); ++c)
                ASSERT_EQ(pieces.get_item(r, c), whole.get_item(r, c)) << "row " << r << " column " << c;
    }

    static int open_cursors(transaction& t) {
        return int(t.select_value("SELECT count(*) FROM pg_cursors WHERE is_scrollable = false AND statement LIKE 'DECLARE%'").whole());
    }
    int open_cursors() { return open_cursors(sqlca()); }
    static transaction& lists() { return *sqlca().list_connection(); }
    // What the server says the list connection is doing, once it has settled ("idle" when no
    // read of a list is open there).
    std::string list_session_state(const std::string& want) {
        const std::string pid = std::to_string(PQbackendPID(lists().handle()));
        std::string state;
        for (int i = 0; i < 200; ++i) {
            state = admin_exec(db_name(), "SELECT state FROM pg_stat_activity WHERE pid = " + pid);
            if (state == want) break;
            QTimer::singleShot(10, [] {});
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        return state;
    }
    // A row written on the transaction and not committed: a whole retrieve would show it.
    static void write_pending() {
        sqlca().exec("UPDATE fetch_probe SET oznaka = 'NE' WHERE id = 2");
        ASSERT_EQ(sqlca().sqlcode, 0) << sqlca().sqlerrtext;
    }
};

// Checks that the announced rows follow each other without a gap or an overlap. dv must be set
// before the observer is added, since dv_reset() reads through it.
struct recorder : data_view_observer {
    long inserted = 0;
    bool contiguous = true;
    long expect_first = 0;
    int resets = 0;
    const data_view* dv = nullptr;
    void dv_reset() override {
        ++resets;
        // The first piece has to be in place when the reset is announced. If 200 rows are there,
        // the next announcement must start at 201, and one of 300 rows moves the expected start to
        // 501.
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
        {"describe", [](data_view& dv) { EXPECT_NE(describe(dv, "Evaluate('Max(id)', 0)"), "!"); }},
        {"a row beyond those that arrived", [](data_view& dv) { EXPECT_FALSE(dv.get_item(k_rows, 0).is_null()); }},
        {"row_count, pieces on their way",
         [](data_view& dv) {
             // the reader has asked for more pieces than one by now: they are read, in order
             std::this_thread::sleep_for(std::chrono::milliseconds(15));
             EXPECT_EQ(dv.row_count(), k_rows);
         }},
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

    // all in the first piece: one round trip, and the end of the list connection's read sent
    // after it (nobody waits for it); nothing left to drain. Between two actions the loop leaves
    // no transaction open.
    ASSERT_EQ(sqlca().f_commit(), 0);
    data_view small(list_def());
    auto trips = sqlca().counters.round_trips;
    EXPECT_EQ(small.retrieve_in_pieces({value(k_rows - 9)}), 10);
    EXPECT_EQ(sqlca().counters.round_trips - trips, 2);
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
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "read on the transaction, a write pending" : "read on the list connection");
        if (pending) write_pending();
        auto dv = std::make_unique<data_view>(list_def());
        ASSERT_GT(dv->retrieve_in_pieces({value(1)}), 0);
        QCoreApplication::processEvents();  // a piece or two
        ASSERT_TRUE(dv->fetching());
        EXPECT_EQ(sqlca().fetching(), pending);
        sqlca().set_error("P0002", "pročitano");  // what a handler was about to read stays
        dv.reset();
        EXPECT_EQ(sqlca().sqlcode, sql_error);
        EXPECT_EQ(sqlca().sqlerrtext, "pročitano");
        sqlca().clear_error();
        EXPECT_FALSE(sqlca().fetching());
        EXPECT_FALSE(lists().fetching());
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // the piece it had asked for is gone
        // the list connection's read ends with its last cursor
        if (!pending) EXPECT_EQ(list_session_state("idle"), "idle");
        EXPECT_EQ(open_cursors(), 0);
        EXPECT_EQ(open_cursors(lists()), 0);
        lists().rollback();
        sqlca().rollback();
    }

    // of two lists on the list connection, the one closed goes and the other reads on
    data_view whole(list_def());
    ASSERT_EQ(whole.retrieve({value(1)}), k_rows);
    ASSERT_EQ(sqlca().f_commit(), 0);
    auto first = std::make_unique<data_view>(list_def());
    data_view second(list_def());
    ASSERT_GT(first->retrieve_in_pieces({value(1)}), 0);
    ASSERT_GT(second.retrieve_in_pieces({value(1)}), 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->fetching());
    first.reset();
    run_events_until_done(second);
    expect_same(whole, second);
    EXPECT_EQ(list_session_state("idle"), "idle");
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

TEST_F(data_view_fetch_test, an_error_in_a_later_piece_keeps_the_rows_before_it_and_the_next_list_reads_on) {
    // a row well past the first pieces fails as the server reaches it
    const std::string bad = admin_exec(db_name(), "SELECT id FROM fetch_probe ORDER BY naziv, id OFFSET 30000 LIMIT 1");
    auto failing = list_def();
    failing->select = "SELECT id, naziv, oznaka, kol / CASE WHEN id = :bad THEN 0 ELSE 1 END AS kol, velik, datum, aktivan"
                      " FROM fetch_probe WHERE id >= :od ORDER BY naziv, id";
    failing->arguments.push_back({"bad", col_type::integer});
    data_view dv(failing);
    const long first = dv.retrieve_in_pieces({value(1), value(int64_t(std::stoll(bad)))});
    ASSERT_GT(first, 0) << sqlca().sqlerrtext;
    run_events_until_done(dv);
    EXPECT_FALSE(dv.fetching());
    EXPECT_GE(dv.rows_arrived(), first);
    EXPECT_LE(dv.rows_arrived(), 30000);
    EXPECT_EQ(dv.row_count(), dv.rows_arrived());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("Lista nije učitana do kraja"), std::string::npos) << reported[0];
    // the list connection's failed read is over: the next list reads to its end there
    data_view again(list_def());
    ASSERT_GT(again.retrieve_in_pieces({value(1)}), 0) << sqlca().sqlerrtext;
    EXPECT_FALSE(sqlca().fetching());
    run_events_until_done(again);
    EXPECT_EQ(again.rows_arrived(), k_rows);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(list_session_state("idle"), "idle");
    EXPECT_EQ(sqlca().select_value("SELECT 3"), value(3));
}

TEST_F(data_view_fetch_test, a_connection_lost_while_rows_arrive_is_told_once_and_the_list_keeps_them) {
    struct lost {
        const char* which;
        bool pending;  // a write pending on the transaction: the list reads there
        std::function<transaction&()> session;
        // the loop is busy meanwhile: the list has read ahead all it keeps in hand, and nothing
        // is on its way when the connection goes
        int busy_ms;
    };
    const lost cases[] = {
        {"the list connection", false, [] () -> transaction& { return lists(); }, 0},
        {"the list connection, with nothing on its way", false, [] () -> transaction& { return lists(); }, 300},
        {"the transaction, with a write pending", true, [] () -> transaction& { return sqlca(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        reported.clear();
        if (c.pending) write_pending();
        data_view dv(list_def());
        const long first = dv.retrieve_in_pieces({value(1)});
        ASSERT_GT(first, 0);
        ASSERT_TRUE(dv.fetching());
        std::this_thread::sleep_for(std::chrono::milliseconds(c.busy_ms));
        admin_exec(db_name(), "SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(c.session().handle())) + ")");
        run_events_until_done(dv);
        EXPECT_FALSE(dv.fetching());
        // a piece the server had sent before it went is kept too
        EXPECT_GE(dv.rows_arrived(), first);
        EXPECT_LT(dv.rows_arrived(), k_rows);
        EXPECT_EQ(dv.row_count(), dv.rows_arrived());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find("Veza sa bazom podataka je prekinuta"), std::string::npos) << reported[0];
        EXPECT_NE(reported[0].find("Lista nije učitana do kraja"), std::string::npos) << reported[0];
        sqlca().of_check();  // told already
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_EQ(dv.get_item(dv.rows_arrived(), 0).is_null(), false);
        // the next statement reconnects; the transaction's own work was never the list's
        EXPECT_EQ(sqlca().select_value("SELECT 3"), value(3));
        // and the next list reads to its end
        data_view again(list_def());
        ASSERT_GT(again.retrieve_in_pieces({value(1)}), 0) << sqlca().sqlerrtext;
        run_events_until_done(again);
        EXPECT_EQ(again.rows_arrived(), k_rows);
        EXPECT_EQ(reported.size(), 1u);
        sqlca().rollback();
    }
    // a lost list connection costs the transaction nothing it had pending
    reported.clear();
    sqlca().exec("INSERT INTO fetch_probe (id, naziv) VALUES ($1, 'Nova')", {value(int64_t(k_rows + 1))});
    ASSERT_EQ(sqlca().f_commit(), 0);
    data_view dv(list_def());
    ASSERT_GT(dv.retrieve_in_pieces({value(1)}), 0);
    sqlca().exec("UPDATE fetch_probe SET naziv = 'Posle' WHERE id = $1", {value(int64_t(k_rows + 1))});
    admin_exec(db_name(), "SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(lists().handle())) + ")");
    run_events_until_done(dv);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(admin_exec(db_name(), "SELECT naziv FROM fetch_probe WHERE id = " + std::to_string(k_rows + 1)), "Posle");
}

TEST_F(data_view_fetch_test, what_the_clerk_does_on_the_transaction_while_a_list_arrives_does_not_wait_for_its_rest) {
    data_view whole(list_def());
    ASSERT_EQ(whole.retrieve({value(1)}), k_rows) << sqlca().sqlerrtext;
    ASSERT_EQ(sqlca().f_commit(), 0);

    struct doing {
        const char* what;
        int64_t round_trips;  // those of the action alone: nothing of the first list's rest
        std::function<void()> act;
    };
    const doing cases[] = {
        {"a statement", 1, [] { EXPECT_EQ(sqlca().select_value("SELECT 1"), value(1)); }},
        {"a write and its commit", 2,
         [] {
             sqlca().exec("UPDATE fetch_probe SET oznaka = 'DA' WHERE id = 1");
             EXPECT_EQ(sqlca().f_commit(), 0);
         }},
        {"a commit", 0, [] { EXPECT_EQ(sqlca().f_commit(), 0); }},
        {"a rollback", 0, [] { EXPECT_EQ(sqlca().rollback(), 0); }},
        {"end_read_only", 0, [] { EXPECT_FALSE(sqlca().end_read_only()); }},
        // its opening, its next piece asked ahead, its cursor closed
        {"another list, opened and closed", 3,
         [] {
             data_view other(list_def());
             EXPECT_GT(other.retrieve_in_pieces({value(1)}), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data_view dv(list_def());
        const long first = dv.retrieve_in_pieces({value(1)});
        ASSERT_GT(first, 0) << sqlca().sqlerrtext;
        ASSERT_TRUE(dv.fetching());
        const auto trips = sqlca().counters.round_trips;
        const int list_pid = PQbackendPID(lists().handle());
        c.act();
        // nothing more of the list was read for it
        EXPECT_TRUE(dv.fetching());
        EXPECT_EQ(dv.rows_arrived(), first);
        EXPECT_EQ(sqlca().counters.round_trips - trips, c.round_trips);
        EXPECT_NE(PQbackendPID(sqlca().handle()), list_pid);
        // the rest comes as before: the rows of the whole retrieve at the list's opening
        run_events_until_done(dv);
        EXPECT_FALSE(dv.fetching());
        expect_same(whole, dv);
        sqlca().rollback();
        sqlca().exec("UPDATE fetch_probe SET oznaka = 'O1' WHERE id = 1");
        ASSERT_EQ(sqlca().f_commit(), 0);
    }
    EXPECT_TRUE(reported.empty()) << reported.front();

    // what another workstation commits after the list opened is not in it, as in a retrieve then
    data_view dv(list_def());
    ASSERT_GT(dv.retrieve_in_pieces({value(1)}), 0);
    {
        otkup::testing::workstation other(db_conninfo());
        other.tx().exec("UPDATE fetch_probe SET kol = 1 WHERE id = $1", {value(int64_t(k_rows))});
        ASSERT_EQ(other.tx().f_commit(), 0);
    }
    run_events_until_done(dv);
    expect_same(whole, dv);
    sqlca().exec("UPDATE fetch_probe SET kol = id * 1.125 - 900 WHERE id = $1", {value(int64_t(k_rows))});
    ASSERT_EQ(sqlca().f_commit(), 0);
}

TEST_F(data_view_fetch_test, with_a_write_pending_the_list_reads_on_the_transaction_and_sees_it) {
    write_pending();
    data_view whole(list_def());
    ASSERT_EQ(whole.retrieve({value(1)}), k_rows) << sqlca().sqlerrtext;
    const long two = whole.find_equal(0, value(2));
    ASSERT_GT(two, 0);
    EXPECT_EQ(whole.get_item_string(two, "oznaka").substr(0, 2), "NE");
    sqlca().rollback();

    // then anything else on the transaction first reads the list's rest, as a cursor of its own
    struct finishing {
        const char* how;
        std::function<void()> act;
    };
    const finishing cases[] = {
        {"another statement", [] { EXPECT_EQ(sqlca().select_value("SELECT 1"), value(1)); }},
        {"a commit", [] { EXPECT_EQ(sqlca().f_commit(), 0); }},
        {"a rollback", [] { EXPECT_EQ(sqlca().rollback(), 0); }},
        {"end_read_only", [] { EXPECT_FALSE(sqlca().end_read_only()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        write_pending();
        data_view dv(list_def());
        ASSERT_GT(dv.retrieve_in_pieces({value(1)}), 0) << sqlca().sqlerrtext;
        ASSERT_TRUE(dv.fetching());
        EXPECT_TRUE(sqlca().fetching());
        c.act();
        EXPECT_FALSE(dv.fetching());
        EXPECT_FALSE(sqlca().fetching());
        expect_same(whole, dv);
        sqlca().rollback();
        sqlca().exec("UPDATE fetch_probe SET oznaka = 'O2' WHERE id = 2");
        ASSERT_EQ(sqlca().f_commit(), 0);
    }
    EXPECT_TRUE(reported.empty()) << reported.front();
}

TEST_F(data_view_fetch_test, a_write_through_a_list_read_on_the_list_connection_goes_on_the_transaction) {
    auto d = list_def();
    d->update_table = "public.fetch_probe";
    d->columns[0].key = true;
    data_view dv(d);
    ASSERT_GT(dv.retrieve_in_pieces({value(1)}), 0) << sqlca().sqlerrtext;
    ASSERT_TRUE(dv.fetching());
    EXPECT_FALSE(sqlca().fetching());
    const int64_t id = dv.get_item(1, "id").whole();
    ASSERT_TRUE(dv.delete_row(1));
    EXPECT_FALSE(dv.fetching());  // a delete takes the whole list first
    EXPECT_EQ(dv.row_count(), k_rows - 1);
    ASSERT_EQ(dv.update(), 1) << sqlca().sqlerrtext;
    EXPECT_TRUE(sqlca().in_transaction());
    EXPECT_EQ(admin_exec(db_name(), "SELECT count(*) FROM fetch_probe WHERE id = " + std::to_string(id)), "1");
    ASSERT_EQ(sqlca().f_commit(), 0);
    EXPECT_EQ(admin_exec(db_name(), "SELECT count(*) FROM fetch_probe WHERE id = " + std::to_string(id)), "0");
    EXPECT_TRUE(reported.empty()) << reported.front();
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
    EXPECT_EQ(list_session_state("idle"), "idle");
    dv.remove_observer(&pieces);
}
