#!/usr/bin/env bash
# Import a generated Jet ledger of 1,000 records through the real file dialog
# and find every one of them in the ledger file.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
mkdir "$WORK/old"
python3 "$(dirname "$0")/../tools/make_jet_ledger.py" "$WORK/old/qlv.dll" 1000
start_qlv
window=$(logged_in_window)
click "$window" 238 25          # the "系统维护" tab
click "$window" 527 137         # its "历史数据导入" sub-page

# Controls at their page positions; the sub-page starts at (126, 152) in the window.
page_click() { click "$window" $((126 + $1)) $((152 + $2)); }
page_click 460 52               # "...": the file dialog opens with the name box focused
dialog=$(wait_window "请选择一个历史数据库（文件名qlv.dll）")
type_text "$dialog" "$WORK/old/qlv.dll"
key "$dialog" Return
sleep 0.5
page_click 261 173              # "导  入"; the copy is done once the records are there
for _ in $(seq 100); do
  [[ $(ledger_sql "select count(*) from shouzhi" 2>/dev/null) == 1000 ]] && break
  sleep 0.1
done

summary=$(ledger_sql "select count(*), sum(金额), min(日期), max(日期), sum(备注 like '备注%') from shouzhi")
# Record i carries the amount i + (i mod 100)/100; dates run from 2010-01-02.
expected="1000|5009950000|2010-01-02|2012-09-27|1000"
[[ $summary == "$expected" ]] || fail "ledger after the import: '$summary', expected '$expected'"
one=$(ledger_sql "select 日期, 方向, 项目, 金额, 备注 from shouzhi where 备注='备注437'")
[[ $one == "2011-03-14|支|导入7|4373700|备注437" ]] || fail "record 437 reads '$one'"
echo "import: ok"
