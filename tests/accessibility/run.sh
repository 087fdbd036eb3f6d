#!/usr/bin/env bash
# Runs the accessibility check with its own session bus and virtual display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1400x900x24" /usr/bin/python3 "$here/tst_accessibility.py" "$1"
