#!/bin/bash
# Runs "$@" with throwaway database servers for the live driver tests:
# each server is started on 127.0.0.1 on a non-default port, from one
# mktemp -d folder, and stopped by its PID when the command ends (whatever
# its outcome); the folder goes with it. The command's exit code is kept.
#
# The tests read their connection settings from the environment:
#   PostgreSQL: PG_HOST PG_PORT PG_DB PG_USER
#   MariaDB:    MY_HOST MY_PORT MY_DB MY_USER (all rights on databases vt_*)
#   Firebird:   FB_DB FB_USER FB_PORT, and FB_DBDIR, the server's folder where
#               the test user creates databases of its own
#   all three:  DBTEST_PASSWORD
#   ODBC:       ODBCSYSINI, the folder of an odbcinst.ini of this run naming
#               the FreeTDS, PostgreSQL Unicode and MariaDB Unicode drivers by
#               their full paths (no system file is trusted)
# DBTEST_PASSWORD is random for each run unless set beforehand; it reaches
# the servers through files and stdin, never a command line.
#
# A server whose programs are not installed is left out with a notice: its
# tests skip, or fail where CI=true.
set -euo pipefail
export LC_ALL=C.UTF-8   # a LANG from outside that names a missing locale breaks initdb

: "${PG_PORT:=55432}" "${MY_PORT:=53306}" "${FB_PORT:=53050}"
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

