#!/usr/bin/env bash
# Records entered before show on the query page, expenses in red; a search
# narrows the list.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
ledger_sql "insert into shouzhi(编号,日期,方向,项目,金额,备注) values
  (1,'2024-03-01','支','餐饮',125000,'午饭'),
  (2,'2024-03-02','收','工资',50000000,'三月 salary'),
  (3,'2024-03-03','支','交通',80000,'地铁')"
start_qlv
window=$(logged_in_window)
click "$window" 100 25          # the "查询维护" tab
sleep 0.5

# The grid's rows lie below its title row, inside the page at (2, 51).
grid=(30 120 740 60)
red_over() { red=$(red_pixels "$window" "${grid[@]}"); ((red > $1)); }
red_none() { red=$(red_pixels "$window" "${grid[@]}"); ((red == 0)); }
wait_until 30 "no expense rows in red on the query page" red_over 20
echo "red before search: $red"

click "$window" $((2 + 160)) $((51 + 20))   # the keyword box
# xdotool types a character outside the keyboard map by mapping a spare key
# to it for a moment: a busy program reads that key after the map is back and
# gets another character. The keyword is typed in ASCII.
type_text "$window" "salary"
key "$window" Return
wait_until 30 "the search for an income remark still shows red rows" red_none
echo "red after search: $red"
echo "query: ok"
