# Helpers of the end-to-end scripts: the real qlv under Xvfb, driven with
# xdotool. Sourced by each scenario; QLV_BUILD is the build folder.
set -euo pipefail

: "${QLV_BUILD:?QLV_BUILD must name the build folder}"
QLV_KEY=${QLV_DB_PASSWORD:-kfw+3917}
WORK=$(mktemp -d)
unset QT_QPA_PLATFORM
# qlv loads its web pages at start; in a test every request goes to a closed
# port of this machine instead, so no run reaches the network.
export http_proxy=http://127.0.0.1:1 https_proxy=http://127.0.0.1:1 no_proxy=
XVFB_PID=
QLV_PID=

cleanup() {
  [[ -n $QLV_PID ]] && kill "$QLV_PID" 2>/dev/null || true
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -s $WORK/qlv.log ]] && sed "s/^/qlv: /" "$WORK/qlv.log" >&2
  exit 1
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND until it succeeds, and
# fails naming WHAT when SECONDS have passed first. The wait ends as soon as
# the condition holds, so the limits are generous: a busy machine may take
# many times as long as an idle one.
wait_until() {
  local limit=$1 what=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what (waited ${limit} s)"
    sleep 0.1
  done
}

display_ready() {
  [[ -s $WORK/display ]] || return 1
  export DISPLAY=:$(head -1 "$WORK/display")
  xdotool getmouselocation >/dev/null 2>&1
}

# Xvfb picks a free display number itself and writes it to a file.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  wait_until 60 "Xvfb did not start" display_ready
}

# new_ledger [password]: a starter ledger in the work folder.
new_ledger() {
  if [[ $# -gt 0 ]]; then "$QLV_BUILD/tools/qlv-newdb" "$WORK" --password "$1" >/dev/null
  else "$QLV_BUILD/tools/qlv-newdb" "$WORK" >/dev/null; fi
}

start_qlv() {
  (cd "$WORK" && exec "$QLV_BUILD/app/qlv") >"$WORK/qlv.log" 2>&1 &
  QLV_PID=$!
}

# shown_window NAME: prints the id of a mapped window whose title is exactly
# NAME, if there is one. A window is mapped only after the program has shown
# it (and set its focus): keys sent from then on reach it.
shown_window() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
    [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] && { echo "$id"; return 0; }
  done
  return 1
}

found_window=
find_window() { found_window=$(shown_window "$1"); }

# wait_window NAME: prints the id of the window whose title is exactly NAME,
# once it is shown.
wait_window() {
  wait_until 60 "no window named '$1'" find_window "$1"
  echo "$found_window"
}

window_gone() {
  local shown
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  [[ $'\n'$shown$'\n' != *$'\n'$1$'\n'* ]]
}

# wait_window_gone ID: waits until the window is closed or hidden.
wait_window_gone() { wait_until 60 "window $1 is still shown" window_gone "$1"; }

# logged_in_window: waits for the main window, logs in with the starter
# ledger's empty password and prints the window's id.
logged_in_window() {
  local id
  id=$(wait_window "QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件") || return 1
  key "$id" Return
  echo "$id"
}

# import_history WINDOW FILE: logged in on WINDOW, imports the older ledger
# FILE through "系统维护" → "历史数据导入" and the real file dialog, and
# returns once the dialog is gone and "导  入" is pressed.
import_history() {
  local dialog
  click "$1" 238 25             # the "系统维护" tab
  click "$1" 527 137            # its "历史数据导入" sub-page
  # Controls at their page positions; the sub-page starts at (126, 152) in the window.
  click "$1" $((126 + 460)) $((152 + 52))   # "...": the file dialog opens with the name box focused
  dialog=$(wait_window "请选择一个历史数据库（文件名qlv.dll）")
  type_text "$dialog" "$2"
  answer "$dialog" Return
  # The page takes the name once the dialog has closed.
  wait_window_gone "$dialog"
  click "$1" $((126 + 261)) $((152 + 173))  # "导  入"
}

# click WINDOW X Y: a left click at client position X, Y of the window.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

# type_text WINDOW TEXT: types into the control that has the focus.
type_text() {
  xdotool type --window "$1" --delay 30 "$2"
  sleep 0.2
}

key() {
  xdotool key --window "$1" "$2" 2>/dev/null
  sleep 0.3
}

# answer WINDOW KEY: presses KEY in a window that the key closes (a dialog,
# a message box). The window may be gone before xdotool sends the release:
# xdotool then fails, which is no fault here; and should it have pressed the
# key through the server (it does so for the window with the input focus),
# the key would stay held down and repeat into the next window shown, so it
# is released again.
answer() {
  xdotool key --window "$1" "$2" 2>/dev/null || true
  xdotool keyup "$2" 2>/dev/null || true
  sleep 0.3
}

# ledger_sql STATEMENT: runs a statement on the work folder's ledger.
ledger_sql() {
  printf "PRAGMA key='%s';\nPRAGMA cipher_page_size=4096;\n%s;\n" "$QLV_KEY" "$1" \
    | sqlcipher "$WORK/qlv.dll" | grep -v '^ok$' || true
}

screenshot() { import -window root "$1" 2>/dev/null || true; }

# wait_qlv: waits for qlv to end and sets QLV_EXIT to its exit code.
wait_qlv() {
  QLV_EXIT=0
  wait "$QLV_PID" || QLV_EXIT=$?
  QLV_PID=
}

# red_pixels WINDOW X Y W H: how many clearly red pixels the window shows in
# that client rectangle (expense rows are drawn in red).
red_pixels() {
  local shot="$WORK/shot.png"
  import -window "$1" -crop "$4x$5+$2+$3" +repage "$shot" 2>/dev/null
  convert "$shot" -fx "(r>0.6&&g<0.3&&b<0.3)?1:0" -format "%[fx:round(mean*w*h)]" info:
}
