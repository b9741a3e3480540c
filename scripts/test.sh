#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against a throwaway PostgreSQL cluster:
# once as built, then again built with AddressSanitizer and UndefinedBehaviorSanitizer
# (OTKUP_SANITIZERS=0 skips that second pass on a developer's machine; CI always runs it).
# Arguments go to ctest: `scripts/test.sh -L purchase` runs the tests of tests/purchase only.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
BUILD=$TEST_BUILD
# shellcheck disable=SC2086
build_in "$BUILD" $TEST_OPTIONS
SANITIZERS=${OTKUP_SANITIZERS:-1}
ASAN_BUILD=${OTKUP_ASAN_BUILD_DIR:-$BUILD-asan}
if [ -n "${CI:-}" ]; then SANITIZERS=1; fi
if [ "$SANITIZERS" != 0 ]; then
  # shellcheck disable=SC2086
  build_in "$ASAN_BUILD" $ASAN_OPTIONS_CMAKE
fi
TMP=$(mktemp -d /tmp/otkup-test.XXXXXX)
chmod 700 "$TMP"
if [ "$(id -u)" = 0 ]; then chown postgres "$TMP"; fi
cleanup() { pg_stop "$TMP/data"; rm -rf "$TMP"; }
trap cleanup EXIT
PG_FSYNC=off pg_start "$TMP/data" "$TMP"
create_db "$TMP" otkup_template
export OTKUP_TEST_HOST=$TMP OTKUP_TEST_USER=$(pg_user) OTKUP_TEST_CLERK=$CLERK OTKUP_TEST_TEMPLATE=otkup_template
export OTKUP_TEST_DATA=$TMP/data OTKUP_PGBIN=$PGBIN
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --no-tests=error --output-on-failure -j"${OTKUP_JOBS:-$(nproc)}" "$@"
if [ "$SANITIZERS" != 0 ]; then
  echo "Again under AddressSanitizer and UndefinedBehaviorSanitizer ($ASAN_BUILD)"
  export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS=suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cd "$ASAN_BUILD"
  ctest --no-tests=error --output-on-failure -j"${OTKUP_JOBS:-$(nproc)}" "$@"
fi
