#!/usr/bin/env bash
# The rules of scripts/wine-run, case by case, with Wine's own cmd.exe in the prefix that WINEPREFIX
# names: only a run that printed nothing and ended as a failed start is started once more; Wine's
# messages never mix with a program's output; every failed run keeps them in a log that its output
# names, and one that printed nothing shows their end as well.
# Usage: wine_run_test.sh WINE_RUN i386|x64
set -uo pipefail
wine_run=$1 edition=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUORVANE_RESTART_LOG=$work/restarts
wine_message='^[0-9a-f]{4,}:(err|warn|fixme|trace):'
failures=0

fail() {
  echo "$case: $*"
  failures=$((failures + 1))
}

# check CASE STATUS RESTARTS REPORT WINEDEBUG COMMAND...
#   REPORT: none (no failure line), printed (a failure line naming the log) or silent (the same,
#   saying it printed nothing, followed by Wine's last messages); WINEDEBUG empty: wine-run's own.
check() {
  case=$1
  local expected_status=$2 expected_restarts=$3 report=$4 debug=$5
  shift 5
  : >"$QUORVANE_RESTART_LOG"
  local status=0
  WINEDEBUG=$debug "$wine_run" --edition "$edition" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$expected_status" ] || fail "exit status $status, expected $expected_status"
  local restarts
  restarts=$(wc -l <"$QUORVANE_RESTART_LOG")
  [ "$restarts" = "$expected_restarts" ] || fail "$restarts restarts, expected $expected_restarts"
  local line log
  line=$(grep -a '^wine-run: .* ended with status' "$work/err")
  log=${line##*: }
  case $report in
    none) [ -z "$line" ] || fail "a failure was reported: $line" ;;
    printed) [[ $line == *" ended with status $status; Wine's messages: "* ]] || fail "reported: '$line'" ;;
    silent) [[ $line == *" ended with status $status and printed nothing; Wine's messages ("* ]] || fail "reported: '$line'" ;;
  esac
  if [ -n "$line" ]; then
    if [ -f "$log" ]; then
      [ "$(sed -n 2p "$log")" = "exit status $status" ] || fail "the log $log does not give the status"
      cp "$log" "$work/log"
      rm -f "$log"
    else
      fail "no log at '$log'"
    fi
  fi
  # Wine's messages go to the log; only a run that printed nothing shows them, after its failure line.
  if [ "$report" != silent ] && grep -aqE "$wine_message" "$work/out" "$work/err"; then
    fail "Wine's messages mixed with the program's output"
  fi
}

check Passes 0 0 none '' cmd.exe /c exit 0
check FailedStartIsStartedOnceMore 66 1 silent '' cmd.exe /c exit 66
check PrintedWithAFailedStartsStatusStands 66 0 printed '' cmd.exe /c 'echo hello & exit 66'
grep -aq hello "$work/out" || fail "the program's output is lost"
check SilentFailureShowsWinesMessages 3 0 silent trace+process cmd.exe /c exit 3
grep -aqE "$wine_message" "$work/err" || fail "no Wine message shown after a failure that printed nothing"
check WineMessagesKeptApart 4 0 printed trace+process cmd.exe /c 'echo hello & exit 4'
grep -aq hello "$work/out" || fail "the program's output is lost"
grep -aqE "$wine_message" "$work/log" || fail "Wine's messages are not in the log"

[ "$failures" = 0 ] && echo "all cases passed"
exit $((failures > 0))
