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

# Xvfb picks a free display number itself and writes it to a file.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    if [[ -s $WORK/display ]]; then
      export DISPLAY=:$(head -1 "$WORK/display")
      xdotool getmouselocation >/dev/null 2>&1 && return
    fi
    sleep 0.1
  done
  fail "Xvfb did not start"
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

# wait_window NAME: prints the id of the window whose title is exactly NAME.
wait_window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
      [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] && { echo "$id"; return; }
    done
    sleep 0.1
  done
  fail "no window named '$1'"
}

# logged_in_window: waits for the main window, logs in with the starter
# ledger's empty password and prints the window's id.
logged_in_window() {
  local id
  id=$(wait_window "QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件") || return 1
  sleep 0.5
  key "$id" Return
  echo "$id"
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
  # Focus first, then type through XTEST as a user does: a key sent to a box
  # that has no focus yet is dropped, and one sent to the window itself fails
  # when the press closes it before the release.
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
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
