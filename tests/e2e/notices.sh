#!/usr/bin/env bash
# After login the notice bar shows notice 0 within 3 s, and notice 12 at the
# third tick of the rotation (0, 0, 12, 2, …), every run the same.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
# Notice 0 is wide, notice 12 narrow, every other one empty: the amount of red
# in the notice link tells which is shown.
ledger_sql "update guanggao set 名称=''; update guanggao set 名称='重要通知重要通知重要通知重要通知' where 序号=0; update guanggao set 名称='一' where 序号=12"
started=$(date +%s%N)
start_qlv
window=$(wait_window "QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件")
sleep 0.3
key "$window" Return
logged_in=$(date +%s%N)

# The notice link: 389 × 13 at (360, 5) of the bar, which lies at (0, 469).
notice_shown() {
  local red
  red=$(red_pixels "$window" 360 474 389 13)
  if ((red > 100)); then echo wide; elif ((red > 0)); then echo narrow; else echo empty; fi
}
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

states=()
first_wide=
first_narrow=
while (($(ms_since "$started") < 13000)); do
  shown=$(notice_shown)
  [[ $shown == wide && -z $first_wide ]] && first_wide=$(ms_since "$logged_in")
  [[ $shown == narrow && -z $first_narrow ]] && first_narrow=$(ms_since "$started")
  [[ ${#states[@]} -gt 0 && ${states[-1]} == "$shown" ]] || states+=("$shown")
  sleep 0.2
done
echo "notice link showed: ${states[*]}; notice 0 ${first_wide} ms after login, notice 12 ${first_narrow} ms after start"

[[ -n $first_wide ]] && ((first_wide <= 3000)) || fail "notice 0 not shown within 3 s of login"
sequence=" ${states[*]} "
[[ $sequence == *" wide narrow empty "* ]] || fail "notices shown in the order: ${states[*]}"
# Ticks come 2 s apart from window creation: the third at about 6 s.
((first_narrow >= 4500 && first_narrow <= 10000)) || fail "notice 12 first shown $first_narrow ms after start"
echo "notices: ok"
