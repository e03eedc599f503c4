#!/usr/bin/env bash
# The real program in a real terminal: the user dialog, the sign-on, the
# project dialog, the main window's menu bar, Exit, and the terminal given
# back. Set FIXWELL_CAPTURES to a directory to keep the screens.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-tmux.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
setup="$FIXWELL_BIN/fixwell-setup"
fixwell="$FIXWELL_BIN/fixwell"

printf 'alpha-pw\n' | "$setup" --home "$home" --user Alice --password-stdin --project ALPHA ||
  fail "fixwell-setup could not make the home"
"$setup" --home "$home" --project BETA || fail "fixwell-setup could not add BETA"
# A second user, so the user dialog is shown: the same hash under another name.
sqlite3 "$home/FXWL.MDB" \
  "INSERT INTO User SELECT substr('Bob' || printf('%25s', ''), 1, 25), 1, 0, 0, 0, PwHash FROM User;" ||
  fail "could not add a second user"

keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

# Without a terminal the program says so and ends.
out="$("$fixwell" </dev/null 2>&1 | cat)"
[[ "$out" == *"needs a terminal"* ]] || fail "without a terminal it said: $out"
[[ "$("$fixwell" --version)" == "Fixwell 1.31" ]] || fail "--version"
"$fixwell" --help | grep -q "FXWL_HOME" || fail "--help"

cd "$home" || fail "no home"
tmux_start "bash -c 'cd $home && FXWL_HOME=$home $fixwell; echo RESTORED status=\$?; stty -a | grep -o \" icanon\"; sleep 60'"

wait_for "User List"
wait_for "Note: to select user automatically"
keep sel_user
send_keys Down          # Bob
wait_for_re "User Name +Bob"
send_keys Enter         # OK, the default button
wait_for "Password of Bob:"
send_text "alpha-pw"
wait_for "********"
capture
grep -q "alpha-pw" "$TMUX_CAPTURE" && fail "the password is shown in the clear"
send_keys Enter
wait_for "Select Project"
keep sel_proj
send_keys Enter         # OK on the first project
wait_gone "Select Project"
wait_for_re "^ EditPR +View +Select +Projects +Reports +Setup +About +Exit"
keep main_window
send_keys C-c           # Copy, never an interrupt
sleep 0.3
capture
grep -q "RESTORED" "$TMUX_CAPTURE" && fail "Ctrl+C ended the program"
send_keys M-x           # Alt+X: Exit
wait_for "RESTORED status=0"
wait_for " icanon"
[ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen is still on"
[ "$(pane_flag mouse_any_flag)" = 0 ] || fail "mouse reporting is still on"
ls "$home"/db*.tmp >/dev/null 2>&1 && fail "the local copy was left behind"
echo "PASS"
