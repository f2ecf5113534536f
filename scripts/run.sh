#!/usr/bin/env bash
# Builds quorvane.exe and starts it under Wine: the i386 edition, the program as designed, where this
# machine can run 32-bit programs, and otherwise the x64 edition. Without a display it runs under
# Xvfb, where nobody sees it: the script says so, and it ends when the program does.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if why_not=$(scripts/i386-runs); then
  edition=i386
  echo "run: starting the i386 edition of quorvane.exe" >&2
else
  edition=x64
  echo "run: starting the x64 edition of quorvane.exe, since $why_not" >&2
fi
cmake --preset "windows-$edition" >/dev/null
cmake --build --preset "windows-$edition" --target quorvane

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display here; starting quorvane under Xvfb (invisible). Stop it with Ctrl+C." >&2
fi
exec scripts/with-display scripts/wine-run "build/windows-$edition/src/shell/quorvane.exe"
