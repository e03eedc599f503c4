#!/usr/bin/env bash
# Two workstations in two real terminals (two tmux sessions of one server) on
# one home: while the first investigates report 0001, the second is refused
# by the edit lock, for Investigate (after its question) and for Modify; once
# the first has saved, the second starts Modify and shows what the first
# saved. Each session has its own 80x25 window.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-panes.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 3 --seed 5 >/dev/null ||
  fail "fixwell-gen"
# A second user with the same password, and report 1 assigned to demo.
sqlite3 "$home/FXWL.MDB" \
  "INSERT INTO User SELECT substr('Bob' || printf('%25s', ''), 1, 25), 1, 1, 1, 0, PwHash FROM User;" ||
  fail "could not add Bob"
sqlite3 "$home/DEMO/DEMO.MDB" \
  "UPDATE PR_Data SET Status = 2, Investigator = substr('demo' || printf('%25s', ''), 1, 25),
          Title = substr('Report to investigate' || printf('%56s', ''), 1, 56) WHERE Number = 1;" ||
  fail "could not assign report 1"
log_lines_before="$(wc -l <"$home/DEMO/transact.log")"

# on SESSION: the session the helpers below work on.
on() { SESSION="$1"; }
grab() { tmux_cmd capture-pane -p -t "$SESSION" >"$TMUX_CAPTURE" 2>/dev/null; }
# shows TEXT: until the session's pane shows the text.
shows() {
  local want="$1" deadline=$((SECONDS + TMUX_WAIT))
  until grab && grep -qF -- "$want" "$TMUX_CAPTURE"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: waited ${TMUX_WAIT}s for \"$want\" in session $SESSION" >&2
      cat "$TMUX_CAPTURE" >&2
      exit 1
    fi
    sleep 0.05
  done
}
keys() { tmux_cmd send-keys -t "$SESSION" "$@"; }
typed() { tmux_cmd send-keys -t "$SESSION" -l "$1"; }
# pick KEY: an entry of the EditPR menu by its access key.
pick() {
  keys M-e
  shows "Investigate"
  keys "$1"
}
run_in() {
  echo "cd $home && FXWL_HOME=$home FXWL_USER=$1 $fixwell; echo RESTORED status=\$?; sleep 60"
}

tmux_start "bash -c '$(run_in demo)'"
tmux_cmd rename-session -t 0 first || fail "no first session"
tmux_cmd new-session -d -s second -x 80 -y 25 \
  "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 bash -c '$(run_in Bob)'" ||
  fail "no second session"
for session in first second; do
  on "$session"
  shows "Password of"
  typed "demo-pass"
  keys Enter
  shows "│0001 A "
done

on first
pick i
shows "Status Investigated"
shows "Problem Investigation"

on second
pick i
shows "Investigation of this PR is not assigned"
shows "to you (Bob)."
keys y
shows "Problem report 0001 is being modified by another user."
keys Enter
shows "DEMO: Problem List"
pick m
shows "Problem report 0001 is being modified by another user."
keys Enter
shows "DEMO: Problem List"

on first
typed "3"
keys M-w
shows "MinMax"
keys 3
keys C-End
typed "Found it from the first terminal."
shows "Found it from the first terminal."
keys M-s
shows "│0001 I "

on second
pick m
shows "Save"
shows "Status Investigated"
grab
grep -q "is being modified" "$TMUX_CAPTURE" && fail "the second terminal is still refused"
keys M-c
shows "DEMO: Problem List"
shows "│0001 I "

for session in first second; do
  on "$session"
  keys M-x
  shows "RESTORED status=0"
done

# One save in all: the first terminal's.
mapfile -t added < <(tail -n +"$((log_lines_before + 1))" "$home/DEMO/transact.log" | tr -d '\r')
[ "${#added[@]}" -eq 1 ] || fail "the log gained ${#added[@]} lines: ${added[*]}"
[[ "${added[0]}" == *"  PR 0001 was investigated by demo." ]] || fail "the line is ${added[0]}"
grep -qF "Found it from the first terminal." "$home/DEMO/0001.PR" || fail "the investigation is lost"
echo "PASS"
