// 1 000 singleton selects and 1 000 inserts through sqlca against the same through raw libpq as a
// careful hand-written program does it: prepared statements, in one transaction.
#include <libpq-fe.h>

#include "bench_util.h"
#include "host/db/transaction.h"

using namespace otkup::host;

namespace {
// Statements per benchmark iteration, so a reported time covers the whole batch: 30 ms means about
// 30 microseconds per statement, with the transaction's end shared among them.
constexpr int n = 1000;

// The CREATE TABLE runs outside an explicit BEGIN, so it commits by itself and a later ROLLBACK
// leaves the table in place. The caller owns the connection and must end it with PQfinish.
PGconn* raw_connect() {
    PGconn* c = PQconnectdb(otkup::bench::conninfo().c_str());
    if (PQstatus(c) != CONNECTION_OK) std::abort();
    PQclear(PQexec(c, "CREATE TABLE IF NOT EXISTS bench_probe (id int, txt text, amount numeric(15,2))"));
    return c;
}

// One static transaction serves both sqlca benchmarks, so its round-trip counter keeps growing
// from one to the next; callers take a starting value and report the difference.
transaction& connected() {
    static transaction t;
    if (!t.connected() && !t.connect(otkup::bench::conninfo())) std::abort();
    return t;
}

void prepare(PGconn* c, const char* name, const char* sql, int params) {
    PGresult* r = PQprepare(c, name, sql, params, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
    PQclear(r);
}

void raw_selects(benchmark::State& st) {
    PGconn* c = raw_connect();
    prepare(c, "sel", "SELECT $1::int + 1, 'tekst'::text, 12.50::numeric", 1);
    for (auto _ : st) {
        PQclear(PQexec(c, "BEGIN"));
        for (int i = 0; i < n; ++i) {
            std::string p = std::to_string(i);
            // The array only points into p's buffer, so p must live until PQexecPrepared returns.
            const char* v[] = {p.c_str()};
            PGresult* r = PQexecPrepared(c, "sel", 1, v, nullptr, nullptr, 0);
            // The value belongs to r and must be used before PQclear.
            benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
        PQclear(PQexec(c, "COMMIT"));
    }
    // One trip for each select plus BEGIN and COMMIT, 1002 in all; the prepare happens before the
    // timed loop and is left out.
    st.counters["round_trips_per_op"] = n + 2;
    PQfinish(c);
}

void sqlca_selects(benchmark::State& st) {
    auto& t = connected();
    auto before = t.counters.round_trips;
    for (auto _ : st) {
        for (int i = 0; i < n; ++i) {
            std::vector<value> out;
            t.select_into("SELECT $1::int + 1, 'tekst'::text, 12.50::numeric", {i}, out);
            benchmark::DoNotOptimize(out);
        }
        t.f_commit();
    }
    // An average per batch, not per select: 5010 trips over 5 iterations would give 1002.
    st.counters["round_trips_per_op"] =
        double(t.counters.round_trips - before) / double(st.iterations());
}

void raw_inserts(benchmark::State& st) {
    PGconn* c = raw_connect();
    prepare(c, "ins", "INSERT INTO bench_probe VALUES ($1, $2, $3)", 3);
    for (auto _ : st) {
        PQclear(PQexec(c, "BEGIN"));
        for (int i = 0; i < n; ++i) {
            std::string a = std::to_string(i), b = "red " + a;
            const char* v[] = {a.c_str(), b.c_str(), "123.45"};
            PQclear(PQexecPrepared(c, "ins", 3, v, nullptr, nullptr, 0));
        }
        // Rolling back discards the batch, so each iteration inserts into a table of the same
        // size.
        PQclear(PQexec(c, "ROLLBACK"));
    }
    PQfinish(c);
}

void sqlca_inserts(benchmark::State& st) {
    auto& t = connected();
    t.exec("CREATE TABLE IF NOT EXISTS bench_probe (id int, txt text, amount numeric(15,2))");
    // Commits the table before timing starts; otherwise the first rollback below could undo its
    // creation and the next batch would have nowhere to insert.
    t.f_commit();
    auto amount = decimal::of("123.45");
    auto before = t.counters.round_trips;
    for (auto _ : st) {
        for (int i = 0; i < n; ++i) t.exec("INSERT INTO bench_probe VALUES ($1, $2, $3)", {i, "red " + std::to_string(i), amount});
        t.rollback();
    }
    st.counters["round_trips_per_op"] =
        double(t.counters.round_trips - before) / double(st.iterations());
}
}  // namespace

BENCHMARK(raw_selects)->Unit(benchmark::kMillisecond);
BENCHMARK(sqlca_selects)->Unit(benchmark::kMillisecond);
BENCHMARK(raw_inserts)->Unit(benchmark::kMillisecond);
BENCHMARK(sqlca_inserts)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
