#!/bin/sh
# A throw-away Active Directory domain controller (Samba) on 127.0.0.1 for the directory tests,
# run by ctest as the setup and the cleanup of the fixture they share:
#
#   samba_dc.sh start DIR [BENCH]  provision CORP.TEST in DIR, load the test computers (BENCH
#                                  more in OU=Bench; default $TALLIX_DIRECTORY_BENCH or 0),
#                                  start samba, wait until 389 and 636 answer
#   samba_dc.sh stop DIR           stop that samba and remove DIR
#
# DIR/admin.pass and DIR/reader.pass hold the passwords (first line) of Administrator and of
# CORP\reader, an ordinary domain user; both are made anew each time.
set -e
here=$(cd "$(dirname "$0")" && pwd)
cmd=$1
dir=$2
bench=${3:-${TALLIX_DIRECTORY_BENCH:-0}}

stop() {
  if [ -f "$dir/samba.pid" ]; then
    pid=$(cat "$dir/samba.pid")
    # The pid file is ours, but a stale one may name another program by now: only a samba.
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(command -v samba)" ]; then
      kill "$pid" 2>/dev/null || true
      i=0
      while [ -d "/proc/$pid" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
}

# Whether the DC answers an anonymous read of the RootDSE (over TLS: its certificate is the
# self-signed one it made at its first start, which only this readiness check takes unchecked).
answers() {
  LDAPTLS_REQCERT=never ldapsearch -x -H "$1" -b "" -s base -o nettimeout=2 \
    defaultNamingContext >/dev/null 2>&1
}

case "$cmd" in
start)
  # The DC must neither answer nor ask anyone but this machine's own tests.
  if [ "$(readlink /proc/self/ns/net)" = "$(readlink /proc/1/ns/net)" ]; then
    echo "samba_dc.sh: run the tests in a network namespace of their own (unshare -n)" >&2
    exit 1
  fi
  stop
  mkdir -p "$dir"
  chmod 700 "$dir"
  trap 'status=$?; [ $status -eq 0 ] || { cat "$dir"/*.log >&2 2>/dev/null; stop; }' EXIT
  admin="Adm-$(od -An -N9 -tx1 /dev/urandom | tr -d ' \n')!"
  reader="Rdr-$(od -An -N9 -tx1 /dev/urandom | tr -d ' \n')!"
  printf '%s\n' "$admin" >"$dir/admin.pass"
  printf '%s\n' "$reader" >"$dir/reader.pass"
  chmod 600 "$dir/admin.pass" "$dir/reader.pass"
  conf="$dir/dc/etc/smb.conf"
  samba-tool domain provision --targetdir="$dir/dc" --realm=CORP.TEST --domain=CORP \
    --server-role=dc --dns-backend=NONE --adminpass="$admin" \
    --option="interfaces=127.0.0.1" --option="bind interfaces only=yes" \
    --option="server services=ldap" --option="pid directory=$dir/dc/run" \
    >"$dir/provision.log" 2>&1
  samba-tool user add reader "$reader" -H "$dir/dc/private/sam.ldb" -s "$conf" \
    >"$dir/user.log" 2>&1
  now=$(python3 -c 'import time; print(int(time.time() * 10**7) + 116444736000000000)')
  python3 "$here/computers.py" "DC=corp,DC=test" "$now" "$bench" >"$dir/computers.ldif"
  ldbadd --nosync -H "$dir/dc/private/sam.ldb" "$dir/computers.ldif" >"$dir/load.log" 2>&1
  setsid samba -s "$conf" -i -M single </dev/null >"$dir/samba.log" 2>&1 &
  echo $! >"$dir/samba.pid"
  i=0
  until answers ldap://127.0.0.1 && answers ldaps://127.0.0.1; do
    i=$((i + 1))
    [ $i -lt 300 ] || { echo "samba_dc.sh: the DC did not answer within 30 s" >&2; exit 1; }
    sleep 0.1
  done
  ;;
stop)
  stop
  ;;
*)
  echo "usage: samba_dc.sh start|stop DIR [BENCH]" >&2
  exit 2
  ;;
esac
