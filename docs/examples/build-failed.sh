#!/usr/bin/env bash
# A report from a failing build: run after a nightly build, with the build's
# log; files a New report with the log's last lines as its description and
# prints its number. The password comes from a file only its owner may read.
#   build-failed.sh BUILD-NAME LOG-FILE
set -euo pipefail
name="$1" log="$2"
description="$(mktemp)"
trap 'rm -f "$description"' EXIT
{ echo "The build $name failed. The last lines of its log:"; tail -n 20 "$log"; } >"$description"
number="$(fixwell --password-file "${FXWL_PASSWORD_FILE:-$HOME/.fixwell-password}" new \
  --title "Build $name failed" --priority 2 --type Software --detection Integration \
  --description-file "$description")"
echo "Filed problem report $number for build $name."
