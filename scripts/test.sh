#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against a throwaway PostgreSQL cluster.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build
TMP=$(mktemp -d /tmp/otkup-test.XXXXXX)
chmod 700 "$TMP"
if [ "$(id -u)" = 0 ]; then chown postgres "$TMP"; fi
cleanup() { pg_stop "$TMP/data"; rm -rf "$TMP"; }
trap cleanup EXIT
PG_FSYNC=off pg_start "$TMP/data" "$TMP"
create_db "$TMP" otkup_template
export OTKUP_TEST_HOST=$TMP OTKUP_TEST_USER=$(pg_user) OTKUP_TEST_TEMPLATE=otkup_template
export OTKUP_TEST_DATA=$TMP/data OTKUP_PGBIN=$PGBIN
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j"${OTKUP_JOBS:-$(nproc)}" "$@"
