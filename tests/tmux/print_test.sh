#!/usr/bin/env bash
# Printing from the real binary in a real terminal: the Reports menu opens
# the reports dialog, the status summary goes to a file chosen in the
# destination dialog, and Print in view mode sends the viewed report to LPT1,
# which FXWL_LPT1 points at a file, by Enter. Both files hold CR LF lines and end with
# a form feed line. Set FIXWELL_CAPTURES to keep the screens.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-print.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 5 --seed 3 >/dev/null ||
  fail "fixwell-gen"
keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

title1="$(sqlite3 "$home/DEMO/DEMO.MDB" "SELECT rtrim(Title) FROM PR_Data WHERE Number = 1")"
[ -n "$title1" ] || fail "the generated report 1 has no title"

tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=demo FXWL_LPT1=$home/lpt1.txt $fixwell; echo RESTORED status=\$?; sleep 60'"
wait_for "Password of demo:"
send_text "demo-pass"
send_keys Enter
wait_for_re "^│0001 "

# The status summary into a file.
send_keys M-r
wait_for "Status summary"
wait_for "Reports of problems 0001 to 0005"
send_keys M-s
wait_for "[X] Status summary"
send_keys M-p
wait_for "Print Reports"
send_keys M-f
wait_for "File Name"
send_keys M-n
send_text "$home/status.txt"
keep print_file
send_keys M-o
wait_gone "Print Reports"
poll '[ -s "$home/status.txt" ]' "the status summary in its file"
wait_gone "Printing..."
keep reports_printed
first="$(head -n 1 "$home/status.txt")"
[ "$first" = $'STATUS SUMMARY REPORT\r' ] || fail "the summary starts with: $first"
grep -qa $'^TOTAL                5  ' "$home/status.txt" || fail "the summary does not count 5 reports: $(cat -A "$home/status.txt")"
[ "$(tail -n 1 "$home/status.txt")" = $'\f\r' ] || fail "the summary does not end with a form feed line"
send_keys M-c
wait_gone "Status summary"

# The first report, viewed, printed through LPT1.
send_keys Enter  # the list still stands on the first report
wait_for "Problem Data"
wait_for "$title1"
send_keys M-t
wait_for "Print Problem Report"
send_keys M-1
send_keys Enter  # Ok is the dialog's default button
wait_gone "Print Problem Report"
poll '[ -s "$home/lpt1.txt" ]' "the printout in the file behind LPT1"
wait_for "Problem Data"
grep -qa "^ *PROBLEM REPORT"$'\r$' "$home/lpt1.txt" || fail "no printout heading in $(cat -A "$home/lpt1.txt")"
grep -qaF "$title1" "$home/lpt1.txt" || fail "the printout lacks the title $title1"
grep -qa "0001"$'\r$' "$home/lpt1.txt" || fail "the printout lacks the number 0001"
[ "$(tail -n 1 "$home/lpt1.txt")" = $'\f\r' ] || fail "the printout does not end with a form feed line"

send_keys M-l
wait_for "DEMO: Problem List"
send_keys M-x
wait_for "RESTORED status=0"
echo "PASS"
