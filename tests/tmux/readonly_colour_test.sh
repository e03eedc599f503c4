#!/usr/bin/env bash
# Cell by cell in a terminal emulator (pyte over a pty): a viewed report's
# fields and text are drawn in the read-only colour, blue on cyan, readable
# (4.5:1 or more in xterm's default palette) and unlike a field open for change.
set -u
home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-colour.XXXXXX")"
trap 'rm -rf "$home"' EXIT
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || { echo "FAIL: fixwell-setup"; exit 1; }
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 3 --seed 5 >/dev/null ||
  { echo "FAIL: fixwell-gen"; exit 1; }
exec /usr/bin/python3 "$(dirname "$0")/readonly_colour_check.py" "$FIXWELL_BIN/fixwell" "$home"
