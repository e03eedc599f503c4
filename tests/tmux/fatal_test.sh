#!/usr/bin/env bash
# The real program's fatal start-up boxes in a real terminal: each says what
# is wrong and names the section of the user guide that answers it; OK ends
# the program with status 1.
. "$(dirname "$0")/lib.sh"

guide="$(dirname "$0")/../../docs/guide.md"
missing="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-fatal.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$missing"' EXIT
mkdir -p "$missing/folder/FXWL.MDB"
while IFS='|' read -r home message section; do
  tmux_stop
  setting="FXWL_HOME=$home"
  [ -z "$home" ] && setting="-u FXWL_HOME"
  tmux_start "bash -c 'env $setting $FIXWELL_BIN/fixwell; echo ENDED status=\$?; sleep 60'"
  wait_for "FATAL ERROR"
  wait_for "$message"
  wait_for "(guide: \"$section\")"
  grep -qx -e "## $section" -e "### $section" "$guide" || fail "the guide has no section \"$section\""
  send_keys Enter
  wait_for "ENDED status=1"
done <<CASES
|The FXWL_HOME environment variable is not set.|Where Fixwell finds its home
$missing/none|See setup instructions for help.|Making a home
$missing|does not exist.|Making a home
$missing/folder|cannot be used: it is|When Fixwell will not start
CASES
echo PASS
