#!/usr/bin/env bash
# Builds and runs the benchmarks against a throwaway cluster and prints one table: measure,
# goal, value, ratio (value to goal; above 1 misses it).
#
#   scripts/bench.sh               platform benchmarks, the season at full and one tenth, the peak
#   SEASON=tenth scripts/bench.sh  the season at one tenth only (quicker; no full-scale goals)
#   SEASON=off scripts/bench.sh    the platform benchmarks only
#   PEAK_SECONDS=60 WORKSTATIONS=20 scripts/bench.sh
#   LINK_MS=50 scripts/bench.sh    the road again through a proxy adding 50 ms a round trip (0: not)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
BUILD=${OTKUP_BENCH_BUILD_DIR:-$ROOT/build-bench}
SEASON=${SEASON:-full}
build_in "$BUILD" -DCMAKE_BUILD_TYPE=Release -DOTKUP_BUILD_TESTS=OFF -DOTKUP_BUILD_BENCH=ON -DOTKUP_SANITIZE=OFF
TMP=$(mktemp -d /tmp/otkup-bench.XXXXXX)
chmod 700 "$TMP"
if [ "$(id -u)" = 0 ]; then chown postgres "$TMP"; fi
cleanup() { pg_stop "$TMP/data"; rm -rf "$TMP"; }
trap cleanup EXIT
pg_start "$TMP/data" "$TMP"
create_db "$TMP" otkup_bench
export OTKUP_BENCH_CONNINFO="host=$TMP user=$(pg_user) dbname=otkup_bench"
export QT_QPA_PLATFORM=offscreen
TABLE=$TMP/table.tsv
: > "$TABLE"
for b in "$BUILD"/bench/*_bench; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  [ "$name" = season_bench ] && continue
  echo "== $name"
  "$b" --benchmark_format=json --benchmark_out="$TMP/$name.json" --benchmark_out_format=json \
    --benchmark_format=console
  python3 "$ROOT/scripts/bench_ratios.py" "$TMP/$name.json" --table "$TABLE"
done

if [ "$SEASON" != off ]; then
  # the superuser loads the season; the windows work on it as the clerk login
  conn() { echo "host=$TMP user=$(pg_user) dbname=$1"; }
  clerk_conn() { echo "host=$TMP user=$CLERK dbname=$1"; }
  create_db "$TMP" season_tenth
  OTKUP_BENCH_CONNINFO=$(conn season_tenth) "$BUILD/bench/season_gen" --producers 200 --points 2
  export OTKUP_SEASON_TENTH=$(clerk_conn season_tenth)
  if [ "$SEASON" = full ]; then
    create_db "$TMP" season_full
    OTKUP_BENCH_CONNINFO=$(conn season_full) "$BUILD/bench/season_gen" --producers 2000 --points 20
    export OTKUP_SEASON_FULL=$(clerk_conn season_full)
  else
    export OTKUP_SEASON_FULL=$OTKUP_SEASON_TENTH OTKUP_SEASON_TENTH=
  fi
  echo "== season_bench"
  "$BUILD/bench/season_bench" --table "$TABLE" --delay "${LINK_MS:-50}"
  echo "== peak"
  "$BUILD/bench/season_bench" --peak "${WORKSTATIONS:-20}" --seconds "${PEAK_SECONDS:-30}" --table "$TABLE" || true
fi

echo
python3 - "$TABLE" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
w = max([len(r[0]) for r in rows] + [7])
print(f"{'measure':<{w}}  {'goal':<22} {'value':>10} {'ratio':>7}")
for m, g, v, r in rows:
    flag = "  MISSED" if float(r) > 1.0 else ""
    print(f"{m:<{w}}  {g:<22} {float(v):>10.2f} {float(r):>7.2f}{flag}")
PY
