#!/usr/bin/env bash
# The three example scripts of docs/examples on a generated project: a report
# filed from a failing build, the morning mail of open reports, and a commit
# hook resolving the reports its message says it fixes.
. "$(dirname "$0")/lib.sh"
make_home 30
examples="$(cd "$(dirname "$0")/../../docs/examples" && pwd)"
export PATH="$FIXWELL_BIN:$PATH" FXWL_HOME="$HOME_DIR" FXWL_USER=demo FXWL_PROJECT=DEMO
export FXWL_PASSWORD_FILE="$WORK/password"
printf 'demo-pass\n' >"$FXWL_PASSWORD_FILE"
chmod 600 "$FXWL_PASSWORD_FILE"
cd "$STATION" || fail "no workstation folder"

# A failing build files report 0031 with its log's end.
printf 'compiling\nlinking\nld: cannot find -lfoo\n' >"$WORK/build.log"
out="$(bash "$examples/build-failed.sh" 812 "$WORK/build.log")" || fail "build-failed.sh: $out"
[ "$out" = "Filed problem report 0031 for build 812." ] || fail "build-failed.sh said: $out"
fx show 31 --format json
python3 - "$WORK/out" <<'PY' || fail "the filed report: $(cat "$WORK/out")"
import json, sys
o = json.load(open(sys.argv[1]))
assert o["title"] == "Build 812 failed" and o["status"] == "New"
assert "ld: cannot find -lfoo" in o["description"]
PY

# The morning mail lists every report not closed, and no closed one.
bash "$examples/morning-mail.sh" >"$WORK/mail" || fail "morning-mail.sh failed"
fx list --format json
python3 - "$WORK/out" "$WORK/mail" <<'PY' || fail "the mail: $(cat "$WORK/mail")"
import json, sys
reports = [json.loads(l) for l in open(sys.argv[1])]
mail = open(sys.argv[2], encoding="utf-8").read()
listed = {int(l[:4]) for l in mail.splitlines() if l[:4].isdigit()}
open_ones = {r["number"] for r in reports if r["status"] != "Closed"}
assert listed == open_ones, (sorted(listed ^ open_ones))
PY

# A commit that fixes an investigated report resolves it; one it cannot
# resolve (already closed) is left as it is and the hook says so.
fx list --status Investigated --format json
investigated="$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["number"])' "$WORK/out")"
fx list --status Closed --format json
closed="$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["number"])' "$WORK/out")"
repo="$WORK/repo"
git init -q "$repo" && cd "$repo" &&
  git -c user.name=t -c user.email=t@example.org commit -q --allow-empty \
    -m "Guard the sensor read; fixes PR $(printf %04d "$investigated") and fixes PR $closed" ||
  fail "no commit"
cd "$STATION" || fail "no workstation folder"
(cd "$repo" && bash "$examples/commit-hook.sh") >"$WORK/hook.out" 2>"$WORK/hook.err"
[ $? = 1 ] || fail "the hook did not say one report was left: $(cat "$WORK/hook.err")"
grep -q "resolved by" "$WORK/hook.out" || fail "the hook said: $(cat "$WORK/hook.out")"
grep -q "PR $closed left as it is." "$WORK/hook.err" || fail "the hook told: $(cat "$WORK/hook.err")"
fx show "$investigated" --format json
python3 - "$WORK/out" <<'PY' || fail "the resolved report: $(cat "$WORK/out")"
import json, sys
o = json.load(open(sys.argv[1]))
assert o["status"] == "Resolved", o["status"]
assert "Fixed by commit" in o["resolution"]
PY
echo PASS