# Unix socket paths are limited to 107 bytes: keep the folder short. The
# servers' files go to the memory file system where it has room (4 GiB free):
# MariaDB and Firebird write their files through to the disk on every DDL
# statement whatever they are told, which costs MariaDB's tests two thirds of
# their time on a virtual disk. A small /dev/shm (a container's 64 MiB) is
# left alone.
dbt_base=/tmp
shm_free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 {print $4}') || shm_free=0
if [ -w /dev/shm ] && [ "${shm_free:-0}" -ge 4194304 ]; then dbt_base=/dev/shm; fi
DBT=$(mktemp -d "$dbt_base/dbt.XXXXXX")
PG_PID= MY_PID= FB_PID=
stop_all() {
  set +e
  # Preparations still running when a start failed.
  [ -n "${MY_PREP:-}" ] && kill "$MY_PREP" 2>/dev/null && wait "$MY_PREP" 2>/dev/null
  [ -n "${FB_PREP:-}" ] && kill "$FB_PREP" 2>/dev/null && wait "$FB_PREP" 2>/dev/null
  [ -n "$PG_PID" ] && stop_pid "$PG_PID" INT 30   # SIGINT: PostgreSQL's fast shutdown
  [ -n "$MY_PID" ] && stop_pid "$MY_PID" TERM 30
  # Firebird 3.0 now and then ignores SIGTERM once a client has been attached.
  [ -n "$FB_PID" ] && stop_pid "$FB_PID" TERM 5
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

# ---------- MariaDB ----------
# The slow part of each server (its system tables) is made in the
# background while PostgreSQL starts; the servers themselves start after.
MY_USER_OPTION=()
[ "$(id -u)" -eq 0 ] && MY_USER_OPTION=(--user=root)   # mariadbd refuses root without it
have_mariadb() {
  command -v mariadbd >/dev/null && command -v mariadb-install-db >/dev/null
}
prepare_mariadb() {
  mkdir -p "$DBT/my/tmp"
  # --no-defaults first, or the system's my.cnf (socket and pid in /run) is read.
  # A temporary folder of its own: a server starting with the shared /tmp
  # deletes the "#sql" temporary tables of every other server running there.
  mariadb-install-db --no-defaults "${MY_USER_OPTION[@]}" --datadir="$DBT/my/data" --tmpdir="$DBT/my/tmp" --skip-test-db \
    --skip-name-resolve --innodb-log-file-size=16M --innodb-buffer-pool-size=64M >"$DBT/my/install.log" 2>&1 \
    || { cat "$DBT/my/install.log" >&2; return 1; }
}
start_mariadb() {
  mariadbd --no-defaults "${MY_USER_OPTION[@]}" --datadir="$DBT/my/data" --tmpdir="$DBT/my/tmp" --socket="$DBT/my/sock" \
    --pid-file="$DBT/my/pid" --port="$MY_PORT" --bind-address=127.0.0.1 --skip-networking=0 --skip-name-resolve \
    --skip-log-bin --log-error="$DBT/my/error.log" --innodb-log-file-size=16M --innodb-buffer-pool-size=64M \
    --innodb-flush-log-at-trx-commit=0 --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    </dev/null >/dev/null 2>&1 &
  MY_PID=$!
  local i
  for i in $(seq 600); do
    mariadb-admin --no-defaults --socket="$DBT/my/sock" -uroot ping >/dev/null 2>&1 && break
    alive "$MY_PID" && [ "$i" -lt 600 ] || { cat "$DBT/my/error.log" >&2; exit 1; }
    sleep 0.1
  done
  # The administrator comes in over the socket (unix_socket authentication);
  # the statement holding the password goes in on stdin. The test user has
  # no rights on the server's own schemas.
  printf "CREATE DATABASE testdb;\nCREATE USER 'tester'@'127.0.0.1' IDENTIFIED BY '%s';\nGRANT ALL ON testdb.* TO 'tester'@'127.0.0.1';\nGRANT ALL ON \`vt\\\\_%%\`.* TO 'tester'@'127.0.0.1';\n" \
    "$DBTEST_PASSWORD" | mariadb --no-defaults --socket="$DBT/my/sock" -uroot
  export MY_HOST=127.0.0.1 MY_PORT MY_DB=testdb MY_USER=tester
}

# ---------- Firebird ----------
FB_LIB=$(ls -d /usr/lib/*/firebird/3.0 2>/dev/null | head -1 || true)
have_firebird() {
  [ -x /usr/sbin/firebird ] && command -v isql-fb >/dev/null && [ -n "$FB_LIB" ]
}
# The configuration folder, read by the server and by every client of the
# tests (the client's copy names the port too).
configure_firebird() {
  local fb=$DBT/fb f
  mkdir -p "$fb/conf" "$fb/lock" "$fb/tmp" "$fb/db"
  chmod 777 "$fb/db"
  for f in firebird.msg intl plugins lib UDF; do ln -s "$FB_LIB/$f" "$fb/conf/$f"; done
  cp /etc/firebird/3.0/plugins.conf "$fb/conf/"
  cat >"$fb/conf/firebird.conf" <<CONF
RemoteServicePort = $FB_PORT
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $fb/security3.fdb
ServerMode = Super
AuthServer = Srp
UserManager = Srp
WireCrypt = Enabled
UdfAccess = None
CONF
  cat >"$fb/conf/databases.conf" <<CONF
security.db = $fb/security3.fdb
{
	RemoteAccess = false
}
testdb = $fb/db/test.fdb
CONF
  export FIREBIRD="$fb/conf" FIREBIRD_LOCK="$fb/lock" FIREBIRD_TMP="$fb/tmp"
  unset ISC_USER ISC_PASSWORD
}
# The security database is built embedded, before the server runs.
prepare_firebird() {
  local fb=$DBT/fb
  echo "create database '$fb/security3.fdb';" | LANG=C isql-fb -q -b >/dev/null
  LANG=C isql-fb -q -b -user SYSDBA -i /usr/share/firebird/3.0/security.sql "$fb/security3.fdb" >/dev/null
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncreate or alter user TESTER password '%s' using plugin Srp;\ngrant create database to user TESTER;\ncommit;\n" \
    "$DBTEST_PASSWORD" "$DBTEST_PASSWORD" | LANG=C isql-fb -q -b -user SYSDBA "$fb/security3.fdb" >/dev/null
}
start_firebird() {
  local fb=$DBT/fb
  /usr/sbin/firebird </dev/null >"$fb/server.out" 2>&1 &
  FB_PID=$!
  local i
  for i in $(seq 600); do
    port_free "$FB_PORT" || break
    alive "$FB_PID" && [ "$i" -lt 600 ] || { cat "$fb/server.out" >&2; exit 1; }
    sleep 0.05
  done
  # The test database belongs to the test user, who may then create in it.
  printf "create database 'inet://127.0.0.1:%s/testdb' default character set UTF8;\n" "$FB_PORT" \
    | ISC_USER=TESTER ISC_PASSWORD=$DBTEST_PASSWORD isql-fb -q -b
  export FB_DB="inet://127.0.0.1:$FB_PORT/testdb" FB_USER=TESTER FB_PORT FB_DBDIR="$fb/db"
}

# ---------- ODBC drivers ----------
# Only the drivers whose libraries are installed are written.
write_odbcinst() {
  local dir=/usr/lib/x86_64-linux-gnu/odbc ini=$DBT/odbcinst.ini
  [ -d "$dir" ] || dir=$(dirname "$(ls /usr/lib/*/odbc/libtdsodbc.so 2>/dev/null | head -1)" 2>/dev/null || true)
  : >"$ini"
  [ -f "$dir/libtdsodbc.so" ] && printf '[FreeTDS]\nDriver=%s\n\n' "$dir/libtdsodbc.so" >>"$ini"
  [ -f "$dir/psqlodbcw.so" ] && printf '[PostgreSQL Unicode]\nDriver=%s\n\n' "$dir/psqlodbcw.so" >>"$ini"
  [ -f "$dir/libmaodbc.so" ] && printf '[MariaDB Unicode]\nDriver=%s\n\n' "$dir/libmaodbc.so" >>"$ini"
  [ -s "$ini" ] || echo "with-db-servers: no ODBC driver is installed; its tests will not find one" >&2
  export ODBCSYSINI=$DBT
}

ms() { echo $(( $(date +%s%N) / 1000000 )); }
t0=$(ms)
MY_PREP= FB_PREP=
if have_mariadb; then
  port_free "$MY_PORT" || { echo "with-db-servers: port $MY_PORT is in use (a stale server?)" >&2; exit 1; }
  prepare_mariadb & MY_PREP=$!
else
  echo "with-db-servers: MariaDB is not installed; its tests will not find a server" >&2
fi
if have_firebird; then
  port_free "$FB_PORT" || { echo "with-db-servers: port $FB_PORT is in use (a stale server?)" >&2; exit 1; }
  configure_firebird
  prepare_firebird & FB_PREP=$!
else
  echo "with-db-servers: Firebird is not installed; its tests will not find a server" >&2
fi
start_postgresql
if [ -n "$MY_PREP" ]; then
  wait "$MY_PREP" || exit 1
  MY_PREP=
  start_mariadb
fi
if [ -n "$FB_PREP" ]; then
  wait "$FB_PREP" || { echo "with-db-servers: the Firebird security database could not be made" >&2; exit 1; }
  FB_PREP=
  start_firebird
fi
write_odbcinst
echo "with-db-servers: servers ready in $(( $(ms) - t0 )) ms" >&2

cd "$ORIG_PWD"
set +e
"$@"
status=$?
exit $status
