#!/bin/sh
# Builds both configurations and runs every test: natively, then under Wine (GUI tests
# under a private Xvfb server). Exits non-zero on any failure.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
sh scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j "$jobs"
(cd build/native && ctest --output-on-failure -j "$jobs")

cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/windows -j "$jobs"
export WINEPREFIX="$root/build/windows/wineprefix"
status=0
xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
  'cd build/windows && ctest --output-on-failure -j "$0"; s=$?; /usr/lib/wine/wineserver -k; /usr/lib/wine/wineserver -w; exit $s' \
  "$jobs" || status=$?
exit $status
