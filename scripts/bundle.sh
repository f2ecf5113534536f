#!/usr/bin/env bash
# Builds the test bundle of each edition, build/bundles/quorvane-tests-EDITION.zip: every Windows
# test program with its helpers, the quorvane.exe they test, the resource script they read back,
# and run-tests.cmd, which runs them all on Windows from wherever the zip is unpacked. Built again
# from the same sources, each zip is the same bytes. `bundle.sh x64` builds one edition only.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

if [ $# -gt 0 ]; then editions=("$@"); else editions=(i386 x64); fi
declare -A target=([i386]=i686-w64-mingw32 [x64]=x86_64-w64-mingw32)
mkdir -p build/bundles
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

# The zip of the folder $1, the same bytes whenever its files are: one time for every file, fixed
# modes, a fixed order, and no extra fields (owners, Unix times).
zip_folder() {
  local folder=$1 zip=$2
  find "$folder" -exec touch -h -d '2000-01-01 00:00:00 UTC' {} +
  find "$folder" -type f -exec chmod 644 {} +
  find "$folder" -type d -exec chmod 755 {} +
  rm -f "$zip"
  (cd "$(dirname "$folder")" && find "$(basename "$folder")" | LC_ALL=C sort | TZ=UTC zip -X -D -q "$zip" -@)
}

for edition in "${editions[@]}"; do
  build=build/windows-$edition
  cmake --preset "windows-$edition" >/dev/null
  cmake --build --preset "windows-$edition"

  folder=$staging/quorvane-tests-$edition
  mkdir -p "$folder"
  # Test programs, the helpers they start from beside themselves and the DLLs that these look for
  # there; the program as the tests have it beside them, with its resource script.
  for program in $(find "$build/tests" -maxdepth 2 \( -name '*.exe' -o -name '*.dll' \) | LC_ALL=C sort); do
    SOURCE_DATE_EPOCH=0 "${target[$edition]}-strip" -o "$folder/$(basename "$program")" "$program"
  done
  cp "$build/tests/gui/quorvane.rc" tests/bundle/run-tests.cmd "$folder/"

  if grep -rlF -e "$PWD" "$folder" >&2; then
    echo "bundle: these files hold the folder they were built in" >&2
    exit 1
  fi
  zip=$PWD/build/bundles/quorvane-tests-$edition.zip
  zip_folder "$folder" "$zip"
  zip_folder "$folder" "$staging/again.zip"
  if ! cmp -s "$zip" "$staging/again.zip"; then
    echo "bundle: NOT REPRODUCIBLE: the $edition bundle zipped twice differs" >&2
    exit 1
  fi
  echo "bundle: build/bundles/quorvane-tests-$edition.zip, $(find "$folder" -name '*_tests.exe' | wc -l) test programs, $(stat -c %s "$zip") bytes"
done
