#!/usr/bin/env bash
# Builds and runs the benchmarks against a throwaway cluster; prints each ratio to its goal.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
OTKUP_BUILD_DIR=${OTKUP_BUILD_DIR:-$ROOT/build-bench}
BUILD=$OTKUP_BUILD_DIR
build -DCMAKE_BUILD_TYPE=Release -DOTKUP_BUILD_TESTS=OFF
TMP=$(mktemp -d /tmp/otkup-bench.XXXXXX)
chmod 700 "$TMP"
if [ "$(id -u)" = 0 ]; then chown postgres "$TMP"; fi
cleanup() { pg_stop "$TMP/data"; rm -rf "$TMP"; }
trap cleanup EXIT
pg_start "$TMP/data" "$TMP"
create_db "$TMP" otkup_bench
export OTKUP_BENCH_CONNINFO="host=$TMP user=$(pg_user) dbname=otkup_bench"
export QT_QPA_PLATFORM=offscreen
for b in "$BUILD"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_format=json --benchmark_out="$TMP/$(basename "$b").json" --benchmark_out_format=json \
    --benchmark_format=console
  python3 "$ROOT/scripts/bench_ratios.py" "$TMP/$(basename "$b").json"
done
