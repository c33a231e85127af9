#!/bin/sh
# Times the headless survey of this machine (host "." with every class of WMI.lst) under
# Wine next to Wine's own wmic asking for the same classes, and prints the ratio.
#
#   sh scripts/bench-survey.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR is a Windows build with tallixctl and its Wine prefix (default build/windows);
# each side runs ROUNDS times (default 5) after one warm-up, and the best time counts.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/windows}" && pwd)
rounds=${2:-5}
bin="$build/bin"
wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The survey probes and connects: it runs in a network namespace of its own with only loopback
# up, as the tests do, so that nothing leaves the machine. Wine's server opens its programs'
# sockets, so a server of the prefix that runs outside is stopped first.
if [ -z "${TALLIX_BENCH_ISOLATED:-}" ]; then
  /usr/lib/wine/wineserver -k 2>/dev/null || :
  /usr/lib/wine/wineserver -w 2>/dev/null || :
  TALLIX_BENCH_ISOLATED=1 exec unshare -n sh -c 'ip link set lo up && exec sh "$0" "$@"' \
    "$0" "$build" "$rounds"
fi

if [ ! -f "$bin/tallixctl.exe" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "bench-survey: build the targets tallixctl and wineprefix in $build first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/bench.dat"
winstore="Z:$(printf '%s' "$store" | tr / '\\')"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
best() { sort -n | head -1; }

# Wine's services start with the first process; start them detached so that nothing
# below pays for it (and no pipe is held open by them).
"$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1

"$wine" "$bin/tallixctl.exe" add "$winstore" . >/dev/null 2>&1

catalogue() { iconv -f cp1251 -t utf-8 "$bin/WMI.lst" | tr -d '\r'; }
classes=$(catalogue | sed -n 's/^\[\(.*\)\]$/\1/p')
# The catalogue's properties of a class, comma-separated (the entry named as the class is
# its caption, not a property).
properties() {
  catalogue | awk -v c="$1" '
    /^\[/ { inside = ($0 == "[" c "]"); next }
    inside && /=/ { k = substr($0, 1, index($0, "=") - 1); if (k != c) list = list (list ? "," : "") k }
    END { print list }'
}

# wmic's own form is "get /all"; Wine's wmic knows only named properties, so it is then
# given the catalogue's list for the class.
form="get /all"
if "$wine" wmic path Win32_BIOS get /all 2>&1 | tr -d '\000' | grep -q "Invalid query"; then
  form="get <the catalogue's properties>"
fi
wmic_all() {
  for c in $classes; do
    if [ "$form" = "get /all" ]; then
      "$wine" wmic path "$c" get /all || :
    else
      "$wine" wmic path "$c" get "$(properties "$c")" || :
    fi
  done >/dev/null 2>&1
}
survey() { "$wine" "$bin/tallixctl.exe" survey "$winstore" --timings 2>/dev/null; }

survey >/dev/null
wmic_all

: >"$work/ours"
: >"$work/theirs"
: >"$work/start"
i=0
while [ "$i" -lt "$rounds" ]; do
  t=$(now); survey >"$work/last.out"; since "$t" >>"$work/ours"; echo >>"$work/ours"
  t=$(now); wmic_all; since "$t" >>"$work/theirs"; echo >>"$work/theirs"
  t=$(now); "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1; since "$t" >>"$work/start"; echo >>"$work/start"
  i=$((i + 1))
done
ours=$(best <"$work/ours")
theirs=$(best <"$work/theirs")
start=$(best <"$work/start")
count=$(printf '%s\n' $classes | wc -l)

echo "classes: $count of WMI.lst on host \".\", $rounds rounds after a warm-up, best time counts"
echo "tallixctl survey --timings, last round:"
grep -E '^(hosts surveyed|time )' "$work/last.out" | sed 's/^/  /'
echo "tallixctl survey (whole process): $ours s"
echo "wmic path CLASS $form, $count processes: $theirs s"
echo "(one Wine process start, cmd /c exit: $start s)"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio tallixctl / wmic: %.3f (%s)\n", a / b, a <= b ? "not slower" : "SLOWER" }'
