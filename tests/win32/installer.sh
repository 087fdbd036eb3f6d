#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix: a silent install, its files, shortcut and
# "Apps & features" entry; the installed vemra.exe shows its window; the next version installed
# over it leaves the user's data as it was; a silent uninstall takes the program, its shortcut
# and its entry away and leaves the user's data; asked, the user may have it removed. The first page of the installed program is
# grabbed into the folder given (default /tmp/sonivra-screenshots/windows).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/tmp/sonivra-screenshots/windows}
# The desktop's language, which the installer speaks: Romanian unless told (SONIVRA_WINE_LOCALE).
export LC_ALL=${SONIVRA_WINE_LOCALE:-ro_RO.UTF-8}
source "$root/tests/win32/wine-session.sh"
needs wine64 xvfb xauth x11-utils xdotool ffmpeg nsis
"$root/scripts/package-windows" >/dev/null
win="$root/build-windows"
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$win/installer/version.nsh")
setup="$win/Sonivra-Setup-$version.exe"

# The next version: the same files, another version number.
next="$win/installer-next"
rm -rf "$next"
cp -r "$win/installer" "$next"
sed -i 's/^!define VERSION "\(.*\)"$/!define VERSION "9.9.9"/; s/^!define VERSION_TEXT ".*"$/!define VERSION_TEXT "9.9.9+1"/;
        s/^!define VERSION_QUAD ".*"$/!define VERSION_QUAD "9.9.9.1"/' "$next/version.nsh"
# It no longer ships one file: the previous version's uninstaller must take it away.
dropped='licenses\LGPL-2.txt'
grep -v -F "LGPL-2.txt\"" "$win/installer/install.nsh" >"$next/install.nsh"
grep -v -F "$dropped\"" "$win/installer/uninstall.nsh" >"$next/uninstall.nsh"
makensis -V1 -DSOURCE="$win/Sonivra" -DFILES="$next" -DOUTFILE="$next/Sonivra-Setup-9.9.9.exe" "$root/host/win32/installer/sonivra.nsi"

wine_session "mscoree,mshtml="
export QSG_RHI_BACKEND=opengl
user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
home="$WINEPREFIX/drive_c/users/$user"
program="$home/AppData/Local/Programs/Sonivra"
data="$home/AppData/Roaming/Sonivra"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sonivra'
shortcut="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Sonivra.lnk"
entry() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }

echo "== a silent install"
"$wine" "$setup" /S
check "the program's folder is %LOCALAPPDATA%\\Programs\\Sonivra, with vemra.exe, app.dll and ffmpeg.exe" \
    test -f "$program/vemra.exe" -a -f "$program/app.dll" -a -f "$program/ffmpeg.exe"
check "Qt's platform plugin, the QML modules and the licences are inside" \
    test -f "$program/plugins/platforms/qwindows.dll" -a -f "$program/qml/QtQuick/Controls/Material/qmldir" -a -f "$program/licenses/Qt.txt"
