#!/usr/bin/env bash
# A script's command while a screen workstation holds the report's edit lock
# is refused with the lock's message and exit status 1; once the screen's edit
# ends the script's save goes through, and the screen's next refresh shows it.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-clilock.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
make_demo_home "$home/home"
mkdir -p "$home/screen" "$home/script"
printf 'cd %q && FXWL_HOME=%q FXWL_USER=demo %q; echo RESTORED status=$?; sleep 60\n' \
  "$home/screen" "$home/home" "$FIXWELL_BIN/fixwell" >"$home/run.sh"
script_fx() {
  (cd "$home/script" && printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell" --home "$home/home" \
    --user demo --password-stdin "$@" >"$home/out" 2>"$home/err")
}

tmux_start "bash $home/run.sh"
sign_on_demo
send_keys M-e
wait_for "Investigate"
send_keys m                # Modify report 0001: the screen holds its lock
wait_for "Cancel"

script_fx modify 1 --title "Changed by a script"
status=$?
[ "$status" = 1 ] || fail "the script's modify ended with $status: $(cat "$home/err")"
grep -q "Problem report 0001 is being modified by another user." "$home/err" ||
  fail "the script was told: $(cat "$home/err")"

send_keys M-c              # the screen cancels its edit
wait_for "DEMO: Problem List"
script_fx modify 1 --title "Changed by a script"
status=$?
[ "$status" = 0 ] || fail "the script's modify after the edit ended with $status: $(cat "$home/err")"

send_keys M-e              # a command refreshes from the shared database
wait_for "Investigate"
send_keys m
wait_for "Changed by a script"
send_keys M-c
wait_for "DEMO: Problem List"
wait_for_re "^│0001 .*Changed by a script"
send_keys M-x
wait_for "RESTORED status=0"
echo PASS
