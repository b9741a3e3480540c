#!/usr/bin/env bash
# CI: the season generator and benchmark run end to end on a tiny company (seconds, no goals).
# Needs the test cluster of scripts/test.sh (OTKUP_TEST_HOST, OTKUP_TEST_USER, OTKUP_TEST_CLERK, OTKUP_TEST_TEMPLATE).
set -euo pipefail
BIN=$1
DB=season_smoke_$$
psql() { command psql -h "$OTKUP_TEST_HOST" -U "$OTKUP_TEST_USER" -X -q -v ON_ERROR_STOP=1 "$@"; }
psql -d postgres -c "CREATE DATABASE $DB TEMPLATE $OTKUP_TEST_TEMPLATE" >/dev/null
trap 'psql -d postgres -c "DROP DATABASE IF EXISTS $DB" >/dev/null' EXIT
# the superuser loads the season; the windows work on it as the clerk login
LOAD="host=$OTKUP_TEST_HOST user=$OTKUP_TEST_USER dbname=$DB"
CONN="host=$OTKUP_TEST_HOST user=${OTKUP_TEST_CLERK:-otkup_radnik} dbname=$DB"
OTKUP_BENCH_CONNINFO=$LOAD "$BIN/season_gen" --producers 6 --points 2 --days 3 --seed 7
OTKUP_SEASON_FULL=$CONN OTKUP_SEASON_TENTH=$CONN QT_QPA_PLATFORM=offscreen "$BIN/season_bench" > "$BIN/season_smoke.txt"
grep -q "crate cards (season)" "$BIN/season_smoke.txt"
if grep -q "road error\|message:" "$BIN/season_smoke.txt"; then
  grep "road error\|message:" "$BIN/season_smoke.txt"
  exit 1
fi
OTKUP_SEASON_FULL=$CONN QT_QPA_PLATFORM=offscreen "$BIN/season_bench" --peak 2 --seconds 2
