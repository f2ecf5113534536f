#!/usr/bin/env bash
# Builds the release in dist/: each edition's quorvane.exe without debug symbols, i386/quorvane.exe
# and x64/quorvane.exe, the licence beside them, LICENSE, and SHA256SUMS for all three. Then checks
# what a user cannot see: that the stack protector guards the program's functions, and that a second
# build, from a copy of these sources in another folder, gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

editions=(i386 x64)
declare -A target=([i386]=i686-w64-mingw32 [x64]=x86_64-w64-mingw32)

# Builds the program of each edition in the source tree $1 and writes that tree's dist/.
make_dist() {
  local sources=$1 edition
  rm -rf "$sources/dist"
  for edition in "${editions[@]}"; do
    (cd "$sources" && cmake --preset "windows-$edition" >/dev/null &&
      cmake --build --preset "windows-$edition" --target quorvane)
    mkdir -p "$sources/dist/$edition"
    # strip puts the time of its own run in the header unless told this one.
    SOURCE_DATE_EPOCH=0 "${target[$edition]}-strip" -o "$sources/dist/$edition/quorvane.exe" \
      "$sources/build/windows-$edition/src/shell/quorvane.exe"
  done
  cp "$sources/LICENSE" "$sources/dist/LICENSE"
  (cd "$sources/dist" && sha256sum i386/quorvane.exe x64/quorvane.exe LICENSE >SHA256SUMS &&
    sha256sum -c --quiet SHA256SUMS)
}

make_dist .

# The functions that call the stack protector's failure handler, read from the program before it
# was stripped (with -fstack-protector-strong every function with a local array or a local whose
# address is taken).
for edition in "${editions[@]}"; do
  guarded=$("${target[$edition]}-objdump" -d "build/windows-$edition/src/shell/quorvane.exe" |
    awk '/^[0-9a-f]+ <.*>:$/ { f = $2 } /call +[0-9a-f]+ <_*_stack_chk_fail>$/ { print f }' | sort -u | wc -l)
  if [ "$guarded" -eq 0 ]; then
    echo "release: the $edition edition has no stack protector: no function calls __stack_chk_fail" >&2
    exit 1
  fi
  echo "release: stack protector in $guarded functions of the $edition edition"
done

# Another folder, so that a build path or the time would show as a difference.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tar -c --exclude=./build --exclude=./dist --exclude=./.git . | tar -x -C "$copy"
make_dist "$copy"
if grep -rlF -e "$PWD" -e "$copy" dist "$copy/dist" >&2; then
  echo "release: these files hold the folder they were built in" >&2
  exit 1
fi
if ! differences=$(diff -r dist "$copy/dist"); then
  echo "$differences" >&2
  echo "release: NOT REPRODUCIBLE: a second build in another folder differs from dist/" >&2
  exit 1
fi
echo "release: built twice, here and in another folder: the same bytes"

for edition in "${editions[@]}"; do
  echo "release: dist/$edition/quorvane.exe, $(stat -c %s "dist/$edition/quorvane.exe") bytes"
done
echo "release: dist/LICENSE, $(stat -c %s dist/LICENSE) bytes"
echo "release: dist/SHA256SUMS:"
cat dist/SHA256SUMS
