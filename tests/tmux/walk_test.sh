#!/usr/bin/env bash
# One report's whole way in a real terminal, by keys only: EditPR > New with
# its title, priority, type, detection method and Description; then Assign,
# Investigate, Resolve, Fail, Resolve again, Verify (not closed at the
# question), Close, and Modify reopening it through the status field, each
# ended by Save. The transaction log then holds one line per save, in order,
# by the user, for report 0001, and the row and texts hold what was typed.
# Set FIXWELL_CAPTURES to keep the edit screens of New, Assign, Resolve and
# Close.
# With WALK_ON_SERVER=1 the home is a database of a server of the test's own
# (server_walk_test.sh), and the row, texts and log are read from its tables.
. "$(dirname "$0")/lib.sh"

station="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-walk.XXXXXX")"  # the workstation's folder
if [ "${WALK_ON_SERVER:-0}" = 1 ]; then
  start_server_home
  home="$SERVER_URI"
  trap 'server_stop; tmux_cleanup; rm -rf "$station"' EXIT
else
  home="$station"
  trap 'tmux_cleanup; rm -rf "$station"' EXIT
fi
fixwell="$FIXWELL_BIN/fixwell"
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

# pick KEY: picks an entry of the EditPR menu by its access key.
pick() {
  send_keys M-e
  wait_for "Investigate"
  send_keys "$1"
  wait_for "Cancel"
}
# type_text N LINE...: shows text N of the Window menu (2 Description ... 5
# Verification) and types the lines into it; with "+" before N they go on
# after what it holds.
type_text() {
  local more=0
  if [ "$1" = "+" ]; then
    more=1
    shift
  fi
  send_keys M-w
  wait_for "MinMax"
  send_keys "$1"
  wait_gone "MinMax"
  shift
  send_keys C-End
  local line
  for line in "$@"; do
    [ "$more" = 1 ] && send_keys Enter
    more=1
    send_text "$line"
  done
  wait_for "$line"
}
# save STATE-LETTER: Save, back in the list with the report in that state.
save() {
  send_keys M-s
  wait_for_re "^│0001 $1 3 Printer hangs on page two"
}

printf 'cd %q && FXWL_HOME=%q FXWL_USER=demo %q; echo RESTORED status=$?; sleep 60\n' \
  "$station" "$home" "$fixwell" >"$station/run.sh"
tmux_start "bash $station/run.sh"
wait_for "Password of demo:"
send_text "demo-pass"
send_keys Enter
wait_for "DEMO: Problem List"
wait_for "End Of List"

pick n
wait_for "TBD"
send_text "Printer hangs on page two"
send_keys Tab Tab           # the originator, then the priority
send_text "3"               # the first letters choose from the pick lists
send_keys Tab
send_text "H"
send_keys Tab
send_text "B"
wait_for_re "Priority 3 Major"
wait_for_re "Problem Type Hardware"
wait_for_re "Detection Method Beta Test"
type_text 2 "The printer stops after the first page." "Seen on two machines."
keep walk_new
send_keys M-s
wait_for "Your problem report has been assigned number 0001"
send_keys Enter
wait_for_re "^│0001 N 3 Printer hangs on page two"

pick a
wait_for "Status Assigned"
wait_for_re "Verification demo"        # the originator, named by Assign
send_keys F4 Enter Tab      # the investigator from the pop-up, then its hours
send_text "4"
send_keys Tab F4 Enter Tab  # the resolver likewise
send_text "3"
send_keys Tab Tab           # past the verifier to its hours
send_text "2"
wait_for_re "Investigation demo +↓ +4"
wait_for_re "Resolution demo +↓ +3"
keep walk_assign
save A

pick i
wait_for "Status Investigated"
wait_for "Problem Investigation"
send_text "5"
type_text 3 "The paper sensor reads wrong."
save I

pick r
wait_for "Status Resolved"
wait_for "Problem Resolution"
send_text "6"
type_text 4 "Sensor threshold raised."
keep walk_resolve
save R

pick f
wait_for "Status Failed"
wait_for "Problem Verification"
send_text "1"
type_text 5 "Still hangs on page two."
save F

pick r
wait_for "Status Resolved"
type_text + 4 "Sensor cable replaced too."
save R

pick v
wait_for "Status Verified"
send_text "2"
type_text + 5 "Works now."
send_keys M-s
wait_for "Do you want to close the PR?"
send_keys n
wait_for_re "^│0001 V 3 Printer hangs on page two"

pick c
wait_for "Status Closed"
wait_for_re "Closed by demo"
keep walk_close
save C

pick m
wait_for "Status Closed"
send_keys Tab Tab Tab       # title, originator, date, status
send_text "A"
wait_for "Status Assigned"
save A

