#!/usr/bin/env bash
# list on the real binary: each criterion of the select dialog alone and two
# together, each sort key, each format read back and held to what show says
# of the same reports, and the bad inputs.
. "$(dirname "$0")/lib.sh"

# A team, so that originators, investigators, resolvers and verifiers differ.
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$HOME_DIR" --user demo \
  --password-stdin --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$HOME_DIR" --project DEMO --reports 60 --team 4 --seed 5 \
  --today 2024-06-03 >/dev/null || fail "fixwell-gen"

# Every report, as JSON Lines: the reference the cases are checked against.
fx list --format json
expect 0
cp "$WORK/out" "$WORK/all.jsonl"
python3 - "$WORK/all.jsonl" <<'PY' || fail "list --format json of every report"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
assert [r["number"] for r in rows] == list(range(1, 61)), [r["number"] for r in rows]
assert all("description" not in r for r in rows)
PY

# A sample of reports as show tells them, less its texts, is what list wrote.
for n in 1 13 29 47 60; do
  fx show "$n" --format json
  expect 0
  python3 - "$WORK/out" "$WORK/all.jsonl" "$n" <<'PY' || fail "list and show differ on report $n"
import json, sys
shown = json.loads(open(sys.argv[1], encoding="utf-8").read())
for text in ("description", "investigation", "resolution", "verification"):
    shown.pop(text)
listed = [json.loads(l) for l in open(sys.argv[2], encoding="utf-8")][int(sys.argv[3]) - 1]
assert list(shown.items()) == list(listed.items()), (shown, listed)
PY
done

# CSV: a header row of the same names, one row per report with the same values.
fx list --format csv
expect 0
python3 - "$WORK/out" "$WORK/all.jsonl" <<'PY' || fail "list --format csv: $(head -n 3 "$WORK/out")"
import csv, json, sys
raw = open(sys.argv[1], "rb").read()
assert raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n"), "records end with CR LF"
records = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))
rows = [json.loads(l) for l in open(sys.argv[2], encoding="utf-8")]
assert records[0] == list(rows[0].keys()), records[0]
def text(v):
    return "" if v is None else str(v).lower() if isinstance(v, bool) else str(v)
assert [[text(v) for v in r.values()] for r in rows] == records[1:]
PY

# Text: the problem list's line of each report, number, status letter,
# priority and title first, 78 columns.
fx list
expect 0
python3 - "$WORK/out" "$WORK/all.jsonl" <<'PY' || fail "list (text): $(head -n 3 "$WORK/out")"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
assert lines.pop() == ""
rows = [json.loads(l) for l in open(sys.argv[2], encoding="utf-8")]
assert len(lines) == len(rows)
for line, r in zip(lines, rows):
    assert line.startswith("%04d %s %d %s" % (r["number"], r["status"][0], r["priority"], r["title"])), line
    assert len(line) == 78, line
PY

# A word of one report's description that no title holds: "contains" finds it
# in the texts only with --in-text, in any letter case.
fx show 7 --format json
expect 0
WORD="$(python3 - "$WORK/out" "$WORK/all.jsonl" <<'PY'
import json, re, sys
titles = " ".join(json.loads(l)["title"] for l in open(sys.argv[2], encoding="utf-8")).lower()
words = re.findall(r"[A-Za-z]{6,}", json.loads(open(sys.argv[1], encoding="utf-8").read())["description"])
print(next(w for w in words if w.lower() not in titles).upper())
PY
)" || fail "no word of report 7's description to search for"

# Each case: the options, which reports of the reference pass (r is one) and
# the order (a key of r after its number). Status order is the codes'.
STATUS_ORDER='["New","Assigned","Investigated","Resolved","Failed","Verified","Postponed","Closed"]'
while IFS='|' read -r args keep order; do
  eval "fx list --format json $args"
  expect 0
  python3 - "$WORK/out" "$WORK/all.jsonl" "$HOME_DIR/DEMO/transact.log" "$keep" "$order" \
    "$STATUS_ORDER" "$WORD" <<'PY' || fail "list $args: $(cut -c1-60 "$WORK/out" | head -n 5)"
import datetime, json, sys
out, all_rows, log, keep, order, status_order, word = sys.argv[1:]
got = [json.loads(l) for l in open(out, encoding="utf-8")]
rows = [json.loads(l) for l in open(all_rows, encoding="utf-8")]
status_order = json.loads(status_order)
def same(a, b):
    return a.lower() == b.lower()
