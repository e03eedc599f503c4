#!/usr/bin/env bash
# Selecting in a real terminal: the Select command opens the dialog over the
# whole screen; ticking New and OK lists only the new reports; a word written
# into two reports' texts, searched "or in text", lists only those two;
# changes then Cancel (Esc) leave the list and the dialog as the last OK left
# them; Select All and OK list every report again. Set FIXWELL_CAPTURES to
# keep the screens.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-select.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 40 --seed 3 >/dev/null ||
  fail "fixwell-gen"
keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

# A word in the Description of report 7 and, in capitals, the Resolution of
# report 12, and in no title.
sed -i 's/^\$DESCRIPTION:\r$/&\nSeen by a zebrafish keeper.\r/' "$home/DEMO/0007.PR"
sed -i 's/^\$RESOLUTION:\r$/&\nZEBRAFISH mode fixed.\r/' "$home/DEMO/0012.PR"
grep -q "zebrafish" "$home/DEMO/0007.PR" && grep -q "ZEBRAFISH" "$home/DEMO/0012.PR" ||
  fail "the word was not written into the texts"
new_reports="$(sqlite3 "$home/DEMO/DEMO.MDB" "SELECT printf('%04d', Number) FROM PR_Data WHERE Status = 1 ORDER BY Number" | paste -sd' ')"
[ -n "$new_reports" ] || fail "the generated project has no new report"

# The report numbers the list shows, in order.
listed() { capture && grep -oE '^│[0-9]{4} ' "$TMUX_CAPTURE" | tr -d '│ ' | paste -sd' '; }

open_select() {
  send_keys M-s
  wait_for "Select and Sort"
  wait_gone "DEMO: Problem List"
}

tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=demo $fixwell; echo RESTORED status=\$?; sleep 60'"
wait_for "Password of demo:"
send_text "demo-pass"
send_keys Enter
wait_for_re "^│0001 "

# By status: New only.
open_select
capture
grep -q "Exit" "$TMUX_CAPTURE" && fail "the list-mode titles are still shown"
locate "[ ] New"
click "$ROW" "$COL"
wait_for "[X] New"
wait_for "[X] PRs with status"
keep select_new
send_keys Enter
wait_for "DEMO: Problem List"
poll '[ "$(listed)" = "$new_reports" ]' "the new reports only ($new_reports), not $(listed)"
wait_for "Exit"

# By a word in the texts, the status criterion cleared by Select All.
open_select
locate "Select All"
click "$ROW" "$COL"
wait_for "[ ] PRs with status"
locate "[ ] PR contains string"
click "$ROW" "$COL"
send_keys Tab
send_text "zebrafish"
locate "[ ] or in text"
click "$ROW" "$COL"
wait_for "[X] or in text"
keep select_text
send_keys Enter
wait_for "DEMO: Problem List"
poll '[ "$(listed)" = "0007 0012" ]' "reports 0007 and 0012, not $(listed)"

# Changes, then Cancel: the list stays, and so do the criteria of the OK.
open_select
locate "[ ] Closed"
click "$ROW" "$COL"
wait_for "[X] Closed"
send_keys Escape
wait_for "DEMO: Problem List"
[ "$(listed)" = "0007 0012" ] || fail "Cancel changed the list: $(listed)"
open_select
wait_for "[X] PR contains string:zebrafish"
wait_for "[ ] Closed"
wait_for "[ ] PRs with status"

# Select All and OK: every report, from the first.
locate "Select All"
click "$ROW" "$COL"
wait_for "[ ] PR contains string:  "
locate "  Ok  "
click "$ROW" "$COL"     # Enter would press Select All again, which has the focus
wait_for "DEMO: Problem List"
poll '[ "$(listed | cut -d" " -f1-3)" = "0001 0002 0003" ]' "every report from 0001, not $(listed)"
[ "$(listed | wc -w)" = 22 ] || fail "a full page of reports is not shown: $(listed)"

send_keys M-x
wait_for "RESTORED status=0"
echo "PASS"
