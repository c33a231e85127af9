#!/bin/sh
# The console commands at 1,000 and 10,000 hosts (10 classes x 10 properties x 4 lines a host),
# natively: wall time, CPU time (user + system) and peak memory (maximum resident set) of each
# tallixctl command (the best of five samples, below), the ratios 10,000 / 1,000 (of the CPU time in user
# mode too: the system's part includes the kernel preparing memory the process touches first,
# which on a virtual machine may cost more the more fresh memory is asked for), and peak memory as
# a multiple of the store's size;
# then store load plus save and import against their physical floors. Wall time includes the
# flush of the output to the disk, which the disk and the other work on the machine decide.
#   sh scripts/bench-commands.sh [BUILD_DIR] [SCRATCH_DIR]
set -eu
build=${1:-build/native}
scratch=${2:-$(mktemp -d)}
bin=$build/bin
ctl=$bin/tallixctl
mkdir -p "$scratch"

# Wall seconds, MB, CPU seconds and user CPU seconds of one run of a command, "S M C U": the
# average of $reps runs in a row (peak memory: the largest of them). "@i" in an argument is the
# run's number, so that each run has inputs of its own. What a run says on stderr is shown only
# when it fails.
measure() {
  /usr/bin/time -f "%e %M %U %S" -o "$scratch/time.txt" bash -c '
    reps=$1
    shift
    for ((i = 1; i <= reps; i++)); do
      args=("${@//@i/$i}")
      "${args[@]}" >/dev/null 2>"$0.err" || { cat "$0.err" >&2; exit 1; }
    done' "$scratch/run" "$reps" "$@"
  awk -v r="$reps" '{ printf "%.3f %.0f %.3f %.3f\n", $1 / r, $2 / 1024, ($3 + $4) / r, $3 / r }' \
    "$scratch/time.txt"
}

# Before each sample of a command: what each of its runs must find (a new store must not exist,
# an existing one must be the original again), and no other command's writes still going to
# the disk.
prepare() {
  i=1
  while [ "$i" -le "$reps" ]; do
    case $1 in
      import) rm -f "$d/new$i.dat" ;;
      import-existing) cp "$d/db.dat" "$d/existing$i.dat" ;;
      add) cp "$d/db.dat" "$d/add$i.dat" ;;
    esac
    i=$((i + 1))
  done
  sync
}

for n in 1000 10000; do
  d=$scratch/$n
  mkdir -p "$d"
  [ -f "$d/db.dat" ] || "$bin/tallix_make_store" "$n" "$d/db.dat"
  [ -f "$d/old.dat" ] || "$bin/tallix_make_store" "$n" "$d/old.dat" changed
  size=$(stat -c %s "$d/db.dat")
  echo "$n hosts: store $((size / 1048576)) MB"
  rm -f "$d/results.txt"
  # The best of five samples by wall time. A sample at 1,000 hosts is ten runs in a row, so
  # that it lasts about as long as one run at 10,000 and meets as much of the machine's other
  # work: the best of single runs of a fifth of a second would be those that met none of it,
  # which a run ten times as long cannot be.
  # REPS_1000=1 measures single runs there too, for comparison.
  if [ "$n" = 1000 ]; then reps=${REPS_1000:-10}; else reps=1; fi
  run() {
    name=$1
    shift
    best=
    for round in 1 2 3 4 5; do
      prepare "$name"
      r=$(measure "$@")
      if [ -z "$best" ] || [ "$(echo "$r $best" | awk '{ print ($1 < $5) }')" = 1 ]; then best=$r; fi
    done
    echo "$name $best" >>"$d/results.txt"
    echo "  $name: $best"
  }
  run list "$ctl" list "$d/db.dat" "$d/list.txt"
  run export "$ctl" export "$d/db.dat" "$d/text.txt"
  run import "$ctl" import "$d/text.txt" "$d/new@i.dat"
  run import-existing "$ctl" import "$d/text.txt" "$d/existing@i.dat"
  run changes "$ctl" changes "$d/old.dat" "$d/db.dat"
  run report-csv "$ctl" report "$d/db.dat" --csv "$d/report.csv"
  run report-html "$ctl" report "$d/db.dat" --html "$d/report.html"
  run add "$ctl" add "$d/add@i.dat" newhost --catalogue "$bin/WMI.lst"
  echo "$size" >"$d/size.txt"
done

echo
echo "command | 1,000: wall s, CPU s (user), MB | 10,000: wall s, CPU s (user), MB | ratio wall, CPU, user | peak / store (10,000)"
s10=$(cat "$scratch/10000/size.txt")
paste -d' ' "$scratch/1000/results.txt" "$scratch/10000/results.txt" |
  awk -v s="$s10" '{ printf "%s | %s, %s (%s), %s | %s, %s (%s), %s | %.1f, %.1f, %.1f | %.2f\n",
    $1, $2, $4, $5, $3, $7, $9, $10, $8,
    ($2 > 0 ? $7 / $2 : 0), ($4 > 0 ? $9 / $4 : 0), ($5 > 0 ? $10 / $5 : 0), $8 * 1048576 / s }'
echo
echo "store load + save and import, against their floors (best of three each):"
for n in 1000 10000; do
  echo "  $n hosts:"
  "$bin/tallix_store_floor" "$scratch/$n/db.dat" "$scratch/$n/floor.dat" "$scratch/$n/text.txt" |
    sed 's/^/    /'
done
