#!/usr/bin/env bash
# CI: the README's commands in any order keep their own configurations. run.sh's build once left
# a cached "tests off" that test.sh then reused, and ctest found nothing and passed.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
fail() { echo "check_loop: $*" >&2; exit 1; }
cached() { cmake -N -L -B "$1" 2>/dev/null | sed -n "s/^$2:BOOL=//p"; }
[ "$RUN_BUILD" != "$TEST_BUILD" ] || fail "run.sh and test.sh share $RUN_BUILD"
TMP=$(mktemp -d /tmp/otkup-loop.XXXXXX)
trap 'rm -rf "$TMP"' EXIT
# Even one folder configured by run.sh first, then by test.sh, comes out with the tests.
# shellcheck disable=SC2086
configure_in "$TMP/b" $RUN_OPTIONS
[ "$(cached "$TMP/b" OTKUP_BUILD_TESTS)" = OFF ] || fail "run.sh builds the tests"
(cd "$TMP/b" && ! ctest --no-tests=error >/dev/null 2>&1) || fail "ctest passes with no tests"
# shellcheck disable=SC2086
configure_in "$TMP/b" $TEST_OPTIONS
[ "$(cached "$TMP/b" OTKUP_BUILD_TESTS)" = ON ] || fail "test.sh after run.sh has no tests"
[ "$(cached "$TMP/b" OTKUP_SANITIZE)" = OFF ] || fail "test.sh's first pass is sanitized"
want=OFF; [ -n "${CI:-}" ] && want=ON
[ "$(cached "$TMP/b" OTKUP_BUILD_BENCH)" = "$want" ] || fail "bench/ built: expected $want"
# shellcheck disable=SC2086
configure_in "$TMP/b" $RUN_OPTIONS
[ "$(cached "$TMP/b" OTKUP_BUILD_BENCH)" = OFF ] || fail "run.sh after test.sh builds bench/"
echo "check_loop: run.sh, test.sh and CI keep their own configurations"
