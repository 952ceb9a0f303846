#!/usr/bin/env bash
# Reset the ledger through the real window, then bring every record back by
# restoring the "reset" backup from the restore window's list.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
ledger_sql "insert into shouzhi(编号,日期,方向,项目,金额,备注) values
  (1,'2026-11-30','支','餐饮',125000,'午饭'),(2,'2026-12-01','收','工资',20000000,''),(3,'2026-12-01','支','交通',30000,'')"
before=$(ledger_sql "select count(*), sum(金额) from shouzhi")
[[ $before == "3|20155000" ]] || fail "ledger before the reset: '$before'"
start_qlv
window=$(logged_in_window)
click "$window" 238 25          # the "系统维护" tab
click "$window" 612 137         # its "账单导入" sub-page, the last tab in view
key "$window" ctrl+Tab          # on to "更多设置"
page_click() { click "$window" $((126 + $1)) $((152 + $2)); }

page_click 238 102              # "初始收支记录"
box=$(wait_window "警告")
answer "$box" Return               # Yes, the default
done_box=$(wait_window "Qelvo-家庭流水账(财务)速记软件")
answer "$done_box" Return
[[ $(ledger_sql "select count(*) from shouzhi") == 0 ]] || fail "the reset left records"
ls "$WORK/backups"/qlv-*-reset.dll >/dev/null 2>&1 || fail "no reset backup: $(ls -a "$WORK/backups" 2>&1)"

page_click 238 182              # "从备份恢复…"
list=$(wait_window "从备份恢复")
# The list comes with the newest copy, the reset backup, chosen. Without a
# window manager the new window does not get the keyboard focus, so its
# "恢复所选备份" (138 px from the right, 24 from the bottom) takes a click.
read -r width height < <(xdotool getwindowgeometry "$list" | awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
click "$list" $((width - 138)) $((height - 24))
confirm=$(wait_window "警告")
answer "$confirm" alt+y            # Yes; No is the default
restored() { [[ $(ledger_sql "select count(*) from shouzhi" 2>/dev/null) == 3 ]]; }
wait_until 120 "the restore did not bring the records back" restored
after=$(ledger_sql "select count(*), sum(金额) from shouzhi")
[[ $after == "$before" ]] || fail "ledger after the restore: '$after', expected '$before'"
[[ $(ledger_sql "pragma integrity_check") == "" ]] || fail "integrity check after the restore"
ls "$WORK/backups"/qlv-*-restore.dll >/dev/null 2>&1 || fail "no restore backup of the emptied ledger"
echo "backup: ok"
