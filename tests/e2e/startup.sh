#!/usr/bin/env bash
# The real qlv opens its window on a starter ledger, and ends with exit code 1
# after its error box when the folder holds no ledger, or a ledger whose
# amount column another program declared as text (that file left as it was).
source "$(dirname "$0")/lib.sh"
start_display

# Answers the start-up error box with Return and waits for qlv to end.
answer_startup_error() {
  local box
  box=$(wait_window "Application Error")
  xdotool search --name "^QelvoV4.0" >/dev/null 2>&1 && fail "main window shown although start-up failed"
  answer "$box" Return
  wait_window_gone "$box"
  wait_qlv
}

new_ledger
start_qlv
window=$(wait_window "QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件")
[[ -n $window ]] || fail "main window not found"
kill "$QLV_PID"; wait "$QLV_PID" 2>/dev/null || true; QLV_PID=

rm "$WORK/qlv.dll"
start_qlv
answer_startup_error
[[ $QLV_EXIT == 1 ]] || fail "exit code $QLV_EXIT, expected 1"
[[ ! -e $WORK/qlv.dll ]] || fail "a ledger file appeared"

new_ledger
ledger_sql "PRAGMA writable_schema=1; update sqlite_master set sql=replace(sql,'金额 integer,','金额 text,') where name='shouzhi'"
[[ $(ledger_sql "select count(*) from sqlite_master where sql like '%金额 text,%'") == 1 ]] || fail "the column was not changed"
cp "$WORK/qlv.dll" "$WORK/before"
start_qlv
answer_startup_error
[[ $QLV_EXIT == 1 ]] || fail "exit code $QLV_EXIT on a text amount column, expected 1"
cmp -s "$WORK/qlv.dll" "$WORK/before" || fail "the refused ledger was changed"
[[ ! -e $WORK/backups ]] || fail "a backup was made of the refused ledger"
echo "startup: ok"
