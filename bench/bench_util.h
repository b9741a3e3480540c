#pragma once
// Benchmarks run against the database named by OTKUP_BENCH_CONNINFO (scripts/bench.sh sets it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace otkup::bench {
inline std::string conninfo() {
    const char* c = std::getenv("OTKUP_BENCH_CONNINFO");
    return c ? c : "";
}
}  // namespace otkup::bench
