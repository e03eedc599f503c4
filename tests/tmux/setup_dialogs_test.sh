#!/usr/bin/env bash
# The setup dialogs in a real terminal: the administrator adds a user with a
# password (typed masked, never shown) and the Setup privilege; that user
# signs on in a second run with the password, renames a priority, and the
# data form's pick list of a new report offers the new caption. A wrong
# password is refused on the way. Set FIXWELL_CAPTURES to keep the screens.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-setupdlg.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
printf 'admin-pw\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user admin --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

# run_as USER: the program signed on as USER in a new pane, ending with its status.
run_as() {
  tmux_stop
  tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=$1 $fixwell; echo ENDED status=\$?; sleep 60'"
}

run_as admin
wait_for "Password of admin:"
send_text "admin-pw"
send_keys Enter
wait_for "DEMO: Problem List"

send_keys M-t
wait_for "Users"
send_keys u
wait_for "User Setup"
wait_for "users have been selected."
send_text "carol"
send_keys Tab
# A password shorter than 8 characters is refused; the emptied field, which
# has the focus, takes another.
send_text "c4rol"
send_keys M-s M-d
wait_for "The password must have at least 8 characters."
send_keys Enter
wait_gone "The password must have at least 8 characters."
send_text "c4rol-pw"
wait_for "Password  ********"
send_keys M-d
wait_for_re "carol +O\.\.S"
capture
grep -q "c4rol-pw" "$TMUX_CAPTURE" && fail "the password was shown"
[[ "$(screen_line 21)" == *" 2 "*"users have been selected."* ]] ||
  fail "the count is not 2: $(screen_line 21)"
keep adduser_added
send_keys M-l
wait_for "DEMO: Problem List"
send_keys M-x
wait_for "ENDED status=0"

# Carol signs on with her password, after one wrong try.
run_as carol
wait_for "Password of carol:"
send_text "admin-pw"
send_keys Enter
wait_for "The password is not correct."
send_keys Enter
wait_for "Password of carol:"
send_text "c4rol-pw"
send_keys Enter
wait_for "DEMO: Problem List"

send_keys M-t
wait_for "Priorities"
send_keys p
wait_for "Priority Setup"
wait_for "Blocking"
send_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
send_text "Urgent"
keep priority_changed
send_keys Enter
wait_gone "Priority Setup"

send_keys M-e
wait_for "New"
send_keys n
wait_for "Problem Data"
capture
locate "Priority"
click "$ROW" $((COL + 10))
send_keys F4
wait_for "1 Urgent"
wait_for "2 Critical"
keep pick_urgent
capture
grep -q "Blocking" "$TMUX_CAPTURE" && fail "the pick list still offers the old caption"
send_keys Escape
wait_gone "2 Critical"
send_keys M-c
wait_for "DEMO: Problem List"
send_keys M-x
wait_for "ENDED status=0"

sqlite3 "$home/DEMO/DEMO.MDB" "SELECT rtrim(Caption) FROM Priority" | head -1 | grep -qx "1 Urgent" ||
  fail "the Priority table does not hold 1 Urgent"
echo "PASS"
