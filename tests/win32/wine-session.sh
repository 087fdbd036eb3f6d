# Sourced by the Wine tests: `needs` installs Debian packages that are missing; `wine_session`
# starts one Xvfb server and one throw-away Wine prefix (gone at exit), with `check` to report.
needs() {
    local missing=() p sudo=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

wine_session() { # the DLL overrides to use
    work=$(mktemp -d)
    display=:$((200 + RANDOM % 500))
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
    # A home of its own too: Wine links the prefix's Downloads to the home's.
    mkdir -p "$work/home"
    export HOME="$work/home" DISPLAY=$display WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="$1"
    wine=/usr/lib/wine/wine64
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    "$wine" wineboot -i >/dev/null 2>&1
    failures=0
}

check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
