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
# Wine's own words when it could not map the shared page; here cmd.exe says them, as Wine would
# (but for the line's end).
shared_page_unmapped='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
check SharedPageUnmappedIsStartedOnceMore 1 1 silent '' cmd.exe /c "echo $shared_page_unmapped>&2& exit 1"
check OtherWineMessageWithStatusOneStands 1 0 silent '' cmd.exe /c "echo ${shared_page_unmapped/c0000018/c0000017}>&2& exit 1"
check SharedPageUnmappedWithOutputStands 1 0 printed '' cmd.exe /c "echo hello& echo $shared_page_unmapped>&2& exit 1"
grep -aq hello "$work/out" || fail "the program's output is lost"
check SilentFailureShowsWinesMessages 3 0 silent trace+process cmd.exe /c exit 3
grep -aqE "$wine_message" "$work/err" || fail "no Wine message shown after a failure that printed nothing"
check WineMessagesKeptApart 4 0 printed trace+process cmd.exe /c 'echo hello & exit 4'
grep -aq hello "$work/out" || fail "the program's output is lost"
grep -aqE "$wine_message" "$work/log" || fail "Wine's messages are not in the log"

# wine64 runs without address randomisation where the system allows it: its heap then cannot lie where
# Windows' shared page must go. Wine opens files in its server, so a Windows program cannot read its
# own /proc entry: the running process is looked up from here.
if [ "$edition" = x64 ] && setarch x86_64 -R true 2>/dev/null; then
  case=AddressRandomisationOff
  marker=wine-run-test-$$
  "$wine_run" --edition x64 cmd.exe /c "ping -n 3 127.0.0.1 >nul & rem $marker" >/dev/null 2>&1 &
  personality=
  for _ in $(seq 100); do
    for pid in $(pgrep -f "$marker"); do
      [ "$(readlink "/proc/$pid/exe")" = /usr/lib/wine/wine64 ] && personality=$(cat "/proc/$pid/personality")
    done
    [ -n "$personality" ] && break
    sleep 0.05
  done
  wait
  [ "$personality" = 00040000 ] || fail "wine64's personality is '$personality', not ADDR_NO_RANDOMIZE"
fi

[ "$failures" = 0 ] && echo "all cases passed"
exit $((failures > 0))
