#!/usr/bin/env bash
# Viewing reports of a generated project in a real terminal: Enter on a list
# line shows the report (its fields and its Description), Tab passes the four
# texts and comes back, F6 and Ctrl+M (tmux forwards it when extended keys
# are on) put the text over the whole screen and back, Next and Previous step
# through the list, typing changes nothing, and List returns to the list.
# Set FIXWELL_CAPTURES to keep the screens.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-view.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 5 --seed 3 >/dev/null ||
  fail "fixwell-gen"
keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

# What the generated reports hold, read from their files.
title_of() {
  sqlite3 "$home/DEMO/DEMO.MDB" "SELECT rtrim(Title) FROM PR_Data WHERE Number = $1"
}
# The first line of one of a report's texts (DESCRIPTION, INVESTIGATION, ...).
first_line_of() {
  awk -v head="\$$2:" '{ sub(/\r$/, "") } found { print; exit } $0 == head { found = 1 }' \
    "$home/DEMO/$(printf %04d "$1").PR"
}

title3="$(title_of 3)"
title4="$(title_of 4)"
description3="$(first_line_of 3 DESCRIPTION)"
investigation3="$(first_line_of 3 INVESTIGATION)"
resolution3="$(first_line_of 3 RESOLUTION)"
[ -n "$title3" ] && [ -n "$investigation3" ] && [ -n "$resolution3" ] ||
  fail "the generated report 3 lacks a title or its texts"

tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=demo $fixwell; echo RESTORED status=\$?; sleep 60'" \
  "extended-keys on"
wait_for "Password of demo:"
send_text "demo-pass"
send_keys Enter
wait_for_re "^│0001 "

send_keys Down Down Enter
wait_for "Problem Data"
wait_for "$title3"
wait_for "Problem Description"
wait_for "${description3:0:60}"
capture
[[ "$(screen_line 4)" == *"DEMO"*"$title3"*"0003"* ]] ||
  fail "the title line does not show project, title and number: $(screen_line 4)"
keep view_docked

send_text "xyz"
send_keys Tab
wait_for "Problem Investigation"
wait_for "${investigation3:0:60}"
grep -q "xyz" "$TMUX_CAPTURE" && fail "typing while viewing reached the text"
send_keys Tab
wait_for "Problem Resolution"
wait_for "${resolution3:0:60}"
send_keys Tab
wait_for "Problem Verification"
send_keys Tab
wait_for "Problem Description"
grep -q "xyz" "$TMUX_CAPTURE" && fail "typing while viewing reached the text"

send_keys F6
wait_gone "Problem Data"
capture
[[ "$(screen_line 1)" == *"Problem Description"* ]] || fail "MinMax did not maximise: $(screen_line 1)"
keep view_maximised
send_keys C-Enter
wait_for "Problem Data"

send_keys M-n
wait_for "$title4"
wait_for "0004"
send_keys M-p
wait_for "$title3"
send_keys M-l
wait_for "DEMO: Problem List"
wait_gone "Problem Data"

send_keys Enter
wait_for "Problem Data"
send_keys Escape
wait_for "DEMO: Problem List"
send_keys M-x
wait_for "RESTORED status=0"
echo "PASS"
