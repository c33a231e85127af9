#!/bin/sh
# Builds both configurations and runs every test: natively, then under Wine (GUI tests
# under a private Xvfb server). Exits non-zero on any failure.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
sh scripts/install-deps.sh
jobs=$(nproc)

# Every test runs inside a network namespace of its own with only loopback up: nothing a test
# sends, a name lookup included, can leave the machine, and listening ports and nftables rules
# are the tests' own. Wine's server opens the sockets of its programs, so it too must start
# inside (test.sh stops any server of the prefix first).
isolated() {
  unshare -n sh -c 'ip link set lo up && exec "$@"' isolated "$@"
}
if ! isolated true; then
  echo "test.sh: the tests need a network namespace of their own (unshare -n, as root)" >&2
  exit 1
fi

cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLIX_WERROR=ON >/dev/null
cmake --build build/native -j "$jobs"
(cd build/native && isolated ctest --output-on-failure -j "$jobs")

# The same tests with the address and undefined-behaviour sanitizers (and the leak check at
# exit): a use after free, a leak or undefined behaviour that an ordinary run survives fails here.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLIX_SANITIZE=ON -DTALLIX_BENCH=OFF \
      -DTALLIX_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 &&
   isolated ctest --output-on-failure -j "$jobs")

# The fuzz targets (clang, libFuzzer, sanitizers): built, and each run briefly over its seeds
# plus a few thousand mutations, so that they keep working. Long runs: see the README.
cmake -S . -B build/fuzz -DTALLIX_FUZZ=ON -DTALLIX_BENCH=OFF -DTALLIX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$jobs" --target store_fuzz text_fuzz catalogue_fuzz value_text_fuzz
for target in store_fuzz text_fuzz catalogue_fuzz value_text_fuzz; do
  work=$(mktemp -d)
  cp fuzz/corpus/$target/* "$work"/
  build/fuzz/bin/$target -runs=20000 -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>build/fuzz/$target.log \
    || { cat build/fuzz/$target.log; rm -rf "$work"; exit 1; }
  rm -rf "$work"
  echo "fuzz smoke: $target ok"
done

cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLIX_WERROR=ON >/dev/null
cmake --build build/windows -j "$jobs"
export WINEPREFIX="$root/build/windows/wineprefix"
# Wine's server and services are started once, before the tests start in parallel. Under heavy
# load Wine now and then fails to start a process at all (no output, seen once in hundreds of
# runs): a test that fails gets one more run, so only a failure that repeats fails the command.
# Every test that needed the second run is named at the end.
status=0
log=build/windows/wine-tests.log
rm -f "$log"
/usr/lib/wine/wineserver -k 2>/dev/null || :
/usr/lib/wine/wineserver -w 2>/dev/null || :
isolated xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
  'cd build/windows && ./wine-run.sh cmd.exe /c exit; ctest --output-on-failure --repeat until-pass:2 -j "$0" --output-log wine-tests.log; s=$?; /usr/lib/wine/wineserver -k; /usr/lib/wine/wineserver -w; exit $s' \
  "$jobs" || status=$?
retried=$(grep -E '\*\*\*(Failed|Timeout|Exception)' "$log" 2>/dev/null |
  sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .*$/\1/p' | sort -u)
if [ -n "$retried" ]; then
  echo "Wine tests that failed once and were run again:"
  for name in $retried; do
    if grep -Eq "Test +#[0-9]+: $name .* Passed" "$log"; then
      echo "  $name (passed the second time)"
    else
      echo "  $name (failed again)"
    fi
  done
fi
exit $status
