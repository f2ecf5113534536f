#!/usr/bin/env bash
# Measures the conversion's speed against a plain copy and the word-at-a-time design, natively and
# under Wine for each Windows edition this machine can run, then its peak memory on a 16 MiB and a
# 1 GiB file (natively), then quorvane.exe as its user meets it: the time from "Change" to the
# message box on a 512 MiB file, with the program's peak memory. Needs up to 4 GiB of free space in
# the temporary directory; everything made there is removed.
#
#   scripts/bench.sh [--before REVISION]
#
# With --before, quorvane.exe is also built as it was at that revision (a commit, a branch), and the
# two take turns in the same run of the click-to-box timer.
set -euo pipefail
cd "$(dirname "$0")/.."
before=
if [ "${1:-}" = --before ]; then before=${2:?bench.sh: --before needs a revision}; fi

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
echo "16 MiB file: $small KiB; 1 GiB file: $large KiB; difference $((large - small)) KiB (goal: within 1024 KiB)"

# Wine sees the Unix file system as drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }
head -c $((512 << 20)) /dev/urandom >"$work/click.bin"
for edition in "${editions[@]}"; do
  echo
  echo "== Windows $edition edition under Wine: from \"Change\" to the message box, 512 MiB file"
  programs=("$(windows_path "$PWD/build/windows-$edition/src/shell/quorvane.exe")")
  [ -z "$before" ] || programs+=("$(windows_path "$work/before/build/windows-$edition/src/shell/quorvane.exe")")
  scripts/with-display scripts/wine-run "build/windows-$edition/bench/quorvane_click_to_box.exe" \
    "$(windows_path "$work/click.bin")" "${programs[@]}" >"$work/wine.out" 2>&1 || { cat "$work/wine.out"; exit 1; }
  tr -d '\r' <"$work/wine.out"
done
