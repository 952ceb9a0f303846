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
import_history "$window" "$WORK/old/qlv.dll"
# The copy is one transaction: all records are there once it has committed.
# The reader child and the copy take a few seconds on an idle machine, many
# times that on a busy one.
records() { [[ $(ledger_sql "select count(*) from shouzhi" 2>/dev/null) == 1000 ]]; }
wait_until 120 "the 1,000 imported records did not arrive" records

summary=$(ledger_sql "select count(*), sum(金额), min(日期), max(日期), sum(备注 like '备注%') from shouzhi")
# Record i carries the amount i + (i mod 100)/100; dates run from 2010-01-02.
expected="1000|5009950000|2010-01-02|2012-09-27|1000"
[[ $summary == "$expected" ]] || fail "ledger after the import: '$summary', expected '$expected'"
one=$(ledger_sql "select 日期, 方向, 项目, 金额, 备注 from shouzhi where 备注='备注437'")
[[ $one == "2011-03-14|支|导入7|4373700|备注437" ]] || fail "record 437 reads '$one'"
echo "import: ok"
