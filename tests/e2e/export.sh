#!/usr/bin/env bash
# The query page's list of a 1,000-record ledger exported through the grid's
# context menu and the save dialog equals what the stock sqlcipher shell
# reads from the ledger: every record, not only those the grid has shown.
source "$(dirname "$0")/lib.sh"
start_display
new_ledger
ledger_sql "with recursive n(i) as (select 1 union all select i+1 from n where i<1000)
  insert into shouzhi(编号,日期,方向,项目,金额,备注)
  select i, date('2024-01-01', '+' || (i % 400) || ' days'), case i % 3 when 0 then '收' else '支' end,
         case i % 2 when 0 then '餐饮' else '交通' end, i * 1250 + (i % 7),
         case i % 5 when 0 then '午饭 ' || i when 1 then 'a,b ' || i when 2 then '他说\"好\" ' || i
                    when 3 then '第一行' || char(10) || '第二行 ' || i else null end
  from n"
start_qlv
window=$(logged_in_window)
click "$window" 100 25          # the "查询维护" tab
sleep 0.5

# A right click into the grid (inside the page at (2, 51)), then the menu's
# first item once the menu is shown (a window more on the screen).
shown_windows() { { xdotool search --onlyvisible --class . 2>/dev/null || true; } | wc -l; }
before=$(shown_windows)
xdotool mousemove --window "$window" 200 160 click 3
menu_shown() { (($(shown_windows) > before)); }
wait_until 30 "the grid's menu did not open" menu_shown
xdotool key Down Return
dialog=$(wait_window "导出为CSV")
out="$WORK/export/records.csv"
mkdir -p "$WORK/export"
xdotool key --window "$dialog" ctrl+a
type_text "$dialog" "$out"
answer "$dialog" Return
# The file is written under another name and renamed when whole.
written() { [[ -s $out ]]; }
wait_until 60 "no file was exported" written

money="rtrim(rtrim(printf('%d.%04d', 金额 / 10000, 金额 % 10000), '0'), '.')"
printf "PRAGMA key='%s';\nPRAGMA cipher_page_size=4096;\n.headers on\n.mode csv\nselect 日期,方向,项目,%s as 金额,备注 from shouzhi order by 日期 desc, 编号 desc;\n" \
  "$QLV_KEY" "$money" | sqlcipher "$WORK/qlv.dll" | grep -v '^ok$' >"$WORK/expected.csv"

python3 - "$out" "$WORK/expected.csv" <<'PY' || fail "the export differs from the ledger"
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    raw = f.read()
assert raw.startswith('\ufeff'), 'no byte-order mark'
got = list(csv.reader(raw[1:].splitlines(keepends=True)))
with open(sys.argv[2], newline='', encoding='utf-8') as f:
    expected = list(csv.reader(f))
print(f"exported {len(got) - 1} records, the shell read {len(expected) - 1}")
assert len(got) == 1001, len(got)
for a, b in zip(got, expected):
    assert a == b, (a, b)
assert got == expected
PY
echo "export: ok"
