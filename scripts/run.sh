#!/bin/sh
# Builds the Windows program and runs its main job under Wine: a survey of this machine
# with tallixctl, then the window on the store it wrote. Without a display the window runs
# under a private Xvfb server for a few seconds and a screenshot is saved instead.
#   sh scripts/run.sh            survey, then the window
#   sh scripts/run.sh survey     only the survey
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
sh scripts/install-deps.sh
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/windows -j "$(nproc)" >/dev/null
bin="$root/build/windows/bin"
wine="$root/build/windows/wine-run.sh"
export WINEPREFIX="$root/build/windows/wineprefix"

# The window's store is db.dat beside the program; start from the sample (host "." with
# every class of the catalogue) when there is none yet.
[ -f "$bin/db.dat" ] || cp "$bin/sample.dat" "$bin/db.dat"
echo "== tallixctl survey db.dat"
(cd "$bin" && "$wine" ./tallixctl.exe survey db.dat)
echo "== tallixctl list db.dat"
(cd "$bin" && "$wine" ./tallixctl.exe list db.dat listing.txt && iconv -f CP1251 -t UTF-8 listing.txt | head -40)

[ "$1" = "survey" ] && exit 0
[ -f "$bin/Tallix.exe" ] || { echo "Tallix.exe was not built" >&2; exit 1; }
if [ -n "$DISPLAY" ]; then
  echo "== Tallix.exe (close the window to end)"
  (cd "$bin" && "$wine" ./Tallix.exe)
else
  mkdir -p "$root/build/windows/artifacts"
  shot="$root/build/windows/artifacts/run.png"
  echo "== Tallix.exe under Xvfb (no display): screenshot in $shot"
  # A running wineserver keeps the display it started with (none, for the survey above).
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    cd "$1" && "$2" ./Tallix.exe & sleep 8; import -window root "$3"; /usr/lib/wine/wineserver -k; wait' \
    sh "$bin" "$wine" "$shot"
fi
