#!/usr/bin/env bash
# Wide and combining characters in a real terminal: a report titled in CJK
# (two cells a character) and one with a decomposed accent (a mark of no
# cells) keep the date of their list line in columns 70 to 78 and, viewed, the
# number beside the title in its column. In the C locale, where the program
# cannot draw them, each wide character is a "?" and a blank, so the columns
# after it still hold. Columns are counted in cells.
# Set FIXWELL_CAPTURES to keep the screens.
. "$(dirname "$0")/lib.sh"

home="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-wide.XXXXXX")"
trap 'tmux_cleanup; rm -rf "$home"' EXIT
fixwell="$FIXWELL_BIN/fixwell"
export LC_ALL=C.UTF-8
make_demo_home "$home"
keep() { [ -n "${FIXWELL_CAPTURES:-}" ] && mkdir -p "$FIXWELL_CAPTURES" && capture "$FIXWELL_CAPTURES/$1.txt"; true; }

wide="日本語の請求書"
accent=$'Cafe\u0301 prix'
# Titles as the program stores them: blank-padded to 56 characters.
padded() { printf '%s%*s' "$1" $((56 - ${#1})) ""; }
sqlite3 "$home/DEMO/DEMO.MDB" "UPDATE PR_Data SET Title = '$(padded "$wide")' WHERE Number = 1;
  UPDATE PR_Data SET Title = '$(padded "$accent")' WHERE Number = 2;" || fail "sqlite3"

# cells_before TEXT LINE: the cell column (from 0) where TEXT starts in LINE,
# -1 when it is not there: wide characters count two cells, marks none.
cells_before() {
  /usr/bin/python3 -c '
import sys, unicodedata
text, line = sys.argv[1], sys.argv[2]
at = line.find(text)
def cells(c):
    if unicodedata.combining(c) or unicodedata.category(c) in ("Mn", "Me", "Cf"):
        return 0
    return 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
print(-1 if at < 0 else sum(cells(c) for c in line[:at]))' "$1" "$2"
}
# date_cell LINE: the cell column of the date (dd-Mmm-yy) in LINE.
date_cell() {
  local date
  date="$(grep -oE '[0-9]{2}-[A-Z][a-z]{2}-[0-9]{2}' <<<"$1")"
  [ -n "$date" ] && cells_before "$date" "$1"
}
# expect_column TEXT COLUMN WHAT: the last capture shows TEXT starting at COLUMN.
expect_column() {
  local line col
  line="$(grep -F -- "$1" "$TMUX_CAPTURE" | head -n 1)"
  col="$(cells_before "$1" "$line")"
  [ "$col" = "$2" ] || fail "$3: \"$1\" starts in cell $col, not $2, in: $line"
}

tmux_start "bash -c 'cd $home && FXWL_HOME=$home FXWL_USER=demo $fixwell; echo RESTORED status=\$?; sleep 60'"
sign_on_demo
wait_for "$wide"
capture
keep wide_list
# Each list line: the frame, the 78 cells of the line (its date last), the bar.
for number in 1 2 3; do
  line="$(grep -E "^│000$number " "$TMUX_CAPTURE")"
  [ "$(date_cell "$line")" = 70 ] || fail "the date of report $number is not in cell 70: $line"
done
expect_column "$wide" 10 "the wide title in the list"
expect_column "$accent" 10 "the decomposed title in the list"

# The report viewed: the title in its field from cell 13, the number in 72.
send_keys Enter
wait_for "Problem Data"
wait_for "$wide"
capture
keep wide_view
expect_column "$wide" 13 "the wide title in the data form"
expect_column "0001   │" 72 "the number beside the wide title"
send_keys M-n
wait_for "0002   │"
capture
expect_column "$accent" 13 "the decomposed title in the data form"
expect_column "0002   │" 72 "the number beside the decomposed title"
send_keys M-l
wait_for_re "^│0001 "
send_keys M-x
wait_for "RESTORED status=0"
tmux_stop

# The C locale: the program cannot draw the title's characters; each wide
# one shows as "?" and a blank and the date keeps its column.
tmux_start "bash -c 'cd $home && LANG=C LC_ALL=C FXWL_HOME=$home FXWL_USER=demo $fixwell; echo RESTORED status=\$?; sleep 60'"
wait_for "Password of demo:"
send_text "demo-pass"
send_keys Enter
wait_for_re "^.0001 "
capture
keep wide_list_c_locale
line="$(grep -E "^.0001 " "$TMUX_CAPTURE")"
[[ "$line" == *"? ? ? ? ? ? ? "* ]] || fail "the wide title is not drawn as \"? \" per character: $line"
[ "$(date_cell "$line")" = 70 ] || fail "the date has left its column in the C locale: $line"
send_keys M-x
wait_for "RESTORED status=0"
echo "PASS"
