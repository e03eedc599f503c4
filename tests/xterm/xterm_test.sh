#!/usr/bin/env bash
# shellcheck disable=SC2016
# (poll conditions are single-quoted on purpose.)
#
# The real binary in a real xterm, as Debian ships it (no resources changed),
# on an Xvfb display of its own, with keys and wheel turns sent as the X
# server's own input (xdotool through XTEST: xterm ignores events sent to a
# window by other clients). The program's output is recorded with script(1)
# and read back as the 80x25 screen it leaves (record.py).
#
# In xterm: the wheel over the list moves it down and back up, Alt+R opens the
# Reports dialog, F1 the help window and Esc closes both, Modify takes a new
# title, Ctrl+M maximises the text window and gives it back, Alt+S saves and
# the list shows the new title; on exit every mode the program turned on is
# off again. Then the same program inside GNU screen in xterm, where only the
# request that Alt send Esc, passed on by screen, makes Alt+R a key, and Esc
# still closes a dialog.
#
# Skips (77) where Xvfb, xterm, xdotool, script or python3-pyte is missing or
# no display can be made. XTERM_WAIT is the seconds each wait may take (15).
set -u

here="$(cd "$(dirname "$0")" && pwd)"
skip() {
  echo "SKIP: $1"
  exit 77
}
for tool in Xvfb xterm xdotool script; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
python=/usr/bin/python3 # Debian's, which sees python3-pyte
"$python" -c 'import pyte' 2>/dev/null || skip "python3-pyte is not installed"
if [ -z "${FIXWELL_BIN:-}" ]; then
  FIXWELL_BIN="$(cd "$here/../../build/bin" 2>/dev/null && pwd)"
fi
fixwell="$FIXWELL_BIN/fixwell"
[ -x "$fixwell" ] || {
  echo "FAIL: no program at $fixwell" >&2
  exit 1
}

WAIT="${XTERM_WAIT:-15}"
work="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-xterm.XXXXXX")"
xvfb="" xterm_pid=""

# The processes under one, children first found.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# Ends the xterm of a session that did not end by itself, and what runs in
# it: script(1) outlives a closed terminal, and so would the program in it.
stop_xterm() {
  [ -n "$xterm_pid" ] || return 0
  local pids
  pids="$(descendants "$xterm_pid")"
  # shellcheck disable=SC2086
  kill $pids "$xterm_pid" 2>/dev/null
  xterm_pid=""
}

cleanup() {
  stop_xterm
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# ---- The display ------------------------------------------------------------
# The first display number free of a server; one that another server takes at
# the same moment makes Xvfb end, and the next number is tried. Without
# -noreset the server starts afresh each time its last client leaves, and a
# client that comes in that moment finds no display.
start_display() {
  local n _
  for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
      if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
  done
  return 1
}
start_display || skip "no X display could be made: $(tail -n 1 "$work/xvfb.log" 2>/dev/null)"

# ---- The session ------------------------------------------------------------
record="" status=""

fail() {
  echo "FAIL: $1" >&2
  if [ -n "$record" ] && [ -s "$record" ]; then
    echo "---- screen ----" >&2
    "$python" "$here/record.py" screen "$record" >&2
    echo "----------------" >&2
  fi
  exit 1
}

# session NAME: the files of a new session: the recorded output and the
# program's exit status.
session() {
  record="$work/$1.out"
  status="$work/$1.status"
}

# start_xterm NAME COMMAND...: runs the command in a new xterm of 80x25 and
# puts the pointer over its middle, where the keyboard then goes too (with no
# window manager the focus follows the pointer).
start_xterm() {
  local name="$1" window="" _
  shift
  env -u TMUX -u STY -u LC_ALL LANG=C.UTF-8 xterm -geometry 80x25+0+0 -e "$@" \
    >"$work/$name.xterm.log" 2>&1 &
  xterm_pid=$!
  for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --pid "$xterm_pid" 2>/dev/null | head -n 1)"
    [ -n "$window" ] && break
    kill -0 "$xterm_pid" 2>/dev/null || fail "xterm ended: $(cat "$work/$name.xterm.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "xterm showed no window"
  local WIDTH=0 HEIGHT=0
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
  xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2))
}

# The command line that runs the program on the test's home with its output
# recorded, and its exit status written to the session's status file.
program() {
  printf 'cd %q && ' "$home"
  printf '%q ' env FXWL_HOME="$home" FXWL_USER=demo script -qfe -c "$fixwell" "$record"
  printf '; echo $? > %q' "$status"
}

key() { xdotool key --delay 40 "$@"; }
type_text() { xdotool type --delay 40 "$1"; }

screen_now() { "$python" "$here/record.py" screen "$record" >"$work/screen.txt" 2>/dev/null; }
screen_line() { sed -n "$(($1 + 1))p" "$work/screen.txt"; }