# The transaction log report of today, printed to a file: a line per save.
send_keys M-r
wait_for "Transaction log from"
send_keys M-t
wait_for "[X] Transaction log"
send_keys M-p
wait_for "Print Reports"
send_keys M-f
wait_for "File Name"
send_text "$station/log-report.txt"
send_keys M-o
wait_gone "Print Reports"
poll '[ "$(tail -n 1 "$station/log-report.txt" 2>/dev/null)" = $'"'"'\f\r'"'"' ]' "the log report"
send_keys M-c
wait_gone "Transaction log from"

send_keys M-x
wait_for "RESTORED status=0"

# The log: one line per save, in order, for 0001 by demo. A sole user keeps
# the stored name's blanks, which stand before the full stop.
verbs=(originated assigned investigated resolved failed resolved verified closed modified)
# check_log_lines DATE-PATTERN FILE: the file's lines, each ending in CR LF.
check_log_lines() {
  local lines line previous="" stamp i
  mapfile -t lines <"$2"
  [ "${#lines[@]}" -eq "${#verbs[@]}" ] ||
    fail "$2 has ${#lines[@]} lines, not ${#verbs[@]}: $(cat -A "$2")"
  for i in "${!verbs[@]}"; do
    line="${lines[$i]}"
    [[ "$line" == *$'\r' ]] || fail "line $((i + 1)) of $2 does not end in CR LF"
    line="${line%$'\r'}"
    [[ "$line" =~ ^($1\ [0-9]{2}:[0-9]{2}:[0-9]{2})\ \ PR\ 0001\ was\ ${verbs[$i]}\ by\ demo\ *\.$ ]] ||
      fail "line $((i + 1)) of $2 is not the ${verbs[$i]} line: $line"
    stamp="${BASH_REMATCH[1]}"
    [[ "$stamp" < "$previous" ]] && fail "line $((i + 1)) of $2 is older than the one before"
    previous="$stamp"
  done
}
if [ "${WALK_ON_SERVER:-0}" = 1 ]; then
  log="$station/transact.log"
  server_query 'SELECT Line || chr(13) FROM "DEMO".TransLog ORDER BY Seq' >"$log"
else
  log="$home/DEMO/transact.log"
fi
check_log_lines '[0-9]{2}-[0-9]{2}-[0-9]{4}' "$log"
[ -n "${FIXWELL_CAPTURES:-}" ] && cp "$log" "$FIXWELL_CAPTURES/walk_log.txt"
# The report: its heading, then the same lines with the dates as the screens show them.
report="$station/log-report.txt"
[ "$(head -n 1 "$report")" = "TRANSACTION LOG from $(date +%d-%b-%y) until $(date +%d-%b-%y)"$'\r' ] ||
  fail "the log report starts: $(head -n 1 "$report" | cat -A)"
sed -n "2,$(( ${#verbs[@]} + 1 ))p" "$report" >"$station/report-lines.txt"
check_log_lines '[0-9]{2}-[A-Z][a-z]{2}-[0-9]{2}' "$station/report-lines.txt"
[ "$(wc -l <"$report")" -eq $(( ${#verbs[@]} + 2 )) ] || fail "the log report: $(cat -A "$report")"

# The row and the texts hold what was typed.
columns='"Status", "Priority", rtrim("PType"), rtrim("Detect"), rtrim("Investigator"),
  rtrim("Resolver"), rtrim("Verifier"), rtrim("Closer"), "Est_IHours", "Est_RHours",
  "Est_VHours", "Act_IHours", "Act_RHours", "Act_VHours"'
if [ "${WALK_ON_SERVER:-0}" = 1 ]; then
  row="$(server_query "SELECT $columns FROM \"DEMO\".\"PR_Data\"")"
  server_query 'SELECT Content FROM "DEMO".PR_Texts WHERE Number = 1' >"$station/0001.PR"
  texts_file="$station/0001.PR"
else
  row="$(sqlite3 -separator '|' "$home/DEMO/DEMO.MDB" "SELECT $columns FROM PR_Data")"
  texts_file="$home/DEMO/0001.PR"
fi
[ "$row" = "2|3|Hardware|Beta Test|demo|demo|demo|demo|4|3|2|5|6|2" ] || fail "the row is $row"
expected=$'$DESCRIPTION:\nThe printer stops after the first page.\nSeen on two machines.\n'
expected+=$'$INVESTIGATION:\nThe paper sensor reads wrong.\n'
expected+=$'$RESOLUTION:\nSensor threshold raised.\nSensor cable replaced too.\n'
expected+=$'$VERIFICATION:\nStill hangs on page two.\nWorks now.'
texts="$(tr -d '\r' <"$texts_file")"
[ "$texts" = "$expected" ] || fail "the texts are: $texts"
echo "PASS"
