#!/usr/bin/env bash
# The screens the user guide shows are the program's: each is captured again
# from the real program in tmux at 80x25 (guide_screens.sh) and must stand in
# a code block of docs/guide.md as captured, dates aside (the capture day's
# date differs from the day the guide was written).
#   guide_screens_test.sh BIN_DIR
set -u
FIXWELL_BIN="$(cd "${1:?usage: guide_screens_test.sh BIN_DIR}" && pwd)"
export FIXWELL_BIN TMUX_WAIT="${TMUX_WAIT:-30}"  # beside the other tests, not alone
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-guide-screens.XXXXXX")"
trap 'rm -rf "$out"' EXIT
bash "$here/guide_screens.sh" "$out" >/dev/null || { echo "FAIL: the screens could not be captured"; exit 1; }
python3 - "$here/../../docs/guide.md" "$out" <<'PY'
import os, re, sys, textwrap

def norm(text):
    lines = textwrap.dedent(text).rstrip("\n").split("\n")
    return "\n".join(re.sub(r"\d\d-[A-Z][a-z]{2}-\d\d", "DD-MMM-YY", l).rstrip() for l in lines)

guide = open(sys.argv[1], encoding="utf-8").read()
blocks = [norm(b) for b in re.findall(r"^[ \t]*```\n(.*?)^[ \t]*```", guide, re.S | re.M)]
failed = False
for name in ("list", "assign", "question"):
    screen = norm(open(os.path.join(sys.argv[2], name + ".txt"), encoding="utf-8").read())
    if screen in blocks:
        print(f"ok: the {name} screen stands in the guide as the program shows it")
    else:
        failed = True
        print(f"FAIL: the guide has no code block with the {name} screen as the program shows it now:")
        print(screen)
sys.exit(1 if failed else 0)
PY
