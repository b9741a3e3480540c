/*
 * Drives the transaction object from sqlca() against a live PostgreSQL server and checks what is
 * left on three sides: its own status fields and counters, the messages in reported, and the rows
 * already committed. Committed rows are read through admin_exec, which does not use the connection
 * under test, so pending work does not show there. Statements open a transaction by themselves,
 * and it lasts until f_commit, rollback, end_read_only or a failure that ends it. The expected
 * results therefore depend on the order of calls, above all on whether a transaction was already
 * open when a statement failed.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <set>
#include <thread>

#include "host/db/transaction.h"
#include "host/ancestors/startup.h"
#include "support/test_db.h"

using namespace otkup::host;
using otkup::testing::db_test;

// Gives each test an empty tx_probe whose id is the primary key, so a test can provoke a server
// error at will by inserting the same id twice. The inherited reported list collects the messages
// passed to the reporter.
class transaction_test : public db_test {
protected:
    // The base set-up runs before sqlca() and db_name() are used. The table may still be there
    // with rows from an earlier test, hence both IF NOT EXISTS and the DELETE.
    void SetUp() override {
        db_test::SetUp();
        auto& t = sqlca();
        otkup::testing::test_tables(db_name(), "CREATE TABLE IF NOT EXISTS tx_probe (id int PRIMARY KEY, txt text,"
                                               " amount numeric(15,2), d date); DELETE FROM tx_probe");
        // Ends whatever is open on the tested connection, so the test body starts outside a
        // transaction. A failed ASSERT in SetUp makes gtest skip the body.
        ASSERT_EQ(t.f_commit(), 0);
    }
    // Counts from another session, where PostgreSQL does not show rows of an open transaction. A
    // pending insert on sqlca() therefore adds nothing here until f_commit succeeds.
    int64_t count_committed() {
        return std::stoll(otkup::testing::admin_exec(db_name(), "SELECT count(*) FROM tx_probe"));
    }
};

TEST_F(transaction_test, failed_statement_keeps_earlier_pending_work) {
    auto& t = sqlca();
    t.exec("INSERT INTO tx_probe (id, txt) VALUES ($1, $2)", {1, "prvi"});
    ASSERT_EQ(t.sqlcode, 0);
    // Id 1 is already pending in this same transaction, so the primary key refuses it with 23505,
    // unique_violation. In plain PostgreSQL that error would block the transaction until a
    // rollback; here only the failed statement is undone, and id 2 can still go in below.
    t.exec("INSERT INTO tx_probe (id, txt) VALUES ($1, $2)", {1, "duplikat"});
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_EQ(t.sqlstate, "23505");
    EXPECT_EQ(t.of_check(), -1);
    ASSERT_EQ(reported.size(), 1u);
    t.exec("INSERT INTO tx_probe (id, txt) VALUES ($1, $2)", {2, "drugi"});
    EXPECT_EQ(t.sqlcode, 0);
    // a syntax error, too, is rolled back alone
    t.exec("INSERT INTO tx_probe VALUES (");
    EXPECT_EQ(t.sqlcode, -1);
    // Ids 1 and 2 are still pending at this point, so the other session sees none. After f_commit
    // it sees 2: the duplicate and the syntax error took nothing with them.
    EXPECT_EQ(count_committed(), 0);
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 2);
}

TEST_F(transaction_test, a_wait_cut_short_is_told_in_serbian_and_keeps_the_work_before_it) {
    struct wait_case {
        const char* setting;
        const char* statement;
        const char* told;
    };
    // Each case pairs a 100 ms limit with a statement sure to exceed it. The insert of id 1 waits
    // because a unique index cannot decide while another open transaction holds the same key, and
    // pg_sleep(5) runs into the statement limit.
    const wait_case cases[] = {
        {"SET lock_timeout = '100ms'", "INSERT INTO tx_probe (id) VALUES (1)",
         "Drugi korisnik predugo drži iste podatke. Izmena nije snimljena; pokušajte ponovo."},
        {"SET statement_timeout = '100ms'", "SELECT pg_sleep(5)",
         "Rad sa bazom podataka je trajao predugo i prekinut je. Izmena nije snimljena."},
    };
    // another session holds the row the first case writes
    PGconn* other = PQconnectdb(otkup::testing::admin_conninfo(db_name()).c_str());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    // This transaction must stay open through the loop. If it ended earlier, the insert of id 1
    // would have nothing to wait for and lock_timeout would not strike.
    PQclear(PQexec(other, "BEGIN"));
    PQclear(PQexec(other, "INSERT INTO tx_probe (id) VALUES (1)"));
    auto& t = sqlca();
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Messages from the case before would break the comparison below, which wants exactly one
        // message with exactly this text.
        reported.clear();
        t.exec(c.setting);
        // This row is the work before the failing statement. Together with the SET it also makes
        // sure the transaction is already open, so the timeout undoes one statement and not the
        // whole transaction.
        t.exec("INSERT INTO tx_probe (id) VALUES (2)");
        t.exec(c.statement);
        EXPECT_EQ(t.sqlcode, sql_error);
        t.of_check();
        EXPECT_EQ(reported, std::vector<std::string>{c.told});
        EXPECT_TRUE(t.in_transaction()) << "the work before the statement stays";
        // Both limits are lifted before the count, so that the check itself is not cut off after
        // 100 ms.
        t.exec("RESET lock_timeout");
        t.exec("RESET statement_timeout");
        EXPECT_EQ(t.select_value("SELECT count(*) FROM tx_probe WHERE id = 2").whole(), 1);
        // Removes id 2 again. The next case inserts the same id and would otherwise fail on the
        // primary key before reaching its own statement.
        t.rollback();
    }
    PQclear(PQexec(other, "ROLLBACK"));
    PQfinish(other);
}

TEST_F(transaction_test, commit_with_nothing_pending_and_rollback) {
    auto& t = sqlca();
    EXPECT_FALSE(t.in_transaction());
    // With nothing open a commit still counts as success, with or without an argument, so callers
    // need not ask in_transaction() first.
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(t.f_commit("dummy"), 0);
    t.exec("INSERT INTO tx_probe (id) VALUES ($1)", {5});
    EXPECT_TRUE(t.in_transaction());
    EXPECT_EQ(t.rollback(), 0);
    // The rollback has already ended the transaction, so this commit has nothing to write, and id
    // 5 must not turn up in the committed count.
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 0);
}

// A deferred constraint is checked at COMMIT, not at the INSERT. The two equal ids are therefore
// accepted with sqlcode 0, and the commit is the first place where the error can show.
TEST_F(transaction_test, commit_refused_by_server_is_not_reported_as_committed) {
    auto& t = sqlca();
    otkup::testing::test_tables(
        db_name(), "CREATE TABLE IF NOT EXISTS tx_deferred (id int, CONSTRAINT u UNIQUE (id) DEFERRABLE INITIALLY DEFERRED)");
    ASSERT_EQ(t.f_commit(), 0);
    t.exec("INSERT INTO tx_deferred VALUES (1), (1)");
    ASSERT_EQ(t.sqlcode, 0);
    EXPECT_EQ(t.f_commit(), -1);
    EXPECT_EQ(t.sqlcode, -1);
    // PostgreSQL rolls back when a COMMIT fails, so nothing is left to retry. The SELECT below
    // then shows that the connection itself still works.
    EXPECT_FALSE(t.in_transaction());
    t.exec("SELECT 1");
    EXPECT_EQ(t.sqlcode, 0);
}

TEST_F(transaction_test, parameters_round_trip_unchanged) {
    auto& t = sqlca();
    const std::string texts[] = {
        "O'Brien", "back\\slash", "a;b; DROP TABLE tx_probe; --", "\"quoted\"", "čćđšž ČĆĐŠŽ",
        "", "  spaces  ", "line\nbreak", "$1", "'); DELETE FROM tx_probe; --",
    };
    // Each text gets its own id, from 100 to 109 for the ten texts, which leaves 110 for the null
    // row after the loop.
    int id = 100;
    for (const auto& s : texts) {
        t.exec("INSERT INTO tx_probe (id, txt) VALUES ($1, $2)", {id, s});
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext;
        value v = t.select_value("SELECT txt FROM tx_probe WHERE id = $1", {id});
        // A null would come back as "<null>", which is not in the list, so a text lost on the way
        // cannot pass for one that survived.
        EXPECT_EQ(v.text().value_or("<null>"), s);
        ++id;
    }
    t.exec("INSERT INTO tx_probe (id, txt) VALUES ($1, $2)", {id, value()});
    EXPECT_TRUE(t.select_value("SELECT txt FROM tx_probe WHERE id = $1", {id}).is_null());
    // Ten texts and the null row make 11. The count also shows that the texts spelling DROP and
    // DELETE were stored as data: had one been run as SQL, rows or the table would be gone.
    EXPECT_EQ(t.select_value("SELECT count(*) FROM tx_probe").whole(), int64_t(std::size(texts) + 1));
}

TEST_F(transaction_test, text_the_server_would_cut_or_refuse_is_not_sent) {
    auto& t = sqlca();
    // The explicit length 4 keeps the zero byte inside the string; built from the literal alone it
    // would end after "1". The other two are invalid UTF-8: C3 must be followed by a continuation
    // byte, which 28 is not, and FF does not occur in UTF-8.
    const std::string bad[] = {std::string("1\0 2", 4), "ab\xC3\x28", "\xFF"};
    for (const auto& text : bad) {
        // The counter must not move, so the texts are checked before sending. The valid first
        // statement stays behind too, even though the fault is in the second, at zero-based index
        // 1.
        auto rt = t.counters.round_trips;
        int failed = 0;
        EXPECT_FALSE(t.exec_batch({{"INSERT INTO tx_probe (id, txt) VALUES (1, 'dobar')", {}},
                                   {"INSERT INTO tx_probe (id, txt) VALUES ($1, $2)", {2, text}}},
                                  nullptr, &failed));
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(t.sqlcode, -1);
        EXPECT_EQ(t.sqlstate, "22021");
        EXPECT_EQ(t.counters.round_trips, rt);
    }
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 0);
}

// A null column is still a found row and gives sql_ok, while no matching row gives sql_not_found.
// A caller that looked only at the values could not tell the two apart.
TEST_F(transaction_test, singleton_select_tells_no_row_from_null) {
    auto& t = sqlca();
    t.exec("INSERT INTO tx_probe (id, txt, amount, d) VALUES (1, NULL, 12.50, '2026-12-27'), (2, 'x', NULL, NULL)");
    std::vector<value> out;
    EXPECT_EQ(t.select_into("SELECT txt, amount, d FROM tx_probe WHERE id = $1", {1}, out), sql_ok);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[0].is_null());
    EXPECT_EQ(out[1].number()->to_string(), "12.50");
    EXPECT_EQ(out[2].as_date()->iso(), "2026-12-27");
    EXPECT_EQ(t.select_into("SELECT txt FROM tx_probe WHERE id = $1", {99}, out), sql_not_found);
    // The vector still held three values from the call before, so an empty one shows that
    // select_into clears its output when no row is found.
    EXPECT_TRUE(out.empty());
    // Two rows match here, and a single-row select treats more than one as an error instead of
    // taking the first.
    EXPECT_EQ(t.select_into("SELECT txt FROM tx_probe", {}, out), sql_error);
    // a typed parameter of the wrong kind is an error, not a crash
    t.exec("SELECT txt FROM tx_probe WHERE id = $1", {"nije broj"});
    EXPECT_EQ(t.sqlcode, sql_error);
    t.exec("UPDATE tx_probe SET txt = 'y' WHERE id = 42");
    // A valid UPDATE that touches no row is told apart from success: sqlcode is sql_not_found and
    // sqlnrows is 0.
    EXPECT_EQ(t.sqlcode, sql_not_found);
    EXPECT_EQ(t.sqlnrows, 0);
}

TEST_F(transaction_test, statement_is_one_round_trip) {
    auto& t = sqlca();
    t.exec("SELECT 1");
    // This is a copy, taken after a first statement has opened the transaction, so the cost of
    // opening it stays out of the measured ten statements.
    auto before = t.counters;
    for (int i = 0; i < 10; ++i) t.select_value("SELECT $1::int + 1", {i});
    EXPECT_EQ(t.counters.round_trips - before.round_trips, 10);
    EXPECT_EQ(t.counters.statements - before.statements, 10);
}

TEST_F(transaction_test, batch_is_all_or_nothing) {
    auto& t = sqlca();
    std::vector<statement> ok, bad;
    for (int i = 0; i < 1200; ++i) ok.push_back({"INSERT INTO tx_probe (id) VALUES ($1)", {i}});
    // Id 5000 is new, but 5 is already among the ids 0 to 1199 of the first batch. The failure at
    // index 1 must take 5000 back and leave the 1200 pending rows, so the commit yields 1200 and
    // not 1201.
    bad = {{"INSERT INTO tx_probe (id) VALUES ($1)", {5000}}, {"INSERT INTO tx_probe (id) VALUES ($1)", {5}}};
    int failed = 0;
    EXPECT_TRUE(t.exec_batch(ok));
    EXPECT_FALSE(t.exec_batch(bad, nullptr, &failed));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 1200);
}

// A statement or batch that opens the transaction runs without a savepoint: its failure rolls
// the whole transaction back, leaving nothing open and the connection usable.
TEST_F(transaction_test, failure_of_what_opened_the_transaction_leaves_nothing) {
    auto& t = sqlca();
    std::vector<statement> long_batch;
    // Ids 0 to 699 take indexes 0 to 699, so the repeated id 3 lands at index 700. That is well
    // past the 512 statements above which one more round trip is expected below.
    for (int i = 0; i < 700; ++i) long_batch.push_back({"INSERT INTO tx_probe (id) VALUES ($1)", {i}});
    long_batch.push_back({"INSERT INTO tx_probe (id) VALUES ($1)", {3}});  // past the first sync
    const struct {
        const char* name;
        std::vector<statement> batch;
        int failed;
    } cases[] = {
        {"syntax", {{"SELEC 1", {}}}, 0},
        {"runtime", {{"SELECT 1 / $1::int", {0}}}, 0},
        {"second of two", {{"INSERT INTO tx_probe (id) VALUES (1)", {}}, {"INSERT INTO tx_probe (id) VALUES (1)", {}}}, 1},
        {"long batch", long_batch, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases hold only if the batch itself opens the transaction. With one already open, a
        // failure would keep the earlier work and in_transaction() would stay true.
        ASSERT_FALSE(t.in_transaction());
        auto rt = t.counters.round_trips;
        int failed = -1;
        EXPECT_FALSE(t.exec_batch(c.batch, nullptr, &failed));
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(t.sqlcode, -1);
        EXPECT_FALSE(t.sqlerrtext.empty());
        EXPECT_FALSE(t.in_transaction());
        // The long batch has 701 statements and costs three round trips; the others, with one or
        // two statements, cost two.
        EXPECT_EQ(t.counters.round_trips - rt, c.batch.size() > 512 ? 3 : 2);
        // The zero matters most for the long batch, where 700 valid inserts went before the
        // failing one. This read opens a transaction of its own, which the commit below ends so
        // that the next case starts outside one.
        EXPECT_EQ(t.select_value("SELECT count(*) FROM tx_probe").whole(), 0);
        EXPECT_EQ(t.sqlcode, 0);
        EXPECT_EQ(t.f_commit(), 0);
    }
    // success is unchanged: the work stays pending for its commit
    t.exec("INSERT INTO tx_probe (id) VALUES (1)");
    ASSERT_EQ(t.sqlcode, 0);
    EXPECT_TRUE(t.in_transaction());
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 1);
}

TEST_F(transaction_test, lost_connection_is_reported_once_then_reconnected) {
    auto& t = sqlca();
    t.exec("INSERT INTO tx_probe (id) VALUES (1)");
    int pid = PQbackendPID(t.handle());
    otkup::testing::admin_exec(db_name(), "SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    // Row 1 was pending and died with its backend. The statement must fail, not run quietly on a
    // new connection, or the caller would later commit row 2 believing row 1 was there.
    t.exec("INSERT INTO tx_probe (id) VALUES (2)");
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_EQ(reported.size(), 1u);
    t.of_check();  // already told: not again
    EXPECT_EQ(reported.size(), 1u);
    t.exec("INSERT INTO tx_probe (id) VALUES (3)");
    EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext;
    EXPECT_EQ(t.counters.reconnects, 1);
    EXPECT_EQ(t.f_commit(), 0);
    // Row 3 alone remains: 1 was lost with the old session, and 2 was not sent again after the
    // reconnect.
    EXPECT_EQ(otkup::testing::admin_exec(db_name(), "SELECT string_agg(id::text, ',') FROM tx_probe"), "3");
}

TEST_F(transaction_test, lost_connection_at_commit_is_a_failed_commit) {
    auto& t = sqlca();
    t.exec("INSERT INTO tx_probe (id) VALUES (7)");
    otkup::testing::admin_exec(db_name(), "SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(t.handle())) + ")");
    // The connection is found dead only at the commit. Reconnecting and committing an empty
    // transaction would return 0 although row 7 is lost, so the result must be -1.
    EXPECT_EQ(t.f_commit(), -1);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(count_committed(), 0);
}

TEST_F(transaction_test, f_sledeci_never_repeats_across_connections) {
    constexpr int workers = 6, each = 40;
    std::vector<std::vector<int64_t>> got(workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // Each thread has its own transaction object, because a libpq connection must not be
            // used by two threads at once. The got vector is sized beforehand and each thread
            // appends to its own entry, so no lock is needed.
            transaction tx;
            ASSERT_TRUE(tx.connect(db_conninfo()));
            tx.set_reporter([](const std::string&) {});
            for (int i = 0; i < each; ++i) {
                value v = tx.select_value("SELECT f_sledeci($1, $2) FROM dummy", {"otkupm", "dokument"});
                ASSERT_EQ(tx.sqlcode, 0) << tx.sqlerrtext;
                got[size_t(w)].push_back(v.whole(-1));
                ASSERT_EQ(tx.f_commit(), 0);
            }
        });
    }
    for (auto& th : threads) th.join();
    std::set<int64_t> all;
    for (auto& g : got) all.insert(g.begin(), g.end());
    // The set drops duplicates, so it reaches 6 * 40 = 240 only if no number was handed out twice.
    EXPECT_EQ(all.size(), size_t(workers * each));
}

TEST_F(transaction_test, f_sledeci_catches_up_with_typed_numbers_without_waiting) {
    auto& t = sqlca();
    // numbers typed by hand, one of them in a transaction another workstation leaves open
    otkup::testing::admin_exec(db_name(),
        "INSERT INTO otkupm (dokument, vrsta, godina) VALUES (' 90000 ', '600', 2030), ('A99999', '600', 2030),"
        " ('1234567890', '600', 2030)");
    PGconn* other = PQconnectdb(db_conninfo().c_str());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "BEGIN"));
    PQclear(PQexec(other, "INSERT INTO otkupm (dokument, vrsta, godina) VALUES ('95000', '600', 2031)"));
    // Now the other session holds a row lock on the committed rows it can see and on its own
    // 95000. A numbering function that locked those rows would have to wait for it.
    PQclear(PQexec(other, "SELECT * FROM otkupm FOR UPDATE"));
    // Turns such a wait into an error after five seconds, so the test fails and does not hang.
    t.exec("SET statement_timeout = 5000");
    value n = t.select_value("SELECT f_sledeci('otkupm', 'dokument') FROM dummy");
    EXPECT_EQ(t.sqlcode, sql_ok) << t.sqlerrtext;
    // ' 90000 ' counts despite its spaces. 'A99999' has a letter, '1234567890' has ten digits, and
    // 95000 is not committed, so the next number is 90000 + 1.
    EXPECT_EQ(n.whole(), 90001) << "all-digit numbers of up to nine digits, committed ones, count";
    PQclear(PQexec(other, "ROLLBACK"));
    PQfinish(other);
    t.exec("RESET statement_timeout");
    t.rollback();

    // what is not a numbered column of a table is refused, quotes and all
    for (const char* col : {"nema", "dokument\"; --", ""}) {
        // The errors below are expected, so the reporter is replaced by one that does nothing.
        // Each rollback then ends what the failed call may have left open.
        t.set_reporter([](const std::string&) {});
        t.select_value("SELECT f_sledeci('otkupm', $1) FROM dummy", {col});
        EXPECT_EQ(t.sqlcode, sql_error) << col;
        t.rollback();
    }
    t.select_value("SELECT f_sledeci('amb_kol_po_komitentu', 'saldo') FROM dummy");
    EXPECT_EQ(t.sqlcode, sql_error) << "a view has no numbers";
    t.rollback();
}

TEST_F(transaction_test, read_only_transaction_ends_and_pending_work_stays) {
    auto& t = sqlca();
    // Asks from another session, since the tested one would show as active while running the
    // query. After a finished transaction the state is "idle"; an open one would read "idle in
    // transaction".
    auto backend_state = [&] {
        return otkup::testing::admin_exec(db_name(), "SELECT state FROM pg_stat_activity WHERE pid = " +
                                                         std::to_string(PQbackendPID(t.handle())));
    };
    t.select_value("SELECT count(*) FROM tx_probe");
    ASSERT_TRUE(t.in_transaction());
    EXPECT_TRUE(t.end_read_only());
    EXPECT_FALSE(t.in_transaction());
    EXPECT_EQ(backend_state(), "idle");

    // a write waits for its own commit
    t.exec("INSERT INTO tx_probe (id) VALUES (1)");
    t.select_value("SELECT count(*) FROM tx_probe");
    // The read after the insert does not make the transaction read-only again. Ending it here
    // would settle the insert without the caller's commit.
    EXPECT_FALSE(t.end_read_only());
    EXPECT_TRUE(t.in_transaction());
    auto trips = t.counters.round_trips;
    EXPECT_FALSE(t.end_read_only());
    EXPECT_EQ(t.counters.round_trips, trips) << "nothing sent since: the server is not asked again";
    EXPECT_EQ(count_committed(), 0);
    ASSERT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 1);

    // so does a row lock
    t.exec("SELECT * FROM tx_probe FOR UPDATE");
    // No row was changed, but ending the transaction would release the lock that the caller took
    // on purpose.
    EXPECT_FALSE(t.end_read_only());
    EXPECT_TRUE(t.in_transaction());
    t.rollback();
    EXPECT_FALSE(t.end_read_only()) << "nothing open";

    // between user actions: the event loop waiting ends the read
    if (!QCoreApplication::instance()) {
        // These are static because QCoreApplication keeps references to argc and argv, which must
        // stay valid as long as the application object does.
        static int argc = 1;
        static char name[] = "transaction_test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    end_reads_between_actions();
    t.select_value("SELECT count(*) FROM tx_probe");
    ASSERT_TRUE(t.in_transaction());
    QEventLoop loop;
    // The loop has nothing else to do, so it goes to wait for the 30 ms timer, and that wait is
    // the moment when the read is ended.
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(t.in_transaction());
    t.exec("INSERT INTO tx_probe (id) VALUES (2)");
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(t.in_transaction()) << "pending work keeps its commit point";
    t.rollback();
    EXPECT_EQ(count_committed(), 1);
}

// Reads sent ahead in one round trip answer the statements that ask for them, as long as
// nothing else went to the server in between.
TEST_F(transaction_test, prefetched_reads_answer_in_one_round_trip_and_never_after_other_work) {
    auto& t = sqlca();
    t.exec("INSERT INTO tx_probe (id, txt) VALUES (1, 'jedan')");
    const std::vector<statement> reads = {{"SELECT txt FROM tx_probe WHERE id = $1", {1}},
                                          {"SELECT count(*) FROM tx_probe", {}},
                                          {"SELECT txt FROM tx_probe WHERE id = $1", {2}}};
    auto before = t.counters.round_trips;
    t.prefetch(reads);
    EXPECT_EQ(t.counters.round_trips - before, 1);
    // The count was second in the prefetch but is asked for first, so held answers may be taken in
    // another order. Two of the reads share one text and are told apart by their parameters 1 and
    // 2.
    EXPECT_EQ(t.select_value("SELECT count(*) FROM tx_probe").whole(), 1);
    EXPECT_EQ(t.select_value("SELECT txt FROM tx_probe WHERE id = $1", {1}).str(), "jedan");
    std::vector<value> none;
    EXPECT_EQ(t.select_into("SELECT txt FROM tx_probe WHERE id = $1", {2}, none), sql_not_found) << "no row, as run";
    EXPECT_EQ(t.counters.round_trips - before, 1) << "every answer came with the prefetch";

    // a write in between: what was held is gone, and the read sees the write
    t.prefetch(reads);
    // The held answer for id 2 was "no row". Kept past this insert it would be wrong, so the held
    // answers are dropped.
    t.exec("INSERT INTO tx_probe (id, txt) VALUES (2, 'dva')");
    EXPECT_EQ(t.held_count(), 0u);
    EXPECT_EQ(t.select_value("SELECT txt FROM tx_probe WHERE id = $1", {2}).str(), "dva");
    // other parameters are another statement
    t.prefetch(reads);
    EXPECT_EQ(t.select_value("SELECT txt FROM tx_probe WHERE id = $1", {3}).is_null(), true);
    // Id 3 was not prefetched, so the read went to the server, and the three unused answers were
    // dropped with it.
    EXPECT_EQ(t.held_count(), 0u);
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 2);
}

TEST_F(transaction_test, a_failing_prefetch_holds_nothing_and_keeps_pending_work) {
    auto& t = sqlca();
    t.exec("INSERT INTO tx_probe (id) VALUES (1)");
    // The second read fails on the server inside a transaction that already has row 1 pending.
    // That row must survive, as the commit below shows.
    t.prefetch({{"SELECT 1", {}}, {"SELECT * FROM no_such_table", {}}});
    EXPECT_EQ(t.held_count(), 0u);
    EXPECT_EQ(t.sqlcode, 0) << "the failure is the statement's own, when it runs";
    EXPECT_TRUE(reported.empty());
    t.exec("SELECT * FROM no_such_table");
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 1);

    // a lost connection: the first read answers with it, once reported; then it reconnects
    t.exec("SELECT 1");
    otkup::testing::admin_exec(db_name(), "SELECT pg_terminate_backend(" + std::to_string(PQbackendPID(t.handle())) + ")");
    t.prefetch({{"SELECT 1", {}}, {"SELECT 2", {}}});
    // The prefetch itself meets the dead connection and reports it. The next read then takes over
    // the error without a second message, and SELECT 2 gets through on a new connection.
    EXPECT_EQ(reported.size(), 1u);
    t.exec("SELECT 1");
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_EQ(t.of_check(), -1);
    EXPECT_EQ(reported.size(), 1u) << "told once";
    EXPECT_EQ(t.select_value("SELECT 2").whole(), 2);
}

// A batch with its commit and the reads after it: one round trip; a failure commits nothing.
TEST_F(transaction_test, batch_commits_with_its_reads_after_in_one_round_trip) {
    auto& t = sqlca();
    batch_options with;
    with.commit = true;
    with.then = {{"SELECT count(*) FROM tx_probe", {}}};
    auto before = t.counters.round_trips;
    EXPECT_TRUE(t.exec_batch({{"INSERT INTO tx_probe (id) VALUES ($1)", {1}}, {"INSERT INTO tx_probe (id) VALUES ($1)", {2}}},
                             nullptr, nullptr, with));
    // This check does not touch the tested connection, so it neither adds to its round trips nor
    // drops the held read that is used next.
    EXPECT_EQ(count_committed(), 2);
    EXPECT_FALSE(t.in_transaction()) << "the reads after the commit leave no transaction open";
    EXPECT_EQ(t.select_value("SELECT count(*) FROM tx_probe").whole(), 2);
    EXPECT_EQ(t.counters.round_trips - before, 1);

    // pending work and a batch that fails: nothing of either is committed, the work stays
    t.exec("INSERT INTO tx_probe (id) VALUES (3)");
    int failed = -1;
    EXPECT_FALSE(t.exec_batch({{"INSERT INTO tx_probe (id) VALUES ($1)", {4}}, {"INSERT INTO tx_probe (id) VALUES ($1)", {1}}},
                              nullptr, &failed, with));
    // Id 4 was accepted and id 1 is a duplicate, so the batch is undone and its commit does not
    // happen. Row 3 stays pending, and the later commit brings the total from 2 to 3.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(t.sqlstate, "23505");
    EXPECT_EQ(t.held_count(), 0u);
    EXPECT_EQ(count_committed(), 2);
    EXPECT_TRUE(t.in_transaction());
    EXPECT_EQ(t.f_commit(), 0);
    EXPECT_EQ(count_committed(), 3);

    // a commit the server refuses is a failure, and the reads after it are not held
    otkup::testing::test_tables(db_name(), "CREATE TABLE IF NOT EXISTS tx_deferred2"
                                           " (id int, CONSTRAINT u2 UNIQUE (id) DEFERRABLE INITIALLY DEFERRED)");
    // Both rows pass the INSERT because the constraint is deferred, so it is the commit sent along
    // with the batch that fails. No statement in the batch is at fault, yet exec_batch must return
    // false.
    EXPECT_FALSE(t.exec_batch({{"INSERT INTO tx_deferred2 VALUES (1), (1)", {}}}, nullptr, nullptr, with));
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_EQ(t.held_count(), 0u);
    EXPECT_FALSE(t.in_transaction());
    EXPECT_EQ(otkup::testing::admin_exec(db_name(), "SELECT count(*) FROM tx_deferred2"), "0");
}
