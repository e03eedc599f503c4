#!/usr/bin/env bash
# The program ended by a signal, SIGTERM and a hang-up alike, or by Abort in a
# read-error box, gives the terminal back and leaves no local copy behind.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-signal.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user Alice --password-stdin \
  --project ALPHA >/dev/null || fail "fixwell-setup could not make the home"
fixwell="$FIXWELL_BIN/fixwell"

for signal in TERM HUP; do
  tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=Alice exec $fixwell'"
  wait_for "Password of Alice:"
  send_text "demo-pass"
  send_keys Enter
  wait_for "ALPHA: Problem List"
  ls "$home"/db*.tmp >/dev/null 2>&1 || fail "no local copy while the list is shown"
  pid="$(tmux_cmd display-message -p '#{pane_pid}')"
  kill -"$signal" "$pid"
  for _ in $(seq 100); do [ "$(pane_flag pane_dead)" = 1 ] && break; sleep 0.05; done
  [ "$(pane_flag pane_dead)" = 1 ] || fail "SIG$signal did not end the program"
  ls "$home"/db*.tmp >/dev/null 2>&1 && fail "SIG$signal left the local copy behind"
  tmux_stop
done
# Abort in the read-error box of a project that cannot be read ends the
# program; the copy of the project shown before goes with it.
"$FIXWELL_BIN/fixwell-setup" --home "$home" --project BETA >/dev/null || fail "could not add BETA"
tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=Alice FXWL_PROJECT=ALPHA $fixwell; echo ENDED status=\$?; sleep 60'"
wait_for "Password of Alice:"
send_text "demo-pass"
send_keys Enter
wait_for "ALPHA: Problem List"
printf 'not a database at all' >"$home/BETA/BETA.MDB"
send_keys M-p
wait_for "Select Project"
send_keys Down
send_keys Enter
wait_for "An error occured while reading file"
send_keys Escape
wait_for "ENDED status=1"
ls "$home"/db*.tmp >/dev/null 2>&1 && fail "Abort left the local copy behind"
tmux_stop
echo "PASS"
