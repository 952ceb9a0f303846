#!/usr/bin/env bash
# The statistics page's trend chart opened from the real window and stepped
# a year back and forth, then the report of the current month line exported
# through the save dialog and read back with pdftotext, and shown in the
# print preview.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
ledger_sql "insert into shouzhi(编号,日期,方向,项目,金额,备注) values
  (1,'2024-05-01','支','餐饮',125000,''),
  (2,'2024-05-02','收','工资',80005000,''),
  (3,'2024-05-03','支','交通',375000,'')"
start_qlv
window=$(logged_in_window)
click "$window" 100 25          # the "查询维护" tab
key "$window" ctrl+Tab          # on to "统计报表"
sleep 0.5

# Pixels of the income bars' blue in the window (the legend's mark has a few dozen).
income_pixels() {
  local shot="$WORK/trend.png"
  import -window "$1" "$shot" 2>/dev/null
  convert "$shot" -alpha off -fuzz 6% -fill black +opaque "#2f7ebf" -fill white -opaque "#2f7ebf" \
    -format "%[fx:round(mean*w*h)]" info:
}

# The links sit below "饼图", inside the page at (2, 51).
click "$window" $((2 + 726 + 21)) $((51 + 194 + 6))     # "趋势图"
trend=$(wait_window "收支趋势图")
income_over() { (($(income_pixels "$trend") > $1)); }
income_under() { (($(income_pixels "$trend") < $1)); }
wait_until 30 "the trend chart of 2024 shows no income bar" income_over 1000
read -r width height < <(xdotool getwindowgeometry "$trend" | awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
# "上一年" and "下一年" stand side by side in the middle of the bottom row.
click "$trend" $((width / 2 - 45)) $((height - 18))
wait_until 30 "the year before still shows income bars" income_under 200
click "$trend" $((width / 2 + 45)) $((height - 18))
wait_until 30 "the year after does not show 2024 again" income_over 1000
xdotool windowactivate --sync "$window" 2>/dev/null || true

click "$window" $((2 + 713 + 34)) $((51 + 216 + 6))     # "导出报表…"
dialog=$(wait_window "导出报表")
out="$WORK/reports/may.pdf"
mkdir -p "$WORK/reports"
xdotool key --window "$dialog" ctrl+a
type_text "$dialog" "$out"
answer "$dialog" Return
# The report is written under another name and renamed when whole.
written() { [[ -s $out ]]; }
wait_until 60 "no report was written" written
text=$(pdftotext -layout "$out" - | tr -s ' ')
for line in "收支报表：2024-05" "收入合计 8000.5元" "支出合计 50元" "工资 8000.5元 100.0%" \
            "交通 37.5元 75.0%" "餐饮 12.5元 25.0%" "账本文件夹：$WORK"; do
  grep -qxF -- " $line" <<<"$text" || grep -qxF -- "$line" <<<"$text" || fail "the report lacks '$line'"
done
[[ $(pdfinfo "$out" | awk '/^Pages:/ {print $2}') == 2 ]] || fail "the report of a month is not two pages"

# The same report in the print preview, closed again without printing.
xdotool windowactivate --sync "$window" 2>/dev/null || true
click "$window" $((2 + 713 + 34)) $((51 + 238 + 6))     # "打印报表…"
preview=$(wait_window "报表预览")
answer "$preview" Escape
wait_window_gone "$preview"
echo "report: ok"
