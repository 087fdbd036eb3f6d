#!/usr/bin/env bash
# The whole Windows build under Wine: vemra.exe with the real engine, pages and plugins starts in
# a fresh Wine prefix on Xvfb, shows its first frame, and every page opens from the side bar and
# the top bar; each page is grabbed into the folder given (default /tmp/sonivra-screenshots/windows).
# Wine 8 draws a child window's OpenGL into an X window of its own and does not copy it into the
# top-level one, so the pages are grabbed from that window: what Qt drew into the program's window.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/tmp/sonivra-screenshots/windows}

# The desktop's language, which the program speaks: Romanian unless told (SONIVRA_WINE_LOCALE).
export LC_ALL=${SONIVRA_WINE_LOCALE:-ro_RO.UTF-8}

source "$root/tests/win32/wine-session.sh"
needs wine64 xvfb xauth x11-utils xdotool ffmpeg
"$root/scripts/build-windows" >/dev/null
program="$root/build-windows/Sonivra"

wine_session "mscoree,mshtml="
# Direct3D 11 stays the default on Windows; Wine's shader compiler cannot build Qt's shaders.
export QSG_RHI_BACKEND=opengl

# What it writes, without the terminal's redraws (a terminal is what makes Wine pass it on).
log() { sed -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/console" | tr -d '\r' | tr -d '\n'; }

(cd "$program" && timeout 240 script -qfc "$wine vemra.exe" "$work/console" >/dev/null 2>&1) &
runner=$!
for _ in $(seq 180); do
    log | grep -q 'first *frame' && break
    sleep 0.5
done
check "it starts under Wine and draws its first frame" bash -c "$(declare -f log); work='$work'; log | grep -q 'first *frame'"

# The window "vemra" and the X window Wine renders its view into: the size of its client area.
window=$(xdotool search --onlyvisible --name '^vemra$' 2>/dev/null | head -n 1 || true)
check "the window \"vemra\" shows" test -n "$window"
geometry=$(xwininfo -id "${window:-0}" 2>/dev/null || true)
left=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
size="$(awk '/Width:/ {print $NF}' <<<"$geometry")x$(awk '/Height:/ {print $NF}' <<<"$geometry")"
view=$(xwininfo -root -tree | awk -v size="$size" '$0 ~ " " size "\\+" && !/vemra/ {print $1}' | tail -n 1)
check "Qt's view fills its client area ($size)" test -n "$view"

mkdir -p "$out"
grab() { # page name: the view as it is now
    # (x11grab's complaint that the window's own contents cannot be read is about its shape only)
    ffmpeg -loglevel fatal -y -f x11grab -draw_mouse 0 -window_id "$view" -i "$display" -frames:v 1 "$out/$1.png" </dev/null
}
colours() { # how many colours a grab holds: a page drawn has many, a blank one one or two
    ffmpeg -loglevel error -i "$out/$1.png" -vf scale=160:-1 -f rawvideo -pix_fmt rgb24 - </dev/null |
        od -An -v -tx1 -w3 | sort -u | wc -l
}
open_page() { # page, x, y in the client area
    xdotool mousemove $((left + $2)) $((top + $3)) click 1
    sleep 4
    grab "$1"
    check "the $1 page opens and is drawn ($(colours "$1") colours)" test "$(colours "$1")" -gt 40
}
if [ -n "$view" ]; then
    sleep 3
    grab start
    check "the first page is drawn" test "$(colours start)" -gt 40
    open_page youtube 47 157
    open_page tiktok 47 221
    open_page universal 47 285
    open_page library 47 349
    open_page transfers 1183 32
    xdotool key Escape # back, as from every page on top of the shell
    sleep 2
    open_page settings 1235 32
    xdotool key Escape
    sleep 2
    open_page lyrics 47 92
    check "each page looks different" test "$(md5sum "$out"/{youtube,tiktok,universal,library,transfers,settings,lyrics}.png | cut -d' ' -f1 | sort -u | wc -l)" = 7
fi
check "it is still running" kill -0 "$runner"
kill "$runner" 2>/dev/null || true
"$wine" taskkill /f /im vemra.exe >/dev/null 2>&1 || true
wait "$runner" 2>/dev/null || true

if [ "$failures" -gt 0 ]; then
    echo "--- what it wrote"
    log | fold -w 160
    echo
    exit 1
fi
echo "the Windows application under Wine: all checks passed; its pages are in $out"
