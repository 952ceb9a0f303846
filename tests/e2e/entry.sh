#!/usr/bin/env bash
# Log in, enter a record with keyboard and mouse, and find it in the ledger file.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
start_qlv
window=$(wait_window "QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件")

# The login box has the focus; the starter ledger's password is empty.
key "$window" Return

# Controls at their page positions; the page starts at (2, 51) in the window.
page_click() { click "$window" $((2 + $1)) $((51 + $2)); }
page_click 300 159          # direction box: its list drops down
key "$window" Return        # "支", the first item
page_click 300 199          # category box: loads and drops down its list
key "$window" Return        # the first category; the focus moves to the amount
type_text "$window" "1x2"     # the key filter drops the letter
key "$window" Return        # and moves the focus on to the remark box
type_text "$window" " lunch "
page_click 518 213          # keypad "."
page_click 454 176          # keypad "5"
page_click 522 252          # "录入"
notice=$(wait_window "Qelvo-家庭流水账(财务)速记软件")
answer "$notice" Return

stored=$(ledger_sql "select 日期, 方向, 项目, 金额, 备注 from shouzhi")
expected="$(date +%F)|支|餐饮|125000|lunch"
[[ $stored == "$expected" ]] || fail "stored '$stored', expected '$expected'"
echo "entry: ok"
