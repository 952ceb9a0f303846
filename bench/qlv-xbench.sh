#!/usr/bin/env bash
# The user actions of the query and statistics pages timed through the real
# window: qlv under Xvfb on a ledger folder (bench/qlv-genledger makes one of
# any size), each action sent as an X event and timed to the end of the
# repaint it causes (qlv-xbench), min and median of RUNS.
#
#   bench/qlv-xbench.sh BUILD LEDGERFOLDER [RUNS] [WORD]
#
# BUILD holds app/qlv and bench/qlv-xbench (QLV_APP names another qlv, to
# time an older build with the same probe; QLV_XBENCH_SHOTS a folder for a
# screenshot after each action, to check what was painted). WORD is the common search word
# (超市 by default). The ledger must open with an empty login password, as
# a new one does. Window positions are those of the 793x493 main window.
set -euo pipefail

BUILD=${1:?usage: qlv-xbench.sh BUILD LEDGERFOLDER [RUNS] [WORD]}
LEDGER=${2:?usage: qlv-xbench.sh BUILD LEDGERFOLDER [RUNS] [WORD]}
BUILD=$(cd "$BUILD" && pwd)
RUNS=${3:-5}
WORD=${4:-超市}
APP=${QLV_APP:-$BUILD/app/qlv}
PROBE=$BUILD/bench/qlv-xbench
WORK=$(mktemp -d)
unset QT_QPA_PLATFORM
export http_proxy=http://127.0.0.1:1 https_proxy=http://127.0.0.1:1 no_proxy=
XVFB_PID= QLV_PID=
cleanup() {
  [[ -n $QLV_PID ]] && kill "$QLV_PID" 2>/dev/null || true
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
  [[ -s $WORK/display ]] && { export DISPLAY=:$(head -1 "$WORK/display"); xdotool getmouselocation >/dev/null 2>&1 && break; }
  sleep 0.1
done

# start_qlv: qlv on the ledger, logged in; sets window.
start_qlv() {
  (cd "$LEDGER" && exec "$APP") >"$WORK/qlv.log" 2>&1 &
  QLV_PID=$!
  window=
  for _ in $(seq 600); do
    window=$(xdotool search --name "^QelvoV4.0 " 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || { echo "qlv did not show its window" >&2; cat "$WORK/qlv.log" >&2; exit 1; }
  sleep 1
  xdotool key --window "$window" Return 2>/dev/null   # the login, empty password
  sleep 3
}
stop_qlv() { kill "$QLV_PID" 2>/dev/null || true; wait "$QLV_PID" 2>/dev/null || true; QLV_PID=; }
start_qlv
eval "$(xdotool getwindowgeometry --shell "$window")"   # X, Y of the main window on the screen

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep "${3:-0.5}"; }
key() { xdotool key --window "$window" "$1" 2>/dev/null; sleep "${2:-0.5}"; }
# Waits until the window has been still for a moment (a long list may still be counting).
settle() { "$PROBE" "$window" root 0 0 1280 800 wait >/dev/null; }

# time_action NAME PREPARE... -- PROBE-ARGS...: RUNS times PREPARE (untimed) then the probe.
time_action() {
  local name=$1; shift
  local prepare=() probe=()
  while [[ $1 != -- ]]; do prepare+=("$1"); shift; done
  shift
  probe=("$@")
  local times=()
  for _ in $(seq "$RUNS"); do
    eval "${prepare[*]}"
    settle
    times+=("$("$PROBE" "${probe[@]}")")
  done
  [[ -n ${QLV_XBENCH_SHOTS:-} ]] && import -window root "$QLV_XBENCH_SHOTS/${name//[^A-Za-z0-9]/_}.png" 2>/dev/null || true
  printf '%s\n' "${times[@]}" | sort -g | awk -v name="$name" '
    { v[NR] = $1 } END {
      if (v[1] == "none") { printf "%-44s no repaint\n", name; exit }
      printf "%-44s min %9.1f ms   median %9.1f ms   (%s runs)\n", name, v[1], v[int((NR + 1) / 2)], NR }'
}

# The query page: the grid's rows.
QUERY_ROWS=(28 118 712 300)
click 100 25 1                                   # "查询维护"
all_records="click 680 71 1"                     # "所有收支", untimed
typed() { echo "click 277 71 0.3; xdotool key --window $window ctrl+a BackSpace; xdotool type --window $window --delay 20 '$1'; sleep 0.3"; }

time_action "search for a common word ($WORD), first screen" "$all_records; $(typed "$WORD")" -- \
  "$window" "$window" "${QUERY_ROWS[@]}" key 0xff0d
time_action "search matching nothing" "$all_records; $(typed 'qlv无此词')" -- \
  "$window" "$window" "${QUERY_ROWS[@]}" key 0xff0d
# A key typed into the search box while a search matching nothing still reads:
# the window answers at once when the scan does not hold it.
SEARCH_BOX=(157 61 241 21)
time_action "typing while a search matching nothing reads" \
  "$all_records; $(typed 'qlv无此词'); xdotool key --window $window Return" -- \
  "$window" "$window" "${SEARCH_BOX[@]}" key 0x61
time_action "Ctrl+End after a search for $WORD" "$all_records; $(typed "$WORD"); key Return 4; click 200 168 0.5" -- \
  "$window" "$window" "${QUERY_ROWS[@]}" key 0xff57 ctrl
time_action "Ctrl+End in the query grid" "$all_records; click 200 168 0.5" -- \
  "$window" "$window" "${QUERY_ROWS[@]}" key 0xff57 ctrl
time_action "所有收支 after Ctrl+End" "click 200 168 0.3; key ctrl+End 1" -- \
  "$window" "$window" "${QUERY_ROWS[@]}" click 680 71

# The statistics page, year lines: the title, the breakdown and the totals.
click 170 25 1                                   # "统计报表"
click 749 192 1                                  # "年"
STATS=(30 55 670 370)
time_action "year-line breakdown (second line)" "click 500 121 1" -- "$window" "$window" "${STATS[@]}" click 500 141
time_action "year-line breakdown (first line)" "click 500 141 1" -- "$window" "$window" "${STATS[@]}" click 500 121

# The detail window (661x390) opens over the middle of the main window: a
# rectangle inside it is watched, since the main window around it goes on
# repainting on its own (the notice bar's ticks), which the long quiet time
# would count as part of the opening. Once a modal window has closed, a sent
# click no longer reaches the grid, so each run opens it in a qlv of its own.
stop_qlv
times=()
for _ in $(seq "$RUNS"); do
  start_qlv
  click 170 25 1                                 # "统计报表", the newest month's breakdown
  "$PROBE" "$window" root 0 0 1280 800 wait >/dev/null
  times+=("$(QLV_XBENCH_QUIET=2000 "$PROBE" "$window" root "$((X + 80))" "$((Y + 60))" 600 320 click 100 121)")
  [[ -n ${QLV_XBENCH_SHOTS:-} ]] && import -window root "$QLV_XBENCH_SHOTS/detail_window.png" 2>/dev/null || true
  stop_qlv
done
printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  printf "%-44s min %9.1f ms   median %9.1f ms   (%s runs)\n", "detail window (first breakdown line)", v[1], v[int((NR + 1) / 2)], NR }'
