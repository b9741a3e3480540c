// Retrieve of 100 000 rows of 12 columns into a data view against the same select into a raw
// libpq result (time and bytes held), and update() of 1 000 changed rows.
#include <libpq-fe.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "host/dataview/data_view.h"

using namespace otkup::host;

namespace {
// Compares data_view with plain libpq on one table, dv_bench. Both ways of connecting pass through
// generate(), so the table is filled before a benchmark selects from it. The data view benchmarks
// share one static transaction, while the raw ones open and close a connection of their own.
// Retrieval reports time and heap growth; the update pair sends 1 000 changes by key and reports
// round trips. The row count must stay equal to the upper bound of generate_series in the SQL, or
// the table is rebuilt at every connection.
constexpr int k_rows = 100000;
constexpr const char* k_select =
    "SELECT id, sifra, naziv, opis, kolicina, bruto, tara, cena, iznos, vrednost, datum, komada FROM dv_bench "
    "ORDER BY id";

// Keeps a table that already has the right number of rows. If it does not exist the count query
// fails, ok stays false and the table is made. Only the count is compared, so after changing the
// columns or formulas the old table has to be dropped by hand.
void generate(PGconn* c) {
    PGresult* r = PQexec(c, "SELECT count(*) FROM dv_bench");
    bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(r, 0, 0)) == k_rows;
    PQclear(r);
    if (ok) return;
    // Values follow from the row number, so every rebuild gives the same data. Row 7 gets a NULL
    // opis (7 % 7 = 0), kolicina 7.875, bruto 9.625 and cena 7.99.
    const char* sql =
        "DROP TABLE IF EXISTS dv_bench;"
        "CREATE TABLE dv_bench (id bigint PRIMARY KEY, sifra char(6), naziv varchar(35), opis text, "
        " kolicina numeric(15,3), bruto numeric(15,3), tara numeric(15,2), cena numeric(15,2), "
        " iznos numeric(15,2), vrednost numeric(15,2), datum date, komada integer);"
        "INSERT INTO dv_bench SELECT g, lpad((g % 9999)::text, 6, '0'), 'Naziv artikla ' || g, "
        " CASE WHEN g % 7 = 0 THEN NULL ELSE 'Opis ' || md5(g::text) END, "
        " (g % 1000) * 1.125, (g % 1000) * 1.375, (g % 50) * 0.25, (g % 300) + 0.99, (g % 12345) * 3.33, "
        " (g % 777) * 10.01, date '2024-01-01' + (g % 366), g % 500 "
        " FROM generate_series(1, 100000) g;"
        "ANALYZE dv_bench;";
    // PQexec runs the whole string as one implicit transaction and returns the last result, or the
    // error that stopped it, so one status check covers all the statements.
    r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        std::abort();
    }
    PQclear(r);
}

PGconn* raw_connect() {
    PGconn* c = PQconnectdb(otkup::bench::conninfo().c_str());
    if (PQstatus(c) != CONNECTION_OK) std::abort();
    generate(c);
    return c;
}

transaction& connected() {
    static transaction t;
    if (!t.connected()) {
        // A short-lived raw connection generates the table first; the transaction is connected
        // only after that and then stays open for later benchmarks.
        PQfinish(raw_connect());
        if (!t.connect(otkup::bench::conninfo())) std::abort();
    }
    return t;
}

// n is the width of a text column or the scale of a number column; for other types it is ignored.
column_def col(const char* name, col_type t, int n = 0) {
    column_def c;
    c.name = name;
    c.type = t;
    if (t == col_type::text) c.width = n;
    if (t == col_type::number) c.scale = n;
    c.updatable = true;
    return c;
}

std::shared_ptr<data_view_def> bench_def(std::string select) {
    auto d = std::make_shared<data_view_def>();
    d->name = "d_dv_bench";
    d->select = std::move(select);
    d->update_table = "dv_bench";
    auto id = col("id", col_type::integer);
    id.key = true;
    d->columns = {id,
                  col("sifra", col_type::text, 6),
                  col("naziv", col_type::text, 35),
                  col("opis", col_type::text),
                  col("kolicina", col_type::number, 3),
                  col("bruto", col_type::number, 3),
                  col("tara", col_type::number, 2),
                  col("cena", col_type::number, 2),
                  col("iznos", col_type::number, 2),
                  col("vrednost", col_type::number, 2),
                  col("datum", col_type::date),
                  col("komada", col_type::integer)};
    return d;
}

