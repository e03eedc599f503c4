#!/usr/bin/env bash
# show and history on the real binary, and the front's refusals: each bad
# input a one-line message and its exit status, nothing on standard output.
. "$(dirname "$0")/lib.sh"
make_home 5

fx show 2
expect 0
head -n 1 "$WORK/out" | grep -q "PROBLEM REPORT" || fail "show prints: $(head -n 3 "$WORK/out")"
grep -qa $'^DEMO .* 0002\r$' "$WORK/out" || fail "show names another report: $(head -n 6 "$WORK/out")"
[ "$(tail -n 1 "$WORK/out")" = $'\f\r' ] || fail "the printout does not end with its form feed line"

fx show 0002 --format json
expect 0
python3 - "$WORK/out" <<'PY' || fail "show --format json: $(cat "$WORK/out")"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(lines) == 1
o = json.loads(lines[0])
assert o["number"] == 2 and o["status"] in ("New", "Assigned", "Investigated", "Resolved",
                                            "Verified", "Failed", "Postponed", "Closed")
for name in ("title", "priority", "type", "originator", "originated", "description"):
    assert name in o, name
PY

fx history 1
expect 0
[ -s "$WORK/out" ] || fail "no history for report 1"
grep -v "  PR 0001 was " "$WORK/out" && fail "history holds another report's line"
fx history 1 --format json
expect 0
python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1])]' "$WORK/out" ||
  fail "history --format json: $(cat "$WORK/out")"

# Bad input: a message naming what, its status, nothing printed.
while IFS='|' read -r status message args; do
  # shellcheck disable=SC2086
  fx $args
  expect "$status" "$message"
  [ -s "$WORK/out" ] && fail "$args printed: $(cat "$WORK/out")"
done <<'CASES'
2|unknown option --colour|show 1 --colour red
2|--format is one of text, json, not xml|show 1 --format xml
2|not a report number: 1x|show 1x
2|show takes one report number|show
2|no subcommand frobnicate|frobnicate
1|Problem report 0042 is not in project DEMO.|show 42
CASES

# The sign-on: a wrong password is the screens' refusal; a missing home a failure.
(cd "$STATION" && printf 'wrong-pass\n' | "$FIXWELL_BIN/fixwell" --home "$HOME_DIR" --user demo \
  --password-stdin show 1 >"$WORK/out" 2>"$WORK/err")
STATUS=$?
expect 1 "The password is not correct."
(cd "$STATION" && printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell" --home "$WORK/none" --user demo \
  --password-stdin show 1 >"$WORK/out" 2>"$WORK/err")
STATUS=$?
expect 3 "does not exist"
printf 'demo-pass\n' >"$WORK/pw"
chmod 644 "$WORK/pw"
(cd "$STATION" && "$FIXWELL_BIN/fixwell" --home "$HOME_DIR" --user demo --password-file "$WORK/pw" \
  show 1 >"$WORK/out" 2>"$WORK/err")
STATUS=$?
expect 1 "may read it"
chmod 600 "$WORK/pw"
(cd "$STATION" && "$FIXWELL_BIN/fixwell" --home "$HOME_DIR" --user demo --password-file "$WORK/pw" \
  show 1 >"$WORK/out" 2>"$WORK/err")
STATUS=$?
expect 0
[ -z "$(ls "$STATION")" ] || fail "the workstation's folder keeps: $(ls "$STATION")"

# With two users and two projects the sign-on cannot choose: it names the
# dialog that would wait, also after a user name that is not in the list.
printf 'other-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$HOME_DIR" --user bob --password-stdin \
  >/dev/null || fail "fixwell-setup --user bob"
"$FIXWELL_BIN/fixwell-setup" --home "$HOME_DIR" --project BETA >/dev/null ||
  fail "fixwell-setup --project BETA"
while IFS='|' read -r message user; do
  (cd "$STATION" && env -u FXWL_USER -u FXWL_PROJECT "$FIXWELL_BIN/fixwell" --home "$HOME_DIR" \
    ${user:+--user "$user"} --password-file "$WORK/pw" show 1 >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  expect 2 "$message"
done <<'CASES'
name the user (--user U): there is more than one to choose from|
name the user (--user U): there is more than one to choose from|nobody
name the project (--project P): there is more than one to choose from|demo
CASES
grep -q "nobody is not a valid user name." "$WORK/err" && fail "a later case told an earlier one's user"
(cd "$STATION" && "$FIXWELL_BIN/fixwell" --home "$HOME_DIR" --user nobody --project DEMO \
  --password-file "$WORK/pw" show 1 >"$WORK/out" 2>"$WORK/err")
STATUS=$?
expect 2 "nobody is not a valid user name."
echo PASS
