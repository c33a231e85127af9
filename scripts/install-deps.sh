#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
set -e
pkgs="cmake make g++ libgtest-dev libbenchmark-dev clang libclang-rt-14-dev g++-mingw-w64-x86-64 wine64 xvfb xauth imagemagick nftables"
# LibreOffice Writer and Ghostscript lay out the reports in the tests that check what a reader sees.
pkgs="$pkgs libreoffice-writer-nogui ghostscript"
# The directory tests provision a Samba domain controller of their own (ldbadd loads it;
# winbind's ntlm_auth is what Wine's Negotiate uses; ldapsearch tells when it answers).
pkgs="$pkgs samba ldb-tools winbind ldap-utils"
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
# None of the packages' services may start (the tests start their own DC, and a running one
# would hold the LDAP ports): a policy that refuses every start, for the install only.
policy=/usr/sbin/policy-rc.d
own_policy=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' >"$policy"
  chmod 755 "$policy"
  own_policy=1
fi
status=0
apt-get install -y -qq $missing || status=$?
[ -z "$own_policy" ] || rm -f "$policy"
[ $status -eq 0 ] || exit $status
# Where a service manager started one all the same, it is stopped and kept from starting.
for service in samba-ad-dc smbd nmbd winbind; do
  if command -v systemctl >/dev/null 2>&1 && systemctl is-active --quiet "$service" 2>/dev/null; then
    systemctl stop "$service" || true
    systemctl disable "$service" >/dev/null 2>&1 || true
  elif [ -x "/etc/init.d/$service" ]; then
    "/etc/init.d/$service" stop >/dev/null 2>&1 || true
  fi
done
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
