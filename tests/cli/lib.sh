# shellcheck shell=bash
# Shared helpers of the command-line tests: a demo home of the test's own,
# the program run with its password on standard input, and checks of what it
# printed and its exit status.
set -u

if [ -z "${FIXWELL_BIN:-}" ]; then
  FIXWELL_BIN="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../build/bin" 2>/dev/null && pwd)"
fi
WORK="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-cli.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
HOME_DIR="$WORK/home"
STATION="$WORK/station"  # the workstation's folder: its local copy goes there
mkdir -p "$STATION"

fail() {
  echo "FAIL: $1" >&2
  exit 1
}

# make_home REPORTS: a home with the user demo (password demo-pass, every
# privilege) and a project DEMO of generated reports.
make_home() {
  printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$HOME_DIR" --user demo \
    --password-stdin --project DEMO >/dev/null || fail "fixwell-setup"
  "$FIXWELL_BIN/fixwell-gen" --home "$HOME_DIR" --project DEMO --reports "$1" --seed 5 \
    --today 2024-06-03 >/dev/null || fail "fixwell-gen"
}

# fx ARGS...: the program as demo with the right password; its standard output
# in $WORK/out, standard error in $WORK/err, exit status in STATUS.
fx() {
  (cd "$STATION" && printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell" --home "$HOME_DIR" --user demo \
    --password-stdin "$@" >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
}

# expect STATUS [TEXT-ON-STDERR]: the last run's exit status, and a text its
# standard error holds.
expect() {
  [ "$STATUS" = "$1" ] || fail "exit status $STATUS, not $1: $(cat "$WORK/err")"
  if [ $# -ge 2 ]; then
    grep -qF -- "$2" "$WORK/err" || fail "standard error lacks \"$2\": $(cat "$WORK/err")"
  fi
}
