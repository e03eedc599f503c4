#!/usr/bin/env bash
# Captures, from the real program in tmux at 80x25, the screens the user guide
# shows: the problem list, the data form of Assign and the question Investigate
# asks about a step assigned to somebody else. Writes them as text files into
# OUT (default: the current folder), for pasting into docs/guide.md.
#
#   FIXWELL_BIN=build/bin bash tests/checks/guide_screens.sh [OUT]
. "$(dirname "$0")/../tmux/lib.sh"

out="${1:-.}"
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-guide.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT

printf 'alice-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user alice \
  --password-stdin --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 12 --team 3 --seed 7 \
  --today 2026-12-21 >/dev/null || fail "fixwell-gen"

tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=alice $FIXWELL_BIN/fixwell'"
wait_for "Password of alice:"
send_text "alice-pass"
send_keys Enter
wait_for "End Of List"
capture "$out/list.txt"

# Report 0009 is New: Assign opens the data form with the people's fields.
send_keys Down Down Down Down Down Down Down Down
wait_for_re "^│0009 N"
send_keys M-e
wait_for "Investigate"
send_keys a
wait_for "Problem Description"
capture "$out/assign.txt"
send_text "Ravi Iyer"
send_keys Tab M-s
wait_for_re "^│0009 A"

# Nobody assigned the investigation to alice: Investigate asks first.
send_keys M-e
wait_for "Investigate"
send_keys i
wait_for "Do you want to continue?"
capture "$out/question.txt"
send_keys n
wait_gone "Do you want to continue?"
send_keys M-x
echo "screens written to $out"
