#!/usr/bin/env bash
# Browsing the problem list of a generated project in a real terminal: the
# arrow keys, PgDn, End and Home, a click on a line, the EditPR menu opened
# with the mouse, then Exit. Set FIXWELL_CAPTURES to keep the screens.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-browse.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 60 --seed 3 >/dev/null ||
  fail "fixwell-gen"
keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=demo $fixwell; echo RESTORED status=\$?; sleep 60'"
wait_for "Password of demo:"
send_text "demo-pass"
send_keys Enter
wait_for "DEMO: Problem List"
wait_for_re "^│0001 "
keep list_window
[[ "$(screen_line 2)" == "│0001 "* ]] || fail "report 1 is not on the first row"

send_keys Down Down
send_keys PgDn              # a page further, the highlight on the same row
wait_for_re "^│0023 "
send_keys End
wait_for "End Of List"
wait_for_re "^│0060 "
send_keys Home
wait_for_re "^│0001 "
capture
grep -q "End Of List" "$TMUX_CAPTURE" && fail "Home left End Of List on the screen"

click 6 10                  # the fifth line: report 0005 becomes current
locate "EditPR"
click "$ROW" "$COL"         # the EditPR menu under the mouse
wait_for "Investigate"
keep editpr_menu
send_keys Escape
wait_gone "Investigate"
send_keys M-x
wait_for "RESTORED status=0"
echo "PASS"
