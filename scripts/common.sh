# Shared by run.sh and test.sh: packages, build, and a private PostgreSQL cluster.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Each script has a build folder of its own and passes every option each time, so one script's
# configuration never leaks into another's (a cached "tests off" once made the tests vanish).
RUN_BUILD=${OTKUP_RUN_BUILD_DIR:-$ROOT/build-run}
TEST_BUILD=${OTKUP_BUILD_DIR:-$ROOT/build}
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
ICU_LOCALE=sr-Latn-RS
PACKAGES="build-essential g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
  libpq-dev postgresql-15 postgresql-client-15 libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation fonts-dejavu-core fonts-wine poppler-utils xvfb xdotool"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# configure_in DIR [cmake args]: configures DIR (the compiler launcher, e.g. ccache, comes from
# CMAKE_CXX_COMPILER_LAUNCHER when it is set).
configure_in() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# build_in DIR [cmake args]: configures and builds in DIR.
build_in() {
  configure_in "$@"
  cmake --build "$1" -j"${OTKUP_JOBS:-$(nproc)}"
}

# The options of each script's build, spelled out in full every time.
RUN_OPTIONS="-DOTKUP_BUILD_TESTS=OFF -DOTKUP_BUILD_BENCH=OFF -DOTKUP_SANITIZE=OFF"
# The benchmarks are built by CI (their smoke test) and by bench.sh only.
if [ -n "${CI:-}" ]; then TEST_BENCH=ON; else TEST_BENCH=${OTKUP_TEST_BENCH:-OFF}; fi
TEST_OPTIONS="-DOTKUP_BUILD_TESTS=ON -DOTKUP_BUILD_BENCH=$TEST_BENCH -DOTKUP_SANITIZE=OFF"
ASAN_OPTIONS_CMAKE="-DOTKUP_BUILD_TESTS=ON -DOTKUP_BUILD_BENCH=OFF -DOTKUP_SANITIZE=ON"

# The workstation's login on the private clusters: a member of the clerk group the schema makes.
# The program and the tests' own code connect with it; the superuser only makes the schema and
# loads data.
CLERK=${OTKUP_CLERK:-otkup_radnik}

# The server refuses to run as root: then it runs as postgres.
pg_user() { if [ "$(id -u)" = 0 ]; then echo postgres; else id -un; fi; }
as_pg() {
  if [ "$(id -u)" = 0 ]; then
    su postgres -s /bin/sh -c "$(printf '%q ' "$@")"
  else
    "$@"
  fi
}

# pg_start DATA SOCKETDIR: initialise once, then start listening only on a unix socket.
pg_start() {
  local data=$1 sock=$2
  if [ ! -s "$data/PG_VERSION" ]; then
    mkdir -p "$data"
    if [ "$(id -u)" = 0 ]; then chown postgres "$data" "$sock"; fi
    # names sort in the Serbian alphabet (Č Ć after C, Đ after D, Š after S, Ž after Z)
    as_pg "$PGBIN/initdb" -D "$data" -A peer -U "$(pg_user)" -E UTF8 --locale=C.UTF-8 \
      --locale-provider=icu --icu-locale="$ICU_LOCALE" >/dev/null
  fi
  # the private socket only; written at every start, so a cluster made before keeps up
  if [ "$(id -u)" = 0 ]; then
    # root connects as the postgres role or as the clerk
    echo "local all all trust" > "$data/pg_hba.conf"
    chown postgres "$data/pg_hba.conf"
  else
    # the OS user is the cluster's superuser, and may log in as the clerk
    echo "local all all peer map=otkup" > "$data/pg_hba.conf"
    printf 'otkup %s %s\notkup %s %s\n' "$(id -un)" "$(id -un)" "$(id -un)" "$CLERK" > "$data/pg_ident.conf"
  fi
  as_pg "$PGBIN/pg_ctl" -D "$data" -s -w -l "$data/server.log" \
    -o "-c listen_addresses='' -k $sock -c fsync=${PG_FSYNC:-on}" start
}

pg_stop() { as_pg "$PGBIN/pg_ctl" -D "$1" -s -m fast stop || true; }

# create_db SOCKETDIR NAME: the schema and the demo company.
create_db() {
  local sock=$1 name=$2
  # the collation is the database's own, also on a cluster made before it was the default
  psql -h "$sock" -U "$(pg_user)" -d postgres -X -q -c "CREATE DATABASE $name TEMPLATE template0
    ENCODING 'UTF8' LOCALE 'C.UTF-8' LOCALE_PROVIDER icu ICU_LOCALE '$ICU_LOCALE'" >/dev/null
  psql -h "$sock" -U "$(pg_user)" -d "$name" -X -q -v ON_ERROR_STOP=1 -f "$ROOT/db/schema.sql" >/dev/null
  psql -h "$sock" -U "$(pg_user)" -d "$name" -X -q -v ON_ERROR_STOP=1 -f "$ROOT/db/demo.sql" >/dev/null
  create_clerk "$sock"
}

# create_clerk SOCKETDIR: the clerk login, once per cluster (roles are the cluster's), after a
# schema made the group. No password: only the private socket reaches the cluster.
create_clerk() {
  psql -h "$1" -U "$(pg_user)" -d postgres -X -q -v ON_ERROR_STOP=1 -v login="$CLERK" >/dev/null <<'SQL'
SET client_min_messages = warning;
SELECT format('CREATE ROLE %I LOGIN', :'login') WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login')
\gexec
SELECT format('GRANT otkup_clerk TO %I', :'login')
\gexec
SQL
}
