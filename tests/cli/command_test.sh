#!/usr/bin/env bash
# A report's whole way from a shell: new prints its number, each command saves
# with its log line, a form check refuses as the screens do, and the closing
# question is answered by --close or the command refused, never guessed; so is
# the question of a step assigned to another user, by --continue.
. "$(dirname "$0")/lib.sh"
make_home 0

status_of() {
  fx show "$1" --format json
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["status"])' "$WORK/out"
}

fx new --title "Nightly build 1234 failed" --priority 2 --type S --detection sys \
  --description $'make check failed.\nSee the log.'
expect 0
[ "$(cat "$WORK/out")" = "0001" ] || fail "new printed: $(cat "$WORK/out")"
[ ! -s "$WORK/err" ] || fail "new told: $(cat "$WORK/err")"

fx new --title "No priority" --description d
expect 1 "Priority not entered."
fx new --title "No description" --priority 3 --type h --detection b
expect 1 "Problem Description not entered."
fx new --title "Too high" --priority 9 --type h --detection b --description d
expect 1 "--priority 9 is none of the project's entries"
fx new --priority 2
expect 2 "new needs --title"

fx assign 1 --investigator demo --resolver demo --verifier demo --est-hours-investigation 3
expect 0
[ "$(status_of 1)" = Assigned ] || fail "assign left $(status_of 1)"
fx investigate 1 --resolver nobody
expect 1 "does not open that field"
fx investigate 1 --act-hours-investigation 2 --text investigation="The linker ran out of space."
expect 0
fx resolve 1 --act-hours-resolution 1 --text resolution="fixes PR 0001"
expect 0
fx verify 1 --act-hours-verification 1 --text verification="Builds again."
expect 1 "Do you want to close the PR? (no answer given)"
[ "$(status_of 1)" = Resolved ] || fail "an unanswered verify saved: $(status_of 1)"
fx verify 1 --act-hours-verification 1 --text verification="Builds again." --close no
expect 0
[ "$(status_of 1)" = Verified ] || fail "verify left $(status_of 1)"
fx close 1
expect 0
fx assign 1
expect 1 "has been changed by another user"
fx modify 1 --originated 31-Feb-24
expect 1 "Date must have format dd-mmm-yy"
fx modify 1 --status Nonsense
expect 1 "--status Nonsense is none of the project's entries"

# A step assigned to another user asks whether to go on: --continue answers,
# and without it the command is refused and saves nothing.
printf 'bob-pass-1\n' | "$FIXWELL_BIN/fixwell-setup" --home "$HOME_DIR" --user bob --password-stdin \
  >/dev/null || fail "fixwell-setup --user bob"
fx new --title "Not mine" --priority 3 --type h --detection b --description d
expect 0
fx assign 2 --investigator bob --resolver bob --verifier bob
expect 0
fx resolve 2 --text resolution="Done anyway."
expect 1 "Resolution of this PR is not assigned to you (demo"
grep -qF "Do you want to continue? (no answer given)" "$WORK/err" || fail "resolve told: $(cat "$WORK/err")"
fx resolve 2 --text resolution="Done anyway." --continue no
expect 1 "Resolution of this PR is not assigned"
[ "$(status_of 2)" = Assigned ] || fail "a resolve answered no saved: $(status_of 2)"
fx resolve 2 --text resolution="Done anyway." --continue yes
expect 0
[ "$(status_of 2)" = Resolved ] || fail "resolve --continue yes left $(status_of 2)"
fx assign 2 --continue yes
expect 2 "unknown option --continue"

fx history 1 --format json
expect 0
actions="$(python3 -c 'import json,sys; print(" ".join(json.loads(l)["action"] for l in open(sys.argv[1])))' "$WORK/out")"
[ "$actions" = "originated assigned investigated resolved verified closed" ] ||
  fail "the log holds: $actions"
fx show 1 --format json
python3 - "$WORK/out" <<'PY' || fail "the report: $(cat "$WORK/out")"
import json, sys
o = json.load(open(sys.argv[1]))
assert o["title"] == "Nightly build 1234 failed", o["title"]
assert o["priority"] == 2 and o["est_hours_investigation"] == 3 and o["act_hours_investigation"] == 2
assert o["description"] == "make check failed.\r\nSee the log.", repr(o["description"])
assert o["resolution"] == "fixes PR 0001"
assert o["closer"] == "demo" and o["closed"]
PY
echo PASS
