#!/usr/bin/env bash
# The real qlv opens its window on a starter ledger, and ends with exit code 1
# after its error box when the folder holds no ledger.
source "$(dirname "$0")/lib.sh"
start_display

new_ledger
start_qlv
window=$(wait_window "QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件")
[[ -n $window ]] || fail "main window not found"
kill "$QLV_PID"; wait "$QLV_PID" 2>/dev/null || true; QLV_PID=

rm "$WORK/qlv.dll"
start_qlv
box=$(wait_window "Application Error")
xdotool search --name "^QelvoV4.0" >/dev/null 2>&1 && fail "main window shown although start-up failed"
sleep 0.5
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null || true
xdotool key Return
wait_qlv
[[ $QLV_EXIT == 1 ]] || fail "exit code $QLV_EXIT, expected 1"
[[ ! -e $WORK/qlv.dll ]] || fail "a ledger file appeared"
echo "startup: ok"
