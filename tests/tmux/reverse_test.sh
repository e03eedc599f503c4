#!/usr/bin/env bash
# Cell by cell in a terminal emulator (pyte over a pty): the current line of
# the problem list is in reverse video, and only it, and it follows the arrow
# keys; the menu bar shows its access letters in their own colour.
set -u
home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-pyte.XXXXXX")"
trap 'rm -rf "$home"' EXIT
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || { echo "FAIL: fixwell-setup"; exit 1; }
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 20 >/dev/null ||
  { echo "FAIL: fixwell-gen"; exit 1; }
exec /usr/bin/python3 "$(dirname "$0")/reverse_check.py" "$FIXWELL_BIN/fixwell" "$home"
