#!/usr/bin/env bash
# The help and Esc in the real binary: F1 over the problem list shows its keys
# and Esc closes the help, leaving the list; in an edit F1's help closes
# without ending the edit; Esc after a change asks, No stays in the edit with
# the change, and Yes leaves it with nothing saved.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-help.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
make_demo_home "$home"

tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=demo $FIXWELL_BIN/fixwell; echo RESTORED status=\$?; sleep 60'"
sign_on_demo

send_keys F1
wait_for "Help - Problem List"
wait_for "views the current report"
send_keys Escape
wait_gone "Help - Problem List"
wait_for "DEMO: Problem List"
wait_for_re "^│0001 "

# Modify the first report; the focus is on its title.
send_keys M-e
wait_for "Investigate"
send_keys m
wait_for "Problem Data"
wait_for "Cancel"
send_keys F1
wait_for "Help - Editing a Report: the Data Form"
send_keys Escape
wait_gone "Help - Editing"
wait_for "Problem Data"

# Back to the title by Shift+Tab selects it whole: typing replaces it.
send_keys Tab
send_keys BTab
send_text "CHANGED TITLE"
wait_for "CHANGED TITLE"
send_keys Escape
wait_for "Discard the changes to this report?"
send_keys n
wait_gone "Discard the changes"
wait_for "Problem Data"
wait_for "CHANGED TITLE"

send_keys Escape
wait_for "Discard the changes to this report?"
send_keys y
wait_for "DEMO: Problem List"
wait_for_re "^│0001 "
capture
grep -qF "CHANGED TITLE" "$TMUX_CAPTURE" && fail "the cancelled change was saved"

send_keys M-x
wait_for "RESTORED status=0"
echo "PASS"
