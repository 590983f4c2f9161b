#!/bin/sh
# Runs brltty_check.py on a session bus of its own.
#   run_brltty_check.sh PROGRAM DATA_FOLDER CORPUS [--lines N] [--typed-lines N]
# Exit status 77 (skipped) when a tool the check needs is missing.
here="$(cd "$(dirname "$0")" && pwd)"
for tool in dbus-run-session dbus-update-activation-environment Xvfb openbox xdotool timeout brltty; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not found"; exit 77; }
done
# The system's interpreter: the accessibility bindings are Debian packages.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
program="$1"; data="$2"; corpus="$3"; shift 3
exec timeout -k 5 290 dbus-run-session -- "$py" "$here/brltty_check.py" \
  --program "$program" --data "$data" --corpus "$corpus" "$@"
