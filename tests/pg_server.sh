#!/usr/bin/env bash
# Starts or stops a private PostgreSQL server for one run of the tests: its
# own fresh folder under the temporary folder (owned by the server's user, so
# a checkout inside a private home folder does not matter), listening only on
# a unix socket in that folder.
#   pg_server.sh start STATEDIR PORT
#   pg_server.sh stop STATEDIR
# CTest starts this script and every test program directly, so the script's
# parent is the same ctest process as the tests' parent: the server's folder
# is written to STATEDIR/run-<ctest pid>, where tests/support reads it. Two
# ctest runs in one build folder thus get two servers, and one run's stop
# leaves the other's alone.
set -euo pipefail

cmd=$1
statedir=$2
port=${3:-55432}
run=${VELLUMARK_PG_RUN:-$PPID}
statefile="$statedir/run-$run"

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z "$bindir" ]]; then
  echo "PostgreSQL server programs not found (install the postgresql package)" >&2
  exit 1
fi

# The server refuses to run as root; run it as the postgres user then.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Stops the server whose folder a state file names and removes both.
stop_recorded() {
  local file=$1 dir
  dir=$(head -1 "$file" 2>/dev/null || true)
  if [[ -n "$dir" && -f "$dir/data/postmaster.pid" ]]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 ||
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  # Only folders this script made are removed.
  if [[ -n "$dir" && "$dir" == */vellumark-pg.* && -d "$dir" ]]; then
    rm -rf "$dir"
  fi
  rm -f "$file"
}

case "$cmd" in
  start)
    mkdir -p "$statedir"
    # Servers of runs that ended without their stop (killed, interrupted).
    for old in "$statedir"/run-*; do
      [[ -e "$old" ]] || continue
      pid=${old##*/run-}
      if [[ "$old" == "$statefile" ]] || ! kill -0 "$pid" 2>/dev/null; then
        stop_recorded "$old"
      fi
    done
    # /tmp, not TMPDIR: the server's user must reach it, and a socket path
    # has a short length limit.
    dir=$(mktemp -d /tmp/vellumark-pg.XXXXXX)
    if [[ $(id -u) -eq 0 ]]; then chown postgres: "$dir"; fi
    echo "$dir" >"$statefile"
    echo "$port" >>"$statefile"
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 \
      --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c max_connections=200" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "PostgreSQL listening on $dir (port $port)"
    ;;
  stop)
    if [[ -f "$statefile" ]]; then
      stop_recorded "$statefile"
    fi
    echo "PostgreSQL stopped"
    ;;
  *)
    echo "usage: $0 start STATEDIR PORT | stop STATEDIR" >&2
    exit 2
    ;;
esac
