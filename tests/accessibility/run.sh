#!/usr/bin/env bash
# Runs the accessibility check with its own session bus and virtual display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# A Romanian desktop: the program speaks the desktop's language, and the names checked are Romanian.
export LC_ALL=ro_RO.UTF-8 LANG=ro_RO.UTF-8
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1400x900x24" /usr/bin/python3 "$here/tst_accessibility.py" "$1"
