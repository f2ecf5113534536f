#!/usr/bin/env bash
# Measures the conversion's speed against a plain copy and the word-at-a-time design, natively and
# under Wine for each Windows edition this machine can run. Then it holds the conversion against the
# machine's own best copy, native `dd bs=1M` into a new file, taking turns with it: first the
# conversion's loop at each block size on a 512 MiB file, natively and in each edition; then, after
# the peak memory of a conversion of a 16 MiB and of a 1 GiB file (natively), quorvane.exe as its
# user meets it, the time from "Change" to the message box on a 512 MiB file less that on a 2-byte
# one, with the program's peak memory. Needs up to 4 GiB of free space in the temporary directory;
# everything made there is removed.
#
#   scripts/bench.sh [--before REVISION]
#
# With --before, quorvane.exe is also built as it was at that revision (a commit, a branch), and the
# two take turns in the same run of the click-to-box timer.
set -euo pipefail
cd "$(dirname "$0")/.."
before=
if [ "${1:-}" = --before ]; then before=${2:?bench.sh: --before needs a revision}; fi
# The click-to-box timer needs a display; one for the whole run, rather than one for each of its turns.
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-display bash scripts/bench.sh "$@"; fi

scripts/install-deps.sh

if why_not=$(scripts/i386-runs); then editions=(i386 x64); else editions=(x64); fi

cmake --preset bench >/dev/null
cmake --build --preset bench --target quorvane_bench
for edition in "${editions[@]}"; do
  cmake --preset "windows-$edition" >/dev/null
  cmake --build --preset "windows-$edition" --target quorvane_bench quorvane_click_to_box quorvane
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "$before" ]; then
  mkdir "$work/before"
  git archive "$before" | tar -x -C "$work/before"
  for edition in "${editions[@]}"; do
    cmake -S "$work/before" --preset "windows-$edition" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$work/before/build/windows-$edition" --target quorvane >/dev/null
  done
fi

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "== native ($(uname -m))"
build/bench/bench/quorvane_bench "$work"

for edition in "${editions[@]}"; do
  echo
  echo "== Windows $edition edition under Wine"
  # Wine sees the Unix file system as drive Z:. Its console ends lines with CR LF.
  scripts/wine-run "build/windows-$edition/bench/quorvane_bench.exe" "Z:${work//\//\\}" >"$work/wine.out" 2>&1 ||
    { cat "$work/wine.out"; exit 1; }
  tr -d '\r' <"$work/wine.out"
done
if [ -n "$why_not" ]; then
  echo
  echo "== Windows i386 edition not measured: $why_not"
fi

# Wine sees the Unix file system as drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }
# The middle one of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The anchor: native dd copying a file into a new one, in seconds as dd itself reports them. On a
# virtual machine that gives memory freed for about two seconds back to its host, the first large
# write after a pause waits about a second for it: an untimed copy first, as each timed run of the
# conversion has one just before it.
dd_seconds() {
  dd if="$1" of="$work/dd.bin" bs=1M 2>/dev/null
  rm -f "$work/dd.bin"
  LC_ALL=C dd if="$1" of="$work/dd.bin" bs=1M 2>&1 >/dev/null | sed -n 's/.* copied, \([0-9.e+-]*\) s,.*/\1/p'
  rm -f "$work/dd.bin"
}
# The medians of what "record" kept under a name, and their ratio.
times=$work/times
record() { echo "$1 $2" >>"$times"; }
median_of() { awk -v what="$1" '$1 == what { print $2 }' "$times" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# A multiple of the runs in a round, each of which starts one further on.
rounds=12
places=(native "${editions[@]}")
head -c $((512 << 20)) /dev/urandom >"$work/blocks.bin"
# One round of the conversion's loop at each block size, and of ConvertFile itself: "KiB seconds".
blocks_round() {
  if [ "$1" = native ]; then
    build/bench/bench/quorvane_bench --blocks "$work/blocks.bin" "$2"
  else
    scripts/wine-run "build/windows-$1/bench/quorvane_bench.exe" --blocks "$(windows_path "$work/blocks.bin")" "$2" |
      tr -d '\r'
  fi
}
# Each place takes turns with dd, and the places with each other, so that a disturbance of the
# machine falls on all of them alike; dd goes first in one round and last in the next, so that
# neither always follows the other. The first round warms up.
for round in $(seq 0 $rounds); do
  for place in "${places[@]}"; do
    if ((round % 2 == 0)); then
      anchor=$(dd_seconds "$work/blocks.bin")
      passes=$(blocks_round "$place" "$round")
    else
      passes=$(blocks_round "$place" "$round")
      anchor=$(dd_seconds "$work/blocks.bin")
    fi
    [ "$round" -gt 0 ] || continue
    record "$place/dd" "$anchor"
    while read -r kib seconds rest; do
      if [ "$kib" = convert ]; then block_kib=$seconds kib=convert seconds=$rest; fi
      record "$place/$kib" "$seconds"
    done <<<"$passes"
  done
done
rm -f "$work/blocks.bin"

echo
echo "== the conversion's loop (read, rotate, write) at each block size against native dd bs=1M into a new"
echo "   file, 512 MiB, warm; median of $rounds rounds, each place taking turns with dd; seconds (×dd)"
printf '%-22s' block
for place in "${places[@]}"; do printf '%20s' "$place"; done
echo
for kib in 64 256 1024 2048 4096 convert dd; do
  case $kib in
    convert) printf '%-22s' "ConvertFile, $block_kib KiB" ;;
    dd) printf '%-22s' "dd bs=1M" ;;
    *) printf '%-22s' "$kib KiB" ;;
  esac
  for place in "${places[@]}"; do
    seconds=$(median_of "$place/$kib")
    printf '%12.3f (%5.3f)' "$seconds" "$(ratio "$seconds" "$(median_of "$place/dd")")"
  done
  echo
