#!/bin/sh
# Runs a command in a network namespace of its own (only loopback up) beside a private
# PostgreSQL cluster on 127.0.0.1, made for it in a scratch folder and removed afterwards,
# also when the command fails or is killed. The command finds the cluster through
# TALLIX_TEST_PG_PORT and TALLIX_TEST_PG_DIR (the socket folder). Needs root, as CI has.
set -e
if [ -z "$TALLIX_TEST_NETNS" ]; then
  # Wine's server creates the sockets of every Windows program of the prefix: it is started
  # out here, so that other tests' sockets never land in this namespace.
  case "$1" in
  *wine-run.sh) "$1" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true ;;
  esac
  exec unshare -n env TALLIX_TEST_NETNS=1 sh "$0" "$@"
fi
ip link set lo up
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
dir=$(mktemp -d /tmp/tallix-pg.XXXXXX)
chown postgres "$dir"
port=55432
stop() {
  runuser -u postgres -- "$pgbin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 1' INT TERM
runuser -u postgres -- "$pgbin/initdb" -D "$dir/data" -A trust -E UTF8 -U postgres >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log"; exit 1; }
runuser -u postgres -- "$pgbin/pg_ctl" -D "$dir/data" -w -l "$dir/server.log" \
  -o "-p $port -k $dir -c listen_addresses=127.0.0.1" start >/dev/null ||
  { cat "$dir/server.log"; exit 1; }
export TALLIX_TEST_PG_PORT=$port TALLIX_TEST_PG_DIR=$dir
status=0
"$@" || status=$?
exit $status
