# shellcheck shell=bash disable=SC2016,SC2034
# (poll conditions are single-quoted on purpose, and ROW and COL are for the caller.)
#
# Shared helpers for the tests that run a real binary in tmux. Source it from a
# test script; each test gets a private tmux server on its own socket, killed
# when the script exits, with an 80x25 window and TERM=tmux-256color.
#
#   . "$(dirname "$0")/lib.sh"
#   tmux_start "$FIXWELL_BIN/fixwell"
#   wait_for "Problem List"
#   send_keys F10
#
# Waits poll the pane's text against a deadline (TMUX_WAIT seconds, 10 by
# default) instead of sleeping for a guessed time; a failed wait prints what
# the pane showed and ends the test.

set -u

TMUX_SOCKET="fixwell-test-$$"
TMUX_WAIT="${TMUX_WAIT:-10}"
TMUX_CAPTURE="$(mktemp "${TMPDIR:-/tmp}/fixwell-pane.XXXXXX")"
unset TMUX  # a test run inside tmux still starts its own server

if [ -z "${FIXWELL_BIN:-}" ]; then
  FIXWELL_BIN="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../build/bin" 2>/dev/null && pwd)"
fi

# Ends the server and removes its socket, which tmux leaves behind.
tmux_kill() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$TMUX_SOCKET"
}

tmux_cleanup() {
  tmux_kill
  rm -f "$TMUX_CAPTURE"
}
trap tmux_cleanup EXIT

# tmux_stop: ends the test's server; the next tmux_start starts a new one on
# a socket of its own, so it does not race the old one's shutdown.
TMUX_SERVERS=0
tmux_stop() {
  tmux_kill
  TMUX_SERVERS=$((TMUX_SERVERS + 1))
  TMUX_SOCKET="fixwell-test-$$-$TMUX_SERVERS"
}

# tmux_cmd ARGS...: any tmux command on the test's server.
tmux_cmd() { tmux -L "$TMUX_SOCKET" "$@"; }

# tmux_start COMMAND [SERVER-OPTION...]: runs the command (a shell command
# line) in a new 80x25 window. Server options are "name value" pairs given as
# one word each, e.g. "extended-keys on". The pane stays after the command
# ends so its last screen can still be read.
tmux_start() {
  local command="$1"
  shift
  local args=(-f /dev/null start-server \; set -wg remain-on-exit on)
  local option words
  for option in "$@"; do
    read -ra words <<<"$option"
    args+=(\; set -s "${words[@]}")
  done
  args+=(\; new-session -d -x 80 -y 25
    "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $command")
  tmux -L "$TMUX_SOCKET" "${args[@]}" || fail "tmux could not start: $command"
}

# send_keys KEY...: keys by tmux's names (Enter, Tab, C-c, F10, M-x).
send_keys() { tmux_cmd send-keys "$@"; }

# send_text TEXT: the text typed as it stands, escape sequences included.
send_text() { tmux_cmd send-keys -l "$1"; }

# click ROW COL [BUTTON]: a press and release at a screen cell counted from 0,
# sent as the SGR mouse report a terminal sends (button 0 left, 2 right).
click() {
  local button="${3:-0}"
  send_text $'\e['"<${button};$(($2 + 1));$(($1 + 1))M"
  send_text $'\e['"<${button};$(($2 + 1));$(($1 + 1))m"
}

# capture [FILE]: the pane's text now, into FILE (the test's capture file
# when none is given).
# shellcheck disable=SC2120
capture() { tmux_cmd capture-pane -p >"${1:-$TMUX_CAPTURE}" 2>/dev/null; }

# pane_flag NAME: a tmux format value of the pane (alternate_on, cursor_flag,
# mouse_any_flag, mouse_sgr_flag, keypad_flag, pane_dead).
pane_flag() { tmux_cmd display-message -p "#{$1}"; }

# fail MESSAGE: ends the test with the message and what the pane showed.
fail() {
  echo "FAIL: $1" >&2
  if capture; then
    echo "---- pane ----" >&2
    cat "$TMUX_CAPTURE" >&2
    echo "--------------" >&2
  fi
  exit 1
}

# poll CONDITION DESCRIPTION: runs the condition (a shell command) until it
# succeeds or the deadline passes.
poll() {
  local deadline=$((SECONDS + TMUX_WAIT))
  until eval "$1"; do
    [ "$SECONDS" -ge "$deadline" ] && fail "waited ${TMUX_WAIT}s for $2"
    sleep 0.05
  done
}

# wait_for TEXT: until the pane shows the text (a fixed string).
wait_for() {
  local want="$1"
  poll 'capture && grep -qF -- "$want" "$TMUX_CAPTURE"' "\"$want\" on the screen"
}