def assigned(r, u, needs_work=False):
    if r["status"] == "Closed":
        return False
    inv, res, ver = same(r["investigator"], u), same(r["resolver"], u), same(r["verifier"], u)
    if not needs_work:
        return inv or res or ver
    return ((inv and not r["investigated"] and not r["resolved"]) or (res and not r["resolved"])
            or (ver and not r["verified"]))
def changed_since(day):
    since = datetime.datetime.strptime(day, "%Y-%m-%d").date()
    numbers = set()
    for line in open(log, encoding="utf-8"):
        when = datetime.datetime.strptime(line[:10], "%m-%d-%Y").date()
        if when >= since:
            numbers.add(int(line[24:28]))
    return numbers
want = [r for r in rows if eval(keep)]
want.sort(key=lambda r: eval(order))
assert [r["number"] for r in got] == [r["number"] for r in want], (
    [r["number"] for r in got], [r["number"] for r in want])
# A case shows its criterion only when it keeps some reports and leaves some out.
assert keep == "False" or want, "the case keeps no report"
assert keep == "True" or len(want) < len(rows), "the case keeps every report"
PY
done <<'CASES'
--status New|r["status"] == "New"|0
--status closed --status Postponed|r["status"] in ("Closed", "Postponed")|0
--assigned-to 'anna berg'|assigned(r, "Anna Berg")|0
--assigned-to 'Anna Berg' --needs-work|assigned(r, "Anna Berg", True)|0
--assigned-to ''|assigned(r, "demo")|0
--originator demo|same(r["originator"], "demo")|0
--priority-at-least 2|r["priority"] <= 2|0
--type Hardware|r["type"] == "Hardware"|0
--contains 'LIST s'|"list s" in r["title"].lower()|0
--contains "$WORD"|False|0
--since 01-Jan-24|r["number"] in changed_since("2024-01-01")|0
--status Closed --originator demo|r["status"] == "Closed" and same(r["originator"], "demo")|0
--type Software --priority-at-least 3|r["type"] == "Software" and r["priority"] <= 3|0
--since 01-Mar-2024 --status New|r["status"] == "New" and r["number"] in changed_since("2024-03-01")|0
--sort priority|True|r["priority"]
--sort status|True|status_order.index(r["status"])
--sort date|True|r["changed"]
--sort number --status Resolved|r["status"] == "Resolved"|0
--sort priority --type Documentation|r["type"] == "Documentation"|r["priority"]
CASES

# With --in-text the word's report is listed, and each report listed holds it.
fx list --format json --contains "$WORD" --in-text
expect 0
grep -q '^{"number":7,' "$WORK/out" || fail "--contains $WORD --in-text leaves out report 7"
for n in $(python3 -c 'import json,sys; print(*[json.loads(l)["number"] for l in open(sys.argv[1])])' \
  "$WORK/out"); do
  fx show "$n" --format json
  python3 - "$WORK/out" "$WORD" <<'PY' || fail "report $n, listed by --contains $WORD --in-text, lacks it"
import json, sys
r = json.loads(open(sys.argv[1], encoding="utf-8").read())
texts = [r[t] for t in ("title", "description", "investigation", "resolution", "verification")]
assert any(sys.argv[2].lower() in t.lower() for t in texts)
PY
done

# Bad input: a message naming the option and the value, status 2, nothing printed.
while IFS='|' read -r status message args; do
  # shellcheck disable=SC2086
  fx list $args
  expect "$status" "$message"
  [ -s "$WORK/out" ] && fail "list $args printed: $(cat "$WORK/out")"
done <<'CASES'
2|--status Nwe is no state|--status Nwe
2|--since 32-Jan-24 is no date|--since 32-Jan-24
2|--since 2024-01-01 is no date|--since 2024-01-01
2|--type Firmware is no problem type of project DEMO|--type Firmware
2|--needs-work goes with --assigned-to|--needs-work
2|--in-text goes with --contains|--in-text
2|--sort is one of number, priority, status, date, not title|--sort title
2|--format is one of text, csv, json, not xml|--format xml
2|--priority-at-least high is no priority number|--priority-at-least high
2|list takes no operand: 5|5
2|unknown option --colour|--colour red
CASES
echo PASS
