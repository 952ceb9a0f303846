#!/usr/bin/env bash
# Add a category on the maintenance sub-page, give it sort number 10 on the
# ordering sub-page, find it first in the entry page's list and record with it.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
start_qlv
window=$(logged_in_window)

# Pages of the main page control start at (2, 51) in the window, the
# maintenance sub-pages at (125, 153).
page_click() { click "$window" $((2 + $1)) $((51 + $2)); }
sub_click() { click "$window" $((125 + $1)) $((153 + $2)); }
notice_ok() {
  local notice
  notice=$(wait_window "$1")
  answer "$notice" Return
  sleep 0.3
  # Without a window manager the main window takes the focus back only when told.
  xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.2
}

# "增删" shows while the category box has the focus.
page_click 300 159              # direction box
key "$window" Return            # "支"
page_click 300 199              # category box: drops its list
key "$window" Escape
page_click 404 193              # "增删"
sub_click 318 58                # direction box
key "$window" Return            # "支"
sub_click 300 98                # name box: loads the direction's names
type_text "$window" "Brunch"
sub_click 231 156               # "确认添加"
notice_ok "Qelvo-家庭流水账(财务)速记软件"
[[ $(ledger_sql "select count(*) from fenlei where 方向='支' and 分类='Brunch'") == 1 ]] \
  || fail "the category was not added"

sub_click 96 14                 # back to the entry page
page_click 300 199
key "$window" Escape
page_click 406 209              # "升降"

# 餐饮 holds 10 in a new ledger: it moves to 12 first, so that the new
# category alone leads with 10.
sub_click 150 60                # first data row: 餐饮
sub_click 423 138               # number box: its list drops down
key "$window" Down
key "$window" Down
key "$window" Return            # "12"
sub_click 408 172               # "保   存"
# Brunch, with the default number, follows the eleven other expense
# categories: the keyboard brings it into view, on the sixth line, where a
# click takes it.
sub_click 150 60
for _ in $(seq 11); do key "$window" Down; done
sub_click 150 160
sub_click 423 138
key "$window" Home
key "$window" Return            # "10"
sub_click 408 172
numbers_saved() {
  numbers=$(ledger_sql "select 分类, 序号 from fenlei where 方向='支' and 分类 in ('餐饮','Brunch') order by 分类")
  [[ $numbers == $'Brunch|10\n餐饮|12' ]]
}
wait_until 30 "sort numbers are not saved as Brunch 10, 餐饮 12" numbers_saved

sub_click 45 14                 # "<=返回收支录入界面"
page_click 300 159              # direction box
key "$window" Return            # "支"
page_click 300 199              # category box: loads and drops its list
key "$window" Return            # the first category; the focus moves to the amount
type_text "$window" "8"
page_click 522 252              # "录入"
notice_ok "Qelvo-家庭流水账(财务)速记软件"

stored=$(ledger_sql "select 方向, 项目, 金额 from shouzhi")
[[ $stored == "支|Brunch|80000" ]] || fail "stored '$stored', expected the new category first"
echo "categories: ok"
