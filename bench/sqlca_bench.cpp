// 1 000 singleton selects and 1 000 inserts through sqlca against the same through raw libpq.
#include <libpq-fe.h>

#include "bench_util.h"
#include "host/db/transaction.h"

using namespace otkup::host;

namespace {
constexpr int n = 1000;

PGconn* raw_connect() {
    PGconn* c = PQconnectdb(otkup::bench::conninfo().c_str());
    if (PQstatus(c) != CONNECTION_OK) std::abort();
    PQclear(PQexec(c, "CREATE TABLE IF NOT EXISTS bench_probe (id int, txt text, amount numeric(15,2))"));
    return c;
}

transaction& connected() {
    static transaction t;
    if (!t.connected() && !t.connect(otkup::bench::conninfo())) std::abort();
    return t;
}

void raw_selects(benchmark::State& st) {
    PGconn* c = raw_connect();
    for (auto _ : st) {
        for (int i = 0; i < n; ++i) {
            std::string p = std::to_string(i);
            const char* v[] = {p.c_str()};
            PGresult* r = PQexecParams(c, "SELECT $1::int + 1, 'tekst'::text, 12.50::numeric", 1, nullptr, v,
                                       nullptr, nullptr, 0);
            benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
    }
    st.counters["round_trips_per_op"] = n;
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
    st.counters["round_trips_per_op"] =
        double(t.counters.round_trips - before) / double(st.iterations());
}

void raw_inserts(benchmark::State& st) {
    PGconn* c = raw_connect();
    for (auto _ : st) {
        PQclear(PQexec(c, "BEGIN"));
        for (int i = 0; i < n; ++i) {
            std::string a = std::to_string(i), b = "red " + a;
            const char* v[] = {a.c_str(), b.c_str(), "123.45"};
            PQclear(PQexecParams(c, "INSERT INTO bench_probe VALUES ($1, $2, $3)", 3, nullptr, v, nullptr, nullptr, 0));
        }
        PQclear(PQexec(c, "ROLLBACK"));
    }
    PQfinish(c);
}

void sqlca_inserts(benchmark::State& st) {
    auto& t = connected();
    t.exec("CREATE TABLE IF NOT EXISTS bench_probe (id int, txt text, amount numeric(15,2))");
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
