#!/usr/bin/env bash
# Checks that the sources keep their format and that README.md and docs/ point at nothing missing
# (scripts/check-docs). Then builds and runs every test: the core natively under AddressSanitizer and
# UndefinedBehaviorSanitizer, the docs check's own test with it, then both Windows editions under
# Wine, with a virtual display when there is no real one, then the release in dist/
# (scripts/release.sh), whose files the tests read back, then each edition's test bundle
# (scripts/bundle.sh) under Wine as Windows would see it. Where this machine cannot run 32-bit
# programs, the i386 edition is built and read back as a file by the x64 edition's tests instead of
# being run; the summary at the end says which editions ran.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The sources keep the committed format.
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# README.md and docs/ point at nothing that a clone lacks: files, headings, scripts and presets.
scripts/check-docs

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
summary=()
# scripts/wine-run writes down here every program that Wine failed to start and that it started again.
export QUORVANE_RESTART_LOG=$logs/restarts

# Runs the tests of one preset, keeping ctest's report to count them afterwards.
run_tests() { scripts/with-display ctest --preset "$1" | tee "$logs/$1"; }
# How many tests a preset ran, every one of which passed (the command stops at a failure), and how
# many of those skipped themselves.
passed() {
  local ran skipped
  ran=$(grep -o 'tests failed out of [0-9]*' "$logs/$1" | grep -o '[0-9]*$')
  skipped=$(grep -cE '^\s+[0-9]+ - .*\(Skipped\)$' "$logs/$1" || true)
  echo "$((ran - skipped)) passed, $skipped skipped, of $ran"
}

cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host | tee "$logs/host"
summary+=("core natively on $(uname -m) Linux, with sanitizers, tests: $(passed host)")

# A short run of each fuzz target (25 s each); `scripts/fuzz.sh 600` runs them longer.
scripts/fuzz.sh 25

for edition in i386 x64; do
  cmake --preset "windows-$edition" >/dev/null
  cmake --build --preset "windows-$edition"
done

# The release in dist/, which checks itself: the stack protector is in both programs, and a second
# build of them in another folder gives the same bytes.
scripts/release.sh

runs=(x64)
if why_not=$(scripts/i386-runs); then
  runs=(i386 x64)
  run_tests windows-i386
  summary+=("Windows i386 edition (quorvane.exe as designed) run under Wine, tests: $(passed windows-i386)")
else
  run_tests windows-i386-as-file
  summary+=("Windows i386 edition built and checked as a file but NOT RUN, because $why_not; the x64 edition read back its resources, version record, icon, PE32 header, GUI subsystem and imports, tests: $(passed windows-i386-as-file)")
fi
run_tests windows-x64
summary+=("Windows x64 edition run under wine64, tests: $(passed windows-x64)")

# What is released, read back as a file: the same resources, version record and headers.
run_tests dist-i386
run_tests dist-x64
summary+=("release in dist/ built twice in two folders to the same bytes, stack protector in both editions; the x64 edition read back each released quorvane.exe, tests: $(passed dist-i386) for i386, $(passed dist-x64) for x64")

# Each edition's test bundle, and each that this machine runs, under Wine as Windows would see it:
# unpacked on drive C: of a fresh prefix without drive Z:, the runner started with cmd.exe.
scripts/bundle.sh
for edition in "${runs[@]}"; do
  scripts/with-display scripts/run-bundle-under-wine "$edition" | tee "$logs/bundle-$edition"
  counts=$(grep -E '^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' "$logs/bundle-$edition")
  reasons=$(sed -n '/^Skipped, by reason:$/,$p' "$logs/bundle-$edition" | tail -n +2 |
    sed -E 's/^ *([0-9]+) +/\1 × /' | paste -sd ';' | sed 's/;/; /g')
  summary+=("Windows $edition test bundle (build/bundles/quorvane-tests-$edition.zip) run by its run-tests.cmd under Wine's cmd.exe, on C: of a fresh prefix without drive Z:, tests: $counts; skipped: ${reasons:-none}")
done
[ "${#runs[@]}" = 2 ] || summary+=("Windows i386 test bundle built but NOT RUN, because $why_not")

# Wine's failed starts, each run once more by scripts/wine-run: counted and named. A test that ran
# and failed is never run again: the command stops at it.
if [ -s "$QUORVANE_RESTART_LOG" ]; then
  summary+=("$(wc -l <"$QUORVANE_RESTART_LOG") restarts after Wine failed to start a program: $(paste -sd ';' "$QUORVANE_RESTART_LOG")")
else
  summary+=("no restart: Wine started every program")
fi

echo
printf 'test: %s\n' "${summary[@]}"
