#!/bin/sh
# Runs a11y_check.py on a session bus of its own.
#   run_a11y_check.sh PROGRAM DATA_FOLDER [CORPUS] [--strict-events] [--event-limit N]
#   run_a11y_check.sh --sound-notice PROGRAM DATA_FOLDER     (sound_notice_check.py)
#   run_a11y_check.sh --speech-keys PROGRAM DATA_FOLDER --speech-server STAND_IN   (speech_keys_check.py)
# Exit status 77 (skipped) when a tool the check needs is missing.
here="$(cd "$(dirname "$0")" && pwd)"
for tool in dbus-run-session Xvfb openbox xdotool timeout; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not found"; exit 77; }
done
# The system's interpreter: the accessibility bindings are Debian packages.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
script=a11y_check.py
limit=110
case "$1" in
  --sound-notice) script=sound_notice_check.py; shift ;;
  --speech-keys) script=speech_keys_check.py; limit=200; shift ;;
esac
program="$1"; data="$2"; shift 2
corpus=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then corpus="$1"; shift; fi
exec timeout -k 5 "$limit" dbus-run-session -- "$py" "$here/$script" \
  --program "$program" --data "$data" ${corpus:+--corpus "$corpus"} "$@"
