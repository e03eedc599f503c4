#!/usr/bin/env bash
# The status bar of the real binary: every long operation names itself on the
# second-to-last row while it runs. The program's whole output is recorded
# (script(1) between tmux and the program) over the start, a Modify with its
# Save, a Modify with its Cancel, Select with Ok, Setup > Templates with Ok,
# and the print of
# a viewed report to a file; each status text must be among the recorded
# bytes, however briefly it stood on the screen. Set FIXWELL_CAPTURES to keep
# the record.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-statbar.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
record="$home/output.bin"
make_demo_home "$home"

# script -f writes each chunk of output to the record as it comes.
tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=demo script -qfe -c $fixwell $record; echo RESTORED status=\$?; sleep 60'"
sign_on_demo

# modify: EditPR > Modify on the first report, up to its edit screen.
modify() {
  send_keys M-e
  wait_for "Investigate"
  send_keys m
  wait_for "Cancel"
  wait_for "Problem Data"
}
modify
send_keys M-s
wait_for "DEMO: Problem List"
wait_for_re "^│0001 "
modify
send_keys M-c
wait_for "DEMO: Problem List"
wait_for_re "^│0001 "

# Select > Ok searches and sorts again.
send_keys M-s
wait_for "Select and Sort"
send_keys M-o
wait_gone "Select and Sort"
wait_for_re "^│0001 "

send_keys M-t
wait_for "Templates"
send_keys t
wait_for "Template Setup"
send_keys M-o
wait_gone "Template Setup"

# The viewed report printed to a file. The reports dialog says "Printing..."
# in a line of its own, so the print run is the view's, which has only the bar.
send_keys Enter
wait_for "Problem Data"
send_keys M-t
wait_for "Print Problem Report"
send_keys M-f
wait_for "File Name"
send_keys M-n
send_text "$home/report.txt"
send_keys M-o
wait_gone "Print Problem Report"
poll '[ -s "$home/report.txt" ]' "the printout in its file"
wait_for "Problem Data"
send_keys M-l
wait_for "DEMO: Problem List"

send_keys M-x
wait_for "RESTORED status=0"
[ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && cp "$record" "$FIXWELL_CAPTURES/status_bar_output.bin"

missing=()
for text in "Loading" "Refreshing local database" "Verifying data" "Saving data" \
  "Updating problem list" "Searching and sorting" "Reading template files" \
  "Saving template setup" "Printing..."; do
  grep -qaF -- "$text" "$record" || missing+=("$text")
done
[ "${#missing[@]}" -eq 0 ] || fail "the status bar never showed: $(printf '"%s" ' "${missing[@]}")"
echo "PASS"