check "a Start-menu shortcut" test -f "$shortcut"
check "the entry in Apps & features: Sonivra $version by Sonivra" \
    bash -c "[ \"\$($(declare -f entry); wine=$wine key='$key'; entry DisplayName)\" = Sonivra ] &&
             [ \"\$($(declare -f entry); wine=$wine key='$key'; entry DisplayVersion)\" = '$version' ] &&
             [ \"\$($(declare -f entry); wine=$wine key='$key'; entry Publisher)\" = Sonivra ]"
size=$(entry EstimatedSize)
check "its size ($((size)) KiB) and its uninstaller" \
    bash -c "[ \$(($size)) -gt 10000 ] && [ -n \"\$($(declare -f entry); wine=$wine key='$key'; entry UninstallString)\" ]"

echo "== the installed program"
(cd "$program" && timeout 120 script -qfc "$wine vemra.exe" "$work/console" >/dev/null 2>&1) &
runner=$!
for _ in $(seq 120); do
    sed -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/console" 2>/dev/null | tr -d '\r\n' | grep -q 'first *frame' && break
    sleep 0.5
done
sleep 3
window=$(xdotool search --onlyvisible --name '^vemra$' 2>/dev/null | head -n 1 || true)
geometry=$(xwininfo -id "${window:-0}" 2>/dev/null || true)
size="$(awk '/Width:/ {print $NF}' <<<"$geometry")x$(awk '/Height:/ {print $NF}' <<<"$geometry")"
view=$(xwininfo -root -tree | awk -v size="$size" '$0 ~ " " size "\\+" && !/vemra/ {print $1}' | tail -n 1)
mkdir -p "$out"
[ -n "$view" ] && ffmpeg -loglevel fatal -y -f x11grab -draw_mouse 0 -window_id "$view" -i "$DISPLAY" -frames:v 1 "$out/installed.png" </dev/null
colours=$(ffmpeg -loglevel error -i "$out/installed.png" -vf scale=160:-1 -f rawvideo -pix_fmt rgb24 - </dev/null 2>/dev/null |
          od -An -v -tx1 -w3 | sort -u | wc -l)
check "it starts and shows its window, drawn ($colours colours)" test "$colours" -gt 40
"$wine" taskkill /f /im vemra.exe >/dev/null 2>&1 || true
wait "$runner" 2>/dev/null || true
/usr/lib/wine/wineserver64 -w
check "it kept its preferences in the user's folder, not the program's" test -n "$(find "$data" -type f 2>/dev/null | head -n 1)"
before=$(cd "$data" && find . -type f -exec md5sum {} + | sort)

echo "== the next version over it"
"$wine" "$next/Sonivra-Setup-9.9.9.exe" /S
check "the entry says 9.9.9" test "$(entry DisplayVersion)" = 9.9.9
check "the program is whole" test -f "$program/vemra.exe" -a -f "$program/qml/QtQuick/qmldir"
check "the file the new version no longer ships is gone with the old one" test ! -e "$program/licenses/LGPL-2.txt"
check "the user's data is as it was" test "$(cd "$data" && find . -type f -exec md5sum {} + | sort)" = "$before"

echo "== a silent uninstall"
"$wine" "$program/uninstall.exe" /S
# The uninstaller runs on from a copy of itself in the temporary folder.
for _ in $(seq 120); do [ -e "$program" ] || break; sleep 0.5; done
/usr/lib/wine/wineserver64 -w
check "the program's folder is gone" test ! -e "$program"
check "the shortcut is gone" test ! -e "$shortcut"
check "the entry is gone" bash -c "! '$wine' reg query '$key' >/dev/null 2>&1"
check "the user's data stays" test "$(cd "$data" && find . -type f -exec md5sum {} + | sort)" = "$before"

echo "== the uninstaller asks, and the user's answer is yes"
"$wine" "$setup" /S
("$wine" "$program/uninstall.exe" >/dev/null 2>&1 &)
windows() { xdotool search --onlyvisible --name '^(Dezinstalare Sonivra|Sonivra Uninstall)$' 2>/dev/null || true; }
for _ in $(seq 60); do [ -n "$(windows)" ] && break; sleep 0.5; done
first=$(windows | head -n 1)
# "Dezinstalare" on the confirmation page (pressed again while a window just shown missed it);
# the question comes in a window of its own, of the same title.
question=""
for attempt in $(seq 60); do
    [ $((attempt % 10)) = 1 ] && xdotool key --window "$first" Return 2>/dev/null
    sleep 0.5
    question=$(windows | grep -vx "$first" | head -n 1 || true)
    [ -n "$question" ] && break
done
check "it asks whether to remove the user's data" test -n "$question"
ffmpeg -loglevel fatal -y -f x11grab -video_size 1600x1000 -i "$DISPLAY" -frames:v 1 "$out/uninstall-question.png" </dev/null
# From "Nu", the default, back to "Da", and press it.
xdotool key --window "${question:-$first}" shift+Tab space 2>/dev/null
for _ in $(seq 60); do [ -e "$data" ] || break; sleep 0.5; done
check "then the user's data is gone" test ! -e "$data"
check "and the program" test ! -e "$program/vemra.exe"

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "the Windows installer under Wine: all checks passed ($(du -h "$setup" | cut -f1), installed $(du -sh "$win/Sonivra" | cut -f1))"
