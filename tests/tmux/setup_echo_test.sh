#!/usr/bin/env bash
# shellcheck disable=SC2016  # poll conditions are single-quoted on purpose
# fixwell-setup at its password prompt in a real terminal: echo is off while
# it waits, and back on however the tool ends there, by Ctrl+C, SIGTERM or
# SIGHUP, with no setup database made; a password typed twice is taken
# without being shown.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-echo.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
setup="$FIXWELL_BIN/fixwell-setup"
[ -x "$setup" ] || fail "no setup tool at $setup"

# The pane runs the tool, then tells how it ended and whether echo is on. The
# shell's INT trap keeps the shell going when Ctrl+C ends the tool.
cat >"$home/run.sh" <<SCRIPT
trap : INT
"$setup" --home "$home/new" --user admin
echo "ENDED status=\$?"
echo "TERMINAL \$(stty -a | tr ' ' '\n' | grep -x -- '-\?echo')"
exec sleep 60
SCRIPT

# echo_flag: "echo" or "-echo", the pane terminal's setting seen from outside.
echo_flag() { stty -F "$(pane_flag pane_tty)" -a | tr ' ' '\n' | grep -x -- '-\?echo'; }

# start_at_prompt: a new pane with the tool waiting, echo off.
start_at_prompt() {
  tmux_stop
  tmux_start "bash $home/run.sh"
  wait_for "Password for admin:"
  poll '[ "$(echo_flag)" = "-echo" ]' "echo to be off at the prompt"
}

# expect_ended STATUS: the tool ended with the status and left echo on.
expect_ended() {
  wait_for "ENDED status=$1"
  wait_for "TERMINAL echo"
  [ -e "$home/new/FXWL.MDB" ] && fail "a setup database was made"
  true
}

start_at_prompt
send_keys C-c
expect_ended 130

for signal in TERM HUP; do
  start_at_prompt
  tool="$(pgrep -P "$(pane_flag pane_pid)")" || fail "the tool's process is not found"
  kill -s "$signal" "$tool"
  case "$signal" in
    TERM) expect_ended 143 ;;
    HUP) expect_ended 129 ;;
  esac
done

start_at_prompt
send_text "typed-pw"
send_keys Enter
wait_for "Repeat the password:"
send_text "typed-pw"
send_keys Enter
wait_for "ENDED status=0"
wait_for "TERMINAL echo"
capture
grep -q "typed-pw" "$TMUX_CAPTURE" && fail "the password was shown"
[ -e "$home/new/FXWL.MDB" ] || fail "no setup database was made"
echo "PASS"
