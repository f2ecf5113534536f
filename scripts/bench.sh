#!/usr/bin/env bash
# Measures the conversion's speed against a plain copy and the word-at-a-time design, natively and
# under Wine for each Windows edition this machine can run, then its peak memory on a 16 MiB and a
# 1 GiB file (natively). Needs up to 4 GiB of free space in the temporary directory; everything made
# there is removed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

if why_not=$(scripts/i386-runs); then editions=(i386 x64); else editions=(x64); fi

cmake --preset bench >/dev/null
cmake --build --preset bench --target quorvane_bench
for edition in "${editions[@]}"; do
  cmake --preset "windows-$edition" >/dev/null
  cmake --build --preset "windows-$edition" --target quorvane_bench
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
