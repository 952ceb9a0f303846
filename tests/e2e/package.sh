#!/usr/bin/env bash
# The Debian package: built by CPack and unpacked into a scratch root, lintian
# finds no error and no warning in it, its menu entry and metainfo validate;
# its launcher, started with a new home under Xvfb, writes a starter ledger
# into the data folder and opens the window, and a second start opens the
# same ledger again and imports an older ledger through the reader child
# installed under /usr/libexec/qelvo. Without lintian the run ends as skipped
# (exit code 77) after every other check.
source "$(dirname "$0")/lib.sh"

cpack -G DEB --config "$QLV_BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1 \
  || { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
deb=$(echo "$WORK"/deb/qelvo_*.deb)
[[ -f $deb ]] || fail "no package"
root=$WORK/root
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
# Without the Qt translations the message boxes' buttons read "OK", "Yes", "No".
for library in libqt6widgets6 libsqlcipher0 libsodium23 libmdb3 qt6-qpa-plugins qt6-translations-l10n; do
  [[ $depends == *"$library"* ]] || fail "package does not depend on $library: $depends"
done
for file in bin/qlv bin/qlv-newdb libexec/qelvo/qlv-reader bin/qelvo share/man/man1/qelvo.1.gz \
  share/man/man1/qlv.1.gz share/man/man1/qlv-newdb.1.gz share/doc/qelvo/changelog.gz share/doc/qelvo/copyright \
  share/icons/hicolor/scalable/apps/org.qelvo.Qelvo.svg share/icons/hicolor/48x48/apps/org.qelvo.Qelvo.png \
  share/icons/hicolor/256x256/apps/org.qelvo.Qelvo.png; do
  [[ -s $root/usr/$file ]] || fail "package lacks /usr/$file"
done
# Users never start the reader: it is not on their path.
[[ ! -e $root/usr/bin/qlv-reader ]] || fail "qlv-reader is installed among the user's programs"

lintian_found=
if command -v lintian >/dev/null; then
  lintian_found=yes
  # Informational tags may stay; every error and warning is a failure.
  lintian --info --display-info --fail-on none "$deb" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log" >&2; fail "lintian did not run"; }
  grep -E '^I:' "$WORK/lintian.log" || true
  ! grep -E '^[EW]:' "$WORK/lintian.log" >&2 || fail "lintian reports errors or warnings"
fi
desktop-file-validate "$root/usr/share/applications/org.qelvo.Qelvo.desktop" || fail "menu entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.qelvo.Qelvo.metainfo.xml" >"$WORK/appstream.log" \
  || { cat "$WORK/appstream.log" >&2; fail "metainfo is not valid"; }
[[ $(env -u DISPLAY "$root/usr/bin/qlv" --version) == "qlv "[0-9]* ]] || fail "qlv --version gave no version"
env -u DISPLAY "$root/usr/bin/qlv" --help | grep -q qlv.dll || fail "qlv --help gave no help"

start_display
export HOME=$WORK/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
data=$HOME/.local/share/qelvo
title="QelvoV4.0       一款简单实用的家庭流水账(财务)速记软件"

start_launcher() {
  "$root/usr/bin/qelvo" >"$WORK/qlv.log" 2>&1 &
  QLV_PID=$!
}

start_launcher
wait_window "$title" >/dev/null
[[ -s $data/qlv.dll ]] || fail "no starter ledger in $data"
[[ $(stat -c %a "$data") == 700 && $(stat -c %a "$data/qlv.dll") == 600 ]] || fail "the ledger is open to others"
[[ $(readlink "/proc/$QLV_PID/cwd") == "$data" ]] || fail "qlv does not run in the data folder"
kill "$QLV_PID"; wait "$QLV_PID" 2>/dev/null || true; QLV_PID=

ln -s "$data/qlv.dll" "$WORK/qlv.dll"  # where ledger_sql looks
ledger_sql "insert into shouzhi(编号,日期,方向,项目,金额,备注) values(1,'2026-12-13','支','餐饮',125000,'kept')"
start_launcher
wait_window "$title" >/dev/null
[[ $(ledger_sql "select 备注 from shouzhi") == kept ]] || fail "the second start did not keep the ledger"

# An import runs the reader child, which qlv finds in ../libexec/qelvo beside its own folder.
mkdir "$WORK/old"
python3 "$(dirname "$0")/../tools/make_jet_ledger.py" "$WORK/old/qlv.dll" 10
window=$(logged_in_window)
import_history "$window" "$WORK/old/qlv.dll"
imported() { [[ $(ledger_sql "select count(*) from shouzhi" 2>/dev/null) == 11 ]]; }
wait_until 120 "the installed program did not import the older ledger" imported

if [[ -z $lintian_found ]]; then
  echo "package: SKIPPED: lintian is not installed, so the package was not checked with it (scripts/setup.sh installs it)"
  exit 77
fi
echo "package: ok"
