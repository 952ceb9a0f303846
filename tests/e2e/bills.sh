#!/usr/bin/env bash
# A bank's bill imported through the real file dialog and the bill import
# sub-page; the statistics page then shows its totals.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
mkdir "$WORK/bills"
cp "$(dirname "$0")/../fixtures/bills/bank-two-columns.csv" "$WORK/bills/bank.csv"
start_qlv
window=$(logged_in_window)
click "$window" 238 25          # the "系统维护" tab
click "$window" 527 137         # its "历史数据导入" sub-page
key "$window" ctrl+Tab          # on to "账单导入"
sleep 0.5
[[ -n ${QLV_E2E_SHOTS:-} ]] && screenshot "$QLV_E2E_SHOTS/bills-page.png"

# Controls at their page positions; the sub-page starts at (126, 152) in the window.
page_click() { click "$window" $((126 + $1)) $((152 + $2)); }
page_click 461 20               # "选择账单…"
dialog=$(wait_window "请选择一个账单文件")
type_text "$dialog" "$WORK/bills/bank.csv"
answer "$dialog" Return
wait_window_gone "$dialog"
sleep 1                         # the reader child reads the bill for the preview
[[ $(ledger_sql "select count(*) from shouzhi") == 0 ]] || fail "the preview wrote to the ledger"
[[ -n ${QLV_E2E_SHOTS:-} ]] && screenshot "$QLV_E2E_SHOTS/bills-preview.png"
page_click 468 52               # "导  入"; the copy is done once the records are there
imported() { [[ $(ledger_sql "select count(*) from shouzhi" 2>/dev/null) == 3 ]]; }
wait_until 60 "the bill's records did not reach the ledger" imported
done_box=$(wait_window "Qelvo-家庭流水账(财务)速记软件")   # the counts
answer "$done_box" Return
wait_window_gone "$done_box"
summary=$(ledger_sql "select count(*), sum(金额), group_concat(方向 || 项目, ' ') from shouzhi")
[[ $summary == "3|164567800|收其他收入 支其他支出 收其他收入" ]] || fail "ledger after the import: '$summary'"
# The statistics page lists the month's totals; the expense line is drawn in red.
click "$window" 100 25          # the "查询维护" tab
key "$window" ctrl+Tab          # on to "统计报表"
expense_line_drawn() { [[ $(red_pixels "$window" 402 90 296 337) -gt 50 ]]; }
wait_until 30 "the statistics page shows no expense total" expense_line_drawn
[[ -n ${QLV_E2E_SHOTS:-} ]] && screenshot "$QLV_E2E_SHOTS/bills-stats.png"
echo "bills: ok"