done

echo
echo "== peak resident memory of one conversion (native)"
peak_kib() {
  head -c "$2" /dev/urandom >"$work/$1.bin"
  /usr/bin/time -f %M -o "$work/$1.rss" build/bench/bench/quorvane_bench --convert "$work/$1.bin"
  rm -f "$work/$1.bin" "$work/$1chg.bin"
  cat "$work/$1.rss"
}
small=$(peak_kib small $((16 << 20)))
large=$(peak_kib large $((1 << 30)))
echo "16 MiB file: $small KiB; 1 GiB file: $large KiB; difference $((large - small)) KiB (goal: within one block, $block_kib KiB)"

# quorvane.exe as its user meets it. Each click-to-box run on the large file less one on a 2-byte
# file is the conversion itself: the program's start, the thread and the message box are in both.
click_rounds=7
head -c $((512 << 20)) /dev/urandom >"$work/click.bin"
printf '\x12\x34' >"$work/tiny.bin"
declare -A results
# One click-to-box round on one input, each program once after a warm-up: one median in ms a line.
click_round() {
  local edition=$1 input=$2 programs
  programs=("$(windows_path "$PWD/build/windows-$edition/src/shell/quorvane.exe")")
  [ -z "$before" ] || programs+=("$(windows_path "$work/before/build/windows-$edition/src/shell/quorvane.exe")")
  scripts/wine-run "build/windows-$edition/bench/quorvane_click_to_box.exe" --rounds 1 \
    "$(windows_path "$input")" "${programs[@]}" >"$work/wine.out" 2>&1 || { cat "$work/wine.out" >&2; return 1; }
  tr -d '\r' <"$work/wine.out" | sed -n 's/.*click to box median \([0-9.]*\) ms.*peak working set \([0-9]*\) KiB.*/\1 \2/p'
}
builds=(now)
[ -z "$before" ] || builds+=(before)
# Each edition takes turns with dd as above; the 2-byte run goes just before the large one.
for round in $(seq 0 $click_rounds); do
  for edition in "${editions[@]}"; do
    if ((round % 2 == 0)); then anchor=$(dd_seconds "$work/click.bin"); fi
    for input in tiny click; do results[$input]=$(click_round "$edition" "$work/$input.bin"); done
    if ((round % 2 == 1)); then anchor=$(dd_seconds "$work/click.bin"); fi
    [ "$round" -gt 0 ] || continue
    record "$edition/click-dd" "$(awk -v s="$anchor" 'BEGIN { print s * 1000 }')"
    for input in tiny click; do
      build=0
      while read -r ms peak; do
        record "$edition/${builds[build]}/$input" "$ms"
        record "$edition/${builds[build]}/peak" "$peak"
        build=$((build + 1))
      done <<<"${results[$input]}"
    done
  done
done
rm -f "$work/click.bin" "$work/tiny.bin"

echo
echo "== quorvane.exe under Wine, from \"Change\" to the message box: a 512 MiB file less a 2-byte one,"
echo "   against native dd bs=1M into a new file; median of $click_rounds rounds, each edition taking turns"
echo "   with dd; ms"
printf '%-16s %10s %10s %10s %10s %8s %18s\n' edition '512 MiB' '2 bytes' net 'dd bs=1M' net/dd 'peak working set'
for edition in "${editions[@]}"; do
  anchor=$(median_of "$edition/click-dd")
  for build in "${builds[@]}"; do
    large=$(median_of "$edition/$build/click") tiny=$(median_of "$edition/$build/tiny")
    net=$(awk -v a="$large" -v b="$tiny" 'BEGIN { print a - b }')
    peak=$(awk -v what="$edition/$build/peak" '$1 == what && $2 > m { m = $2 } END { print m }' "$times")
    printf '%-16s %10.1f %10.1f %10.1f %10.1f %8s %14s KiB\n' "$edition${before:+ ($build)}" \
      "$large" "$tiny" "$net" "$anchor" "$(ratio "$net" "$anchor")" "$peak"
  done
done
echo "(goal: net/dd at most 1.0 for each edition, on a quiet machine)"
