#!/usr/bin/env bash
# A private PostgreSQL server for the benchmarks, listening only on a unix
# socket. Its data folder is kept between runs, so a generated catalogue of
# a million titles is made once:
#   bench/pg_bench_server.sh start [DIR] [PORT]   (default /tmp/vellumark-bench-pg, 55490)
#   bench/pg_bench_server.sh stop [DIR]
# then run a benchmark with VELLUMARK_BENCH_KIND=postgresql
# VELLUMARK_BENCH_PG_HOST=DIR VELLUMARK_BENCH_PG_PORT=PORT.
set -euo pipefail

cmd=$1
dir=${2:-/tmp/vellumark-bench-pg}
port=${3:-55490}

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

case "$cmd" in
  start)
    mkdir -p "$dir"
    if [[ $(id -u) -eq 0 ]]; then chown postgres: "$dir"; fi
    if [[ ! -f "$dir/data/PG_VERSION" ]]; then
      as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 \
        --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c shared_buffers=256MB" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "PostgreSQL listening on $dir (port $port)"
    ;;
  stop)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    echo "PostgreSQL stopped"
    ;;
  *)
    echo "usage: $0 start|stop [DIR] [PORT]" >&2
    exit 2
    ;;
esac
