#!/usr/bin/env bash
# export and import on the real binary: a project out and into an empty one
# comes back the same, CSV texts with every awkward character survive, and a
# bad row anywhere leaves the project exactly as it was.
. "$(dirname "$0")/lib.sh"
make_home 11

# new_project NAME: an empty project beside DEMO, for the same user.
new_project() {
  printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$HOME_DIR" --user demo \
    --password-stdin --project "$1" >/dev/null 2>&1 || fail "fixwell-setup --project $1"
}

# Round trip, JSON Lines and the CSV file set: export, import into an empty
# project, export again gives the same bytes.
new_project COPY
# A report filed by the only user, whose name the log holds with the stored
# name's trailing blanks.
fx --project DEMO new --title "Filed by the only user" --priority 2 --type S --detection D \
  --description "From a script."
expect 0
grep -q "PR 0012 was originated by demo  *\.$(printf '\r')\?$" "$HOME_DIR/DEMO/transact.log" ||
  fail "the new report's line: $(tail -n 1 "$HOME_DIR/DEMO/transact.log")"
fx --project DEMO export --output "$WORK/a.jsonl"
expect 0
[ "$(wc -l <"$WORK/a.jsonl")" = 12 ] || fail "export wrote $(wc -l <"$WORK/a.jsonl") lines"
python3 - "$WORK/a.jsonl" <<'PY' || fail "export's log: $(head -c 400 "$WORK/a.jsonl")"
import json, sys
for n, line in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    o = json.loads(line)
    assert o["number"] == n and o["log"], o
    assert all(l[19:].startswith("  PR %04d was " % n) for l in o["log"]), o["log"]
    assert " was originated by " in o["log"][0]
PY
fx --project COPY import --input "$WORK/a.jsonl"
expect 0
fx --project COPY export --output "$WORK/b.jsonl"
cmp -s "$WORK/a.jsonl" "$WORK/b.jsonl" || fail "JSON round trip: $(diff "$WORK/a.jsonl" "$WORK/b.jsonl" | head -5)"

new_project CSVCOPY
fx --project DEMO export --format csv --output "$WORK/a.csv"
expect 0
[ -s "$WORK/a-log.csv" ] || fail "export --format csv wrote no log beside a.csv"
fx --project CSVCOPY import --format csv --input "$WORK/a.csv"
expect 0
fx --project CSVCOPY export --format csv --output "$WORK/b.csv"
if ! cmp -s "$WORK/a.csv" "$WORK/b.csv" || ! cmp -s "$WORK/a-log.csv" "$WORK/b-log.csv"; then
  fail "CSV round trip: $(diff "$WORK/a-log.csv" "$WORK/b-log.csv" | head -5)"
fi

# JSON escapes of characters from one, two, three and four UTF-8 bytes (the
# last as two halves) come in as those characters.
new_project ESCAPED
printf '%s\n' '{"title":"A\u00e9\u65e5\ud83d\ude00\u0041","description":"d\u00e9"}' >"$WORK/escaped.jsonl"
fx --project ESCAPED import --input "$WORK/escaped.jsonl"
expect 0
fx --project ESCAPED show 1 --format json
python3 - "$WORK/out" <<'PY' || fail "the escaped title came in as: $(cat "$WORK/out")"
import json, sys
o = json.load(open(sys.argv[1], encoding="utf-8"))
assert o["title"] == "A\u00e9\u65e5\U0001F600A", ascii(o["title"])
assert o["description"] == "d\u00e9", ascii(o["description"])
PY

# Another tracker's CSV: commas, quotes, CR LF and UTF-8 in every text
# column, the other columns absent or given.
new_project OTHER
python3 - "$WORK/other.csv" <<'PY'
import csv, sys
names = ["title", "originator", "investigator", "resolver", "verifier", "closer", "description",
         "investigation", "resolution", "verification"]
rows = [{n: f"{n} «ünï»" for n in names}, {"title": "plain"}]
for n in names[6:]:
    rows[0][n] = f'{n}, "quoted"\r\nsecond line — ✓ 日本'
rows[0]["title"] = 'Crash, "again" — ✓ 日本'
with open(sys.argv[1], "w", encoding="utf-8", newline="") as f:
    w = csv.DictWriter(f, fieldnames=names + ["status", "originated"], lineterminator="\r\n")
    w.writeheader()
    rows[0].update(status="Closed", originated="2023-04-05")
    for r in rows:
        w.writerow(r)