size_t heap_in_use() { return mallinfo2().uordblks; }

void raw_retrieve(benchmark::State& st) {
    PGconn* c = raw_connect();
    size_t bytes = 0;
    for (auto _ : st) {
        size_t before = heap_in_use();
        PGresult* r = PQexec(c, k_select);
        if (PQntuples(r) != k_rows) std::abort();
        // Read while the result is still held, so the difference is what the rows occupy.
        bytes = heap_in_use() - before;
        benchmark::DoNotOptimize(PQgetvalue(r, k_rows - 1, 0));
        PQclear(r);
    }
    st.counters["bytes"] = double(bytes);
    st.counters["rows"] = k_rows;
    PQfinish(c);
}

void dv_retrieve(benchmark::State& st) {
    auto& t = connected();
    auto def = bench_def(k_select);
    size_t bytes = 0;
    for (auto _ : st) {
        size_t before = heap_in_use();
        auto dv = std::make_unique<data_view>(def);
        dv->set_transaction(t);
        if (dv->retrieve() != k_rows) std::abort();
        bytes = heap_in_use() - before;
        benchmark::DoNotOptimize(dv->current_row());
        // Freeing the view and ending its transaction are kept out of the time. The heap was
        // already read above, with the rows still in memory.
        st.PauseTiming();
        dv.reset();
        t.rollback();
        st.ResumeTiming();
    }
    st.counters["bytes"] = double(bytes);
    st.counters["rows"] = k_rows;
}

// 1 000 single-row updates by key, one statement each, in one transaction.
void raw_update_1000(benchmark::State& st) {
    PGconn* c = raw_connect();
    int64_t k = 0;
    for (auto _ : st) {
        PQclear(PQexec(c, "BEGIN"));
        for (int i = 1; i <= 1000; ++i) {
            // The counter is raised before the remainder is taken: id 1 gets 1.5, id 999 gets
            // 999.5 and id 1000 gets 0.5.
            std::string id = std::to_string(i), v = std::to_string(++k % 1000) + ".5";
            const char* p[] = {v.c_str(), id.c_str()};
            PQclear(PQexecParams(c, "UPDATE dv_bench SET cena = $1 WHERE id = $2", 2, nullptr, p, nullptr, nullptr, 0));
        }
        PQclear(PQexec(c, "COMMIT"));
    }
    // BEGIN, 1 000 updates and COMMIT.
    st.counters["round_trips_per_op"] = 1002;
    PQfinish(c);
}

void dv_update_1000(benchmark::State& st) {
    auto& t = connected();
    auto def = bench_def("SELECT * FROM dv_bench WHERE id <= 1000 ORDER BY id");
    data_view dv(def);
    dv.set_transaction(t);
    static int64_t round = 0;  // across runs too: each update changes every row
    int64_t trips = 0, statements = 0;
    for (auto _ : st) {
        if (dv.retrieve() != 1000) std::abort();
        // a value each row does not have yet
        const char* tail = ++round % 2 ? ".5" : ".25";
        // The fraction alternates between rounds: row 7 becomes 7.5 in an odd round and 7.25 in an
        // even one, so update() finds all 1 000 rows changed.
        for (long r = 1; r <= 1000; ++r) dv.set_item(r, "cena", value(decimal::of(std::to_string(r) + tail)));
        auto rt = t.counters.round_trips, sn = t.counters.statements;
        // Clock and counters enclose update() alone. The retrieve, the set_item calls and the
        // commit stay outside, and the measured time reaches the library through SetIterationTime,
        // which needs UseManualTime at the registration.
        auto start = std::chrono::steady_clock::now();
        if (dv.update() != 1) std::abort();
        st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        trips += t.counters.round_trips - rt;
        statements += t.counters.statements - sn;
        if (t.f_commit() != 0) std::abort();
    }
    st.counters["round_trips_per_op"] = double(trips) / double(st.iterations());
    st.counters["statements_per_op"] = double(statements) / double(st.iterations());
}
}  // namespace

BENCHMARK(raw_retrieve)->Unit(benchmark::kMillisecond);
BENCHMARK(dv_retrieve)->Unit(benchmark::kMillisecond);
BENCHMARK(raw_update_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(dv_update_1000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_MAIN();