# poll CONDITION DESCRIPTION: until the condition (a shell command) holds.
poll() {
  local deadline=$((SECONDS + WAIT))
  until eval "$1"; do
    [ "$SECONDS" -ge "$deadline" ] && fail "waited ${WAIT}s for $2"
    sleep 0.1
  done
}
wait_for() {
  local want="$1"
  poll 'screen_now && grep -qF -- "$want" "$work/screen.txt"' "\"$want\" on the screen"
}
wait_gone() {
  local want="$1"
  poll 'screen_now && ! grep -qF -- "$want" "$work/screen.txt"' "\"$want\" to go"
}
# wait_re REGEX: until a line of the screen matches the extended regex.
wait_re() {
  local want="$1"
  poll 'screen_now && grep -qE -- "$want" "$work/screen.txt"' "a line matching /$want/"
}
# wait_line N REGEX: until screen line N (from 0) matches the extended regex.
wait_line() {
  local n="$1" want="$2"
  poll 'screen_now && [[ "$(screen_line "$n")" =~ $want ]]' "line $n to match /$want/"
}

sign_on() {
  wait_for "Password of demo:"
  type_text "demo-pass"
  key Return
  wait_line 2 "^│0001 "
}

# wheel BUTTON: ten turns (button 4 up, 5 down) over the list.
wheel() { xdotool click --repeat 10 --delay 60 "$1"; }

# expect_modes_restored MODE...: each private mode was turned on and is off
# again after the last time it was; "otherkeys" stands for modifyOtherKeys at
# level 2, which must be reset last.
expect_modes_restored() {
  local modes mode last
  modes="$("$python" "$here/record.py" modes "$record")"
  for mode in "$@"; do
    if [ "$mode" = otherkeys ]; then
      grep -qx "otherkeys 2" <<<"$modes" || fail "modifyOtherKeys level 2 was never asked for"
      last="$(grep '^otherkeys ' <<<"$modes" | tail -n 1)"
      [ "$last" = "otherkeys reset" ] || fail "modifyOtherKeys is left at ${last#otherkeys }"
      continue
    fi
    last="$(grep "^$mode " <<<"$modes" | tail -n 1)"
    grep -qx "$mode on" <<<"$modes" || fail "mode $mode was never turned on"
    [ "$last" = "$mode off" ] || fail "mode $mode is left on; the modes set: $(tr '\n' ' ' <<<"$modes")"
  done
}

# ---- A home with enough reports to scroll ----------------------------------
home="$work/home"
mkdir "$home"
printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 60 --seed 5 >/dev/null ||
  fail "fixwell-gen"

# ---- xterm ------------------------------------------------------------------
session xterm
start_xterm xterm bash -c "$(program)"
sign_on

wheel 5
wait_line 2 "^│00[1-9][0-9] "
wheel 4
wait_line 2 "^│0001 "

key alt+r
wait_for "[ ] Status summary"
key Escape
wait_gone "[ ] Status summary"

# The help window: a frame whose title names it.
help_title='┌─+ [^─]*Help[^─]* ─+┐'
key F1
wait_re "$help_title"
key Escape
poll 'screen_now && ! grep -qE -- "$help_title" "$work/screen.txt"' "the help window to close"

# Modify the first report: the title has the focus; capitals typed with Shift.
key alt+e
wait_for "Investigate"
key m
wait_line 1 "Problem Data"
key Home
type_text "XT "
wait_for "XT Export of lists"
key ctrl+m
wait_line 1 "Problem Description"
wait_gone "Problem Data"
key ctrl+m
wait_line 1 "Problem Data"
key alt+s
wait_for "DEMO: Problem List"
wait_line 2 "^│0001 . . XT Export of lists"

key alt+x
poll '[ -s "$status" ]' "the program to end"
[ "$(cat "$status")" = 0 ] || fail "the program ended with status $(cat "$status")"
expect_modes_restored 1000 1002 1006 2004 1036 otherkeys
wait "$xterm_pid" 2>/dev/null
xterm_pid=""

# ---- GNU screen in xterm ----------------------------------------------------
# screen holds a lone Esc back while mouse reports are on, so there the mouse
# stays off and Esc closes the dialog; Alt+R works only through the request
# for Esc-prefixed Alt that screen passes on to xterm.
if ! command -v screen >/dev/null; then
  echo "PASS (GNU screen is not installed: its part was not run)"
  exit 0
fi
mkdir -m 700 "$work/screens"
# Without autodetach, screen ends with its xterm when the test ends early.
printf 'startup_message off\nautodetach off\n' >"$work/screenrc"
session screen
start_xterm screen env SCREENDIR="$work/screens" screen -c "$work/screenrc" bash -c "$(program)"
sign_on
key alt+r
wait_for "[ ] Status summary"
key Escape
wait_gone "[ ] Status summary"
key alt+x
poll '[ -s "$status" ]' "the program to end in screen"
[ "$(cat "$status")" = 0 ] || fail "the program ended with status $(cat "$status") in screen"
expect_modes_restored 2004 1036
"$python" "$here/record.py" modes "$record" | grep -q '^100[026] on$' &&
  fail "mouse reports were turned on inside screen"
echo "PASS"
