#!/usr/bin/env bash
# The Windows host under Wine: builds vemra.exe with mingw-w64 and the stand-ins for the engine and
# plugins, then starts it in one throw-away Wine prefix on one Xvfb server and checks, from the
# stand-ins' log and from outside, each step of its start-up and its end.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

source "$root/tests/win32/wine-session.sh"
needs g++-mingw-w64-x86-64 wine64 xvfb xauth x11-utils xdotool cmake ninja-build binutils

build="$root/build-win32"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DSONIVRA_WINDOWS_STANDINS=ON -DSONIVRA_WERROR="${SONIVRA_WERROR:-0}" >/dev/null
cmake --build "$build"

# No Mono or Gecko prompts; the window manager's library is the stand-in beside the program.
wine_session "mscoree,mshtml=;dwmapi=n,b"
has() { grep -qxF -- "$2" "$1"; }
theme() { # the user's "AppsUseLightTheme", or none
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
    if [ "$1" = none ]; then
        "$wine" reg delete "$key" /v AppsUseLightTheme /f >/dev/null 2>&1 || true
    else
        "$wine" reg add "$key" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    fi
}
# Runs the program through the launcher; the log and the exit code land in $work/<name>.*
run() { # name, then environment assignments
    local name=$1
    shift
    : >"$work/$name.log"
    set +e
    (cd "$build" && env SONIVRA_STANDIN_LOG="$work/$name.log" "$@" timeout 60 "$wine" standin_launcher.exe)
    echo $? >"$work/$name.code"
    set -e
}

echo "== dark theme, closed after its first frame"
theme 0
run dark SONIVRA_STANDIN_CLOSE_MS=2500 &
runner=$!
# From outside, while it shows: the window "vemra", mapped, its client area where the frame puts it.
window=""
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^vemra$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.05
done
if [ -n "$window" ]; then
    xwininfo -id "$window" >"$work/xwininfo"
else
    : >"$work/xwininfo"
fi
wait "$runner"
log="$work/dark.log"
check "the window shows as \"vemra\" on the display" test -n "$window"
check "its client area, seen by X: 1272x693 at (14, 33) inside a 1280x720 frame at (10, 10)" \
    bash -c "grep -q 'Absolute upper-left X:  14' '$work/xwininfo' && grep -q 'Absolute upper-left Y:  33' '$work/xwininfo' &&
             grep -q 'Width: 1272' '$work/xwininfo' && grep -q 'Height: 693' '$work/xwininfo'"
check "the engine's project is \"data\"" has "$log" "project data"
check "three entry arguments: UTF-8 text, an invalid one as empty, plain" \
    bash -c "printf 'arguments 3\nargument %s\nargument \nargument %s\n' \
        \"\$(printf 'ăîș ţ' | od -An -tx1 | tr -d ' \n')\" \"\$(printf plain | od -An -tx1 | tr -d ' \n')\" |
        diff - <(grep '^argument' '$log')"
check "the DPI of the monitor is asked for" has "$log" "dpi 96"
check "a dark title bar is asked for (attribute 20 = 1)" has "$log" "dwm-attribute 20 1"
check "the view controller gets the client area" has "$log" "controller 1272x693"
check "plugins registered in order: audio player, FFmpeg, speech, share, URL launcher, video player" \
    bash -c "grep -E '^(registrar|plugin) ' '$log' | diff - <(printf '%s\n' \
        'registrar AudioPlayerPlugin' 'plugin audio_player' 'registrar FfmpegRunnerPlugin' 'plugin ffmpeg_runner' \
        'registrar TextToSpeechPlugin' 'plugin text_to_speech' 'registrar SharePlugin' 'plugin share_sheet' \
        'registrar UrlLauncherPlugin' 'plugin url_launcher' 'registrar VideoPlayerPlugin' 'plugin video_player')"
check "the view becomes the window's child and takes the keyboard focus" has "$log" "view-focus"
check "hidden at the first frame, the view its child, frame 1280x720 at (10, 10)" \
    has "$log" "frame root-visible=0 child=1 title=vemra window=10,10,1280,720 client=1272x693"
check "shown by the first-frame callback" has "$log" "after-callback root-visible=1"
check "a font change reloads the engine's fonts" has "$log" "reload-fonts"
check "a DPI change takes the suggested rectangle; the view fills the new client area" \
    has "$log" "after-dpi window=20,20,1600,900 client=1592x873 view=1592x873"
check "closing releases the engine and ends with 0" \
    bash -c "has() { grep -qxF -- \"\$2\" \"\$1\"; }; has '$log' controller-destroyed && [ \"\$(cat '$work/dark.code')\" = 0 ]"

check "the window class carries the program's icon (resource 101)" has "$log" "class icon=1"
check "the version resource: 1.2.0+4, vemra, vemra.exe, com.sonivra" \
    bash -c "strings -el '$build/vemra.exe' | tr '\n' ' ' | grep -q 'CompanyName com.sonivra FileDescription vemra FileVersion 1.2.0+4 InternalName vemra OriginalFilename vemra.exe ProductName vemra ProductVersion 1.2.0+4'"
check "the manifest: per-monitor DPI awareness v2, Windows 10, as invoker" \
    bash -c "strings '$build/vemra.exe' | tr -d '\n' | grep -q 'PerMonitorV2.*8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a.*asInvoker'"

echo "== light theme"
theme 1
run light SONIVRA_STANDIN_CLOSE_MS=1
check "no dark title bar when the value is 1 (attribute 20 = 0)" has "$work/light.log" "dwm-attribute 20 0"
check "ends with 0" test "$(cat "$work/light.code")" = 0

echo "== no theme setting"
theme none
run unset SONIVRA_STANDIN_CLOSE_MS=1
check "the title bar is left alone when the value cannot be read" bash -c "! grep -q '^dwm-attribute' '$work/unset.log'"

echo "== an engine without a view"
run noview SONIVRA_STANDIN_NO_VIEW=1
check "exits with 1" test "$(cat "$work/noview.code")" = 1
check "without waiting for a frame or running the loop" bash -c "! grep -q 'next-frame-callback' '$work/noview.log'"

if [ "$failures" -gt 0 ]; then
    echo "--- log of the first run"
    cat "$work/dark.log"
    cat "$work/xwininfo"
    exit 1
fi
echo "the Windows host: all checks passed"
