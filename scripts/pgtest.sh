#!/usr/bin/env bash
# Starts a throwaway PostgreSQL 15 cluster for the tests, reachable only
# through a unix socket in its own temporary folder, and stops and removes it
# when the sourcing shell exits. Sourced by test.sh; exports
# QV_TEST_PGHOST (the socket folder), QV_TEST_PGPORT and QV_TEST_PGUSER.
# Without PostgreSQL 15 it only says so; the tests that need it then skip.

qv_pg_stop() {
  if [ -n "${QV_PG_DIR:-}" ] && [ -d "$QV_PG_DIR" ]; then
    qv_pg_run "$QV_PG_BIN/pg_ctl" -D "$QV_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$QV_PG_DIR"
  fi
}

qv_pg_run() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

qv_pg_start() {
  QV_PG_BIN="${QV_PG_BIN:-/usr/lib/postgresql/15/bin}"
  if [ ! -x "$QV_PG_BIN/initdb" ]; then
    echo "pgtest: PostgreSQL 15 not found in $QV_PG_BIN; the PostgreSQL tests will skip" >&2
    return 0
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "pgtest: no postgres user to run the cluster as; the PostgreSQL tests will skip" >&2
    return 0
  fi
  QV_PG_DIR="$(mktemp -d /tmp/qv-pgtest.XXXXXX)"
  chmod 755 "$QV_PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres "$QV_PG_DIR"
  local port=54329
  if ! qv_pg_run "$QV_PG_BIN/initdb" -D "$QV_PG_DIR/data" -U postgres -E UTF8 --locale=C.UTF-8 -A trust >"$QV_PG_DIR/initdb.log" 2>&1; then
    echo "pgtest: initdb failed:" >&2; cat "$QV_PG_DIR/initdb.log" >&2
    qv_pg_stop; return 0
  fi
  # The tests' own superuser logs in without a password; every other role needs
  # its password, as on a real server.
  printf 'local all postgres trust\nlocal all all scram-sha-256\n' >"$QV_PG_DIR/data/pg_hba.conf"
  if ! qv_pg_run "$QV_PG_BIN/pg_ctl" -D "$QV_PG_DIR/data" -l "$QV_PG_DIR/server.log" -w -t 60 \
        -o "-k $QV_PG_DIR -c listen_addresses='' -p $port -c max_connections=60 -c fsync=off" start >/dev/null 2>&1; then
    echo "pgtest: the cluster did not start:" >&2; cat "$QV_PG_DIR/server.log" >&2
    qv_pg_stop; return 0
  fi
  trap qv_pg_stop EXIT
  export QV_TEST_PGHOST="$QV_PG_DIR" QV_TEST_PGPORT="$port" QV_TEST_PGUSER=postgres
  echo "pgtest: PostgreSQL 15 on socket $QV_PG_DIR port $port"
}

qv_pg_start