PY
fx --project OTHER import --format csv --input "$WORK/other.csv"
expect 0
fx --project OTHER export --output "$WORK/other.jsonl"
python3 - "$WORK/other.csv" "$WORK/other.jsonl" <<'PY' || fail "CSV texts: $(cat "$WORK/other.jsonl")"
import csv, json, sys
given = list(csv.DictReader(open(sys.argv[1], encoding="utf-8", newline="")))
got = [json.loads(l) for l in open(sys.argv[2], encoding="utf-8")]
assert len(got) == 2
for g, o in zip(given, got):
    for name, value in g.items():
        if value:
            assert o[name] == value, (name, o[name], value)
a, b = got
assert a["status"] == "Closed" and a["originated"] == "2023-04-05"
assert a["log"][0].startswith("04-05-2023 00:00:00  PR 0001 was originated by originator «ünï».")
assert b["status"] == "New" and b["originator"] == "demo" and b["priority"] == 1
assert b["type"] and b["detection"] and b["description"] == ""
PY

# A bad row 3 of 5: the import stops naming its line and field, and the
# project (rows, texts, log) is byte for byte as before.
snapshot() { (cd "$HOME_DIR/DEMO" && find . -type f | sort | xargs sha256sum); }
before="$(snapshot)"
header='title,status,priority,originated,est_hours_resolution,detection'
good() { printf 'good %s,New,2,2024-01-0%s,3,\r\n' "$1" "$1"; }
while IFS='|' read -r status message format row; do
  if [ "$format" = csv ]; then
    { printf '%s\r\n' "$header"; good 1; good 2; printf '%s\r\n' "$row"; good 4; good 5; } >"$WORK/bad"
  else
    { for i in 1 2; do printf '{"title":"good %s"}\n' "$i"; done
      printf '%s\n' "$row"
      for i in 4 5; do printf '{"title":"good %s"}\n' "$i"; done; } >"$WORK/bad"
  fi
  fx --project DEMO import --format "$format" --input "$WORK/bad"
  expect "$status" "$message"
  [ "$(snapshot)" = "$before" ] || fail "import of \"$row\" changed the project"
done <<'CASES'
1|line 4: priority: not a priority of the project|csv|bad,New,9,2024-01-03,3,
1|line 4: status: Clsoed is not a state|csv|bad,Clsoed,2,2024-01-03,3,
1|line 4: originated: 2024-02-30 is not a date|csv|bad,New,2,2024-02-30,3,
1|line 4: title: longer than 56 characters|csv|a title of fifty-seven characters that is one more than 56,New,2,,3,
1|line 4: title: Title not entered.|csv|  ,New,2,,3,
1|line 4: est_hours_resolution: The estimated hours of resolution must be a whole number|csv|bad,New,2,,40000,
1|line 4: detection: Radar is not an entry of the project's list|csv|bad,New,2,,3,Radar
2|line 4: a quoted field is not closed|csv|"bad,New,2,,3,
2|line 4: 7 fields, the header has 6|csv|bad,New,2,,3,,
2|line 3: the line is not a JSON object|json|["bad"]
2|line 3: the line holds more than one JSON object|json|{"title":"bad"} {"title":"bad"}
1|line 3: colour: no such field|json|{"title":"bad","colour":"red"}
1|line 3: title: not a text|json|{"title":3}
1|line 3: log: not a transaction log line|json|{"title":"bad","log":["yesterday it broke"]}
CASES

# Importing is originating: a user without that privilege is refused as
# EditPR > New refuses, and nothing is written.
sqlite3 "$HOME_DIR/FXWL.MDB" "UPDATE User SET Standard = 0 WHERE trim(Name) = 'demo'"
fx --project DEMO import --input "$WORK/a.jsonl"
expect 1 "You don't have ORIGINATE privilege."
[ "$(snapshot)" = "$before" ] || fail "a refused import changed the project"

# Bad usage before any password is read; CSV to standard output is refused.
while IFS='|' read -r status message args; do
  # shellcheck disable=SC2086
  fx $args
  expect "$status" "$message"
done <<'CASES'
2|--format is one of json, csv, not xml|export --format xml
2|export --format csv writes two files|export --format csv
2|import takes no operand|import extra
3|Can't open file|import --input /nonexistent/file
CASES
echo PASS