# wait_for_re REGEX: until a line of the pane matches the extended regex.
wait_for_re() {
  local want="$1"
  poll 'capture && grep -qE -- "$want" "$TMUX_CAPTURE"' "a line matching /$want/"
}

# wait_gone TEXT: until the pane no longer shows the text.
wait_gone() {
  local want="$1"
  poll 'capture && ! grep -qF -- "$want" "$TMUX_CAPTURE"' "\"$want\" to go"
}

# wait_flag NAME VALUE: until a pane flag has the value.
wait_flag() {
  local name="$1" want="$2"
  poll '[ "$(pane_flag "$name")" = "$want" ]' "#{$name} to be $want"
}

# expect_flag NAME VALUE: the pane flag has the value now.
expect_flag() {
  local value
  value="$(pane_flag "$1")"
  [ "$value" = "$2" ] || fail "#{$1} is $value, not $2"
}

# screen_line N: line N (from 0) of the last capture.
screen_line() { sed -n "$(($1 + 1))p" "$TMUX_CAPTURE"; }

# locate TEXT: sets ROW and COL to the first cell of the text in the last
# capture, counted from 0 in characters; fails when it is not there.
locate() {
  local line prefix row=0
  while IFS= read -r line; do
    if [[ "$line" == *"$1"* ]]; then
      prefix="${line%%"$1"*}"
      ROW=$row
      COL=$(LC_ALL=C.UTF-8 bash -c 'printf %s "${#1}"' _ "$prefix")
      return 0
    fi
    row=$((row + 1))
  done <"$TMUX_CAPTURE"
  fail "\"$1\" is not on the screen"
}

# make_demo_home DIR: a home in DIR with the user demo (password demo-pass)
# holding every privilege and a project DEMO of three generated reports.
make_demo_home() {
  printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$1" --user demo --password-stdin \
    --project DEMO >/dev/null || fail "fixwell-setup"
  "$FIXWELL_BIN/fixwell-gen" --home "$1" --project DEMO --reports 3 --seed 5 >/dev/null ||
    fail "fixwell-gen"
}

# sign_on_demo: types demo's password and waits for the first report listed.
sign_on_demo() {
  wait_for "Password of demo:"
  send_text "demo-pass"
  send_keys Enter
  wait_for_re "^│0001 "
}

# start_server_home: a PostgreSQL server of the test's own (initdb in a
# temporary folder, run as the postgres user when the test runs as root,
# listening only on a Unix socket in that folder), stopped and removed when
# the script exits; SERVER_URI is the home on its database, SERVER_DIR the
# folder. Skips the test (77) where no server can be made.
start_server_home() {
  local bin
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  [ -x "$bin/initdb" ] || { echo "SKIP: no PostgreSQL server is installed"; exit 77; }
  SERVER_DIR="$(mktemp -d /tmp/fixwell-pg.XXXXXX)"
  local as=()
  if [ "$(id -u)" = 0 ]; then
    local user=postgres
    id "$user" >/dev/null 2>&1 || user=nobody
    chown "$user" "$SERVER_DIR"
    as=(runuser -u "$user" --)
  fi
  SERVER_STOP=("${as[@]}" "$bin/pg_ctl" -D "$SERVER_DIR/data" -m immediate -w stop)
  trap 'server_stop; tmux_cleanup' EXIT
  "${as[@]}" "$bin/initdb" -D "$SERVER_DIR/data" -A trust -U fixwell -E UTF8 --no-sync \
    --locale=C.UTF-8 >"$SERVER_DIR/initdb.log" 2>&1 || { echo "SKIP: initdb failed"; exit 77; }
  "${as[@]}" "$bin/pg_ctl" -D "$SERVER_DIR/data" -l "$SERVER_DIR/server.log" -w \
    -o "-k $SERVER_DIR -c listen_addresses=''" start >/dev/null ||
    fail "the server did not start: $(tail -n 5 "$SERVER_DIR/server.log")"
  "${as[@]}" "$bin/createdb" -h "$SERVER_DIR" -U fixwell fixwell_walk || fail "createdb"
  SERVER_URI="postgresql:///fixwell_walk?host=$SERVER_DIR&user=fixwell"
}

server_stop() {
  [ -n "${SERVER_DIR:-}" ] || return 0
  "${SERVER_STOP[@]}" >/dev/null 2>&1
  rm -rf "$SERVER_DIR"
  SERVER_DIR=""
}

# server_query SQL: the rows of one query on the test's server, fields
# separated by "|".
server_query() {
  psql -X -A -t -q -h "$SERVER_DIR" -U fixwell -d fixwell_walk -c "$1"
}
