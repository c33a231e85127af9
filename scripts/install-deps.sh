#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
set -e
pkgs="cmake make g++ libgtest-dev libbenchmark-dev clang libclang-rt-14-dev g++-mingw-w64-x86-64 wine64 xvfb xauth imagemagick nftables"
# LibreOffice Writer and Ghostscript lay out the reports in the tests that check what a reader sees.
pkgs="$pkgs libreoffice-writer-nogui ghostscript"
# The tests run in a network namespace of their own with only loopback up (unshare, ip).
pkgs="$pkgs util-linux iproute2"
# ODBC with the SQLite and PostgreSQL drivers, PostgreSQL itself and both databases' clients:
# the publish tests run a private cluster of their own.
pkgs="$pkgs unixodbc libsqliteodbc odbc-postgresql postgresql sqlite3 libsqlite3-dev"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages:$missing (run as root to install them)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq $missing
# Debian's postgresql package makes and starts a cluster "main" of its own: nothing here uses
# it, so it is stopped again (the tests start private clusters on ports of their own).
case " $missing " in
*" postgresql "*)
  if command -v pg_lsclusters >/dev/null 2>&1; then
    pg_lsclusters -h | while read -r version name port status rest; do
      [ "$status" = online ] && pg_ctlcluster "$version" "$name" stop || true
    done
  fi
  ;;
esac
