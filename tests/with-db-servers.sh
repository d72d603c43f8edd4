#!/bin/bash
# Runs "$@" with throwaway database servers for the live driver tests:
# each server is started on 127.0.0.1 on a non-default port, from one
# mktemp -d folder, and stopped by its PID when the command ends (whatever
# its outcome); the folder goes with it. The command's exit code is kept.
#
# The tests read their connection settings from the environment:
#   PostgreSQL: PG_HOST PG_PORT PG_DB PG_USER, and DBTEST_PASSWORD
# DBTEST_PASSWORD is random for each run unless set beforehand; it reaches
# the servers through files and stdin, never a command line.
#
# A server whose programs are not installed is left out with a notice: its
# tests skip, or fail where CI=true.
set -euo pipefail
export LC_ALL=C.UTF-8   # a LANG from outside that names a missing locale breaks initdb

: "${PG_PORT:=55432}"
: "${DBTEST_PASSWORD:=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')}"
export DBTEST_PASSWORD

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# The reaper here can leave a stopped server a zombie for a second or two.
alive() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${s:0:1}" != Z ]; }
stop_pid() {  # pid signal grace_seconds
  local pid=$1 sig=$2 n=$(( $3 * 10 ))
  kill "-$sig" "$pid" 2>/dev/null || return 0
  while [ $n -gt 0 ] && alive "$pid"; do sleep 0.1; n=$((n-1)); done
  if alive "$pid"; then echo "with-db-servers: pid $pid ignored SIG$sig, killing it" >&2; kill -KILL "$pid" 2>/dev/null || true; fi
  while alive "$pid"; do sleep 0.1; done
}

# Unix socket paths are limited to 107 bytes: keep the folder short.
DBT=$(mktemp -d /tmp/dbt.XXXXXX)
PG_PID=
stop_all() {
  set +e
  [ -n "$PG_PID" ] && stop_pid "$PG_PID" INT 30   # SIGINT: PostgreSQL's fast shutdown
  rm -rf "$DBT"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# As root the servers run as their service users; otherwise as the caller.
as_service() {  # user command...
  local user=$1; shift
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$user" -- "$@"; else "$@"; fi
}

ORIG_PWD=$PWD
cd "$DBT"   # runuser warns when the caller's folder is closed to the service user

# ---------- PostgreSQL ----------
start_postgresql() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "with-db-servers: PostgreSQL is not installed; its tests will not find a server" >&2
    return 0
  fi
  port_free "$PG_PORT" || { echo "with-db-servers: port $PG_PORT is in use (a stale server?)" >&2; exit 1; }
  local owner=postgres
  [ "$(id -u)" -eq 0 ] || owner=$(id -un)
  chmod 755 "$DBT"
  install -d -o "$owner" -m 700 "$DBT/pg"
  printf '%s\n' "$DBTEST_PASSWORD" | install -o "$owner" -m 600 /dev/stdin "$DBT/pg/pw"
  as_service postgres "$bin/initdb" -D "$DBT/pg/data" -U postgres --pwfile="$DBT/pg/pw" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$DBT/pg/initdb.log" 2>&1 \
    || { cat "$DBT/pg/initdb.log" >&2; exit 1; }
  as_service postgres "$bin/pg_ctl" -D "$DBT/pg/data" -l "$DBT/pg/server.log" -w -t 60 -o \
    "-p $PG_PORT -k $DBT/pg -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null || { cat "$DBT/pg/server.log" >&2; exit 1; }
  PG_PID=$(head -1 "$DBT/pg/data/postmaster.pid")
  # The statement holding the password goes in on stdin.
  printf "CREATE ROLE tester LOGIN CREATEDB PASSWORD '%s';\nCREATE DATABASE testdb OWNER tester;\n" "$DBTEST_PASSWORD" \
    | as_service postgres "$bin/psql" -h "$DBT/pg" -p "$PG_PORT" -U postgres -d postgres -v ON_ERROR_STOP=1 -q -X >/dev/null
  export PG_HOST=127.0.0.1 PG_PORT PG_DB=testdb PG_USER=tester
}

start_postgresql

cd "$ORIG_PWD"
set +e
"$@"
status=$?
exit $status
