#!/usr/bin/env bash
# Installs what is missing, builds, and opens otkup on a private PostgreSQL cluster holding the
# demo company. Later runs reuse the data.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
# shellcheck disable=SC2086
build_in "$RUN_BUILD" $RUN_OPTIONS
if [ "$(id -u)" = 0 ]; then
  HOME_DATA=${OTKUP_DATA:-/var/lib/otkup}   # root's home is closed to the postgres user
else
  HOME_DATA=${OTKUP_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/otkup}
fi
mkdir -p "$HOME_DATA"
chmod 700 "$HOME_DATA"
if [ "$(id -u)" = 0 ]; then chown postgres "$HOME_DATA"; fi
pg_start "$HOME_DATA/pgdata" "$HOME_DATA"
trap 'pg_stop "$HOME_DATA/pgdata"' EXIT
if ! psql -h "$HOME_DATA" -U "$(pg_user)" -d postgres -X -At \
     -c "SELECT 1 FROM pg_database WHERE datname = 'otkup'" | grep -q 1; then
  create_db "$HOME_DATA" otkup
fi
if [ "$(psql -h "$HOME_DATA" -U "$(pg_user)" -d otkup -X -At \
       -c "SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = 'public.otkupm'::regclass")" != otkup_owner ]; then
  echo "The database in $HOME_DATA was made before the workstations' rights; remove $HOME_DATA/pgdata to make it again." >&2
  exit 1
fi
create_clerk "$HOME_DATA"
"$RUN_BUILD/app/otkup" "host=$HOME_DATA user=$CLERK dbname=otkup" "$@"
