#!/usr/bin/env bash
# Installs what is missing, builds, prepares a demo home in demo/ (user demo,
# password demo-pass, project DEMO) and starts Fixwell on it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh --progress
top=$PWD
home=$top/demo/home
if [ ! -f "$home/FXWL.MDB" ]; then
  mkdir -p "$home"
  printf 'demo-pass\n' | "$top/build/bin/fixwell-setup" --home "$home" --user demo --password-stdin \
    --project DEMO
  "$top/build/bin/fixwell-gen" --home "$home" --project DEMO --reports 60 --team 6 --text-bytes 300 \
    >/dev/null
fi
echo "Signing on as demo; the password is demo-pass."
cd "$top/demo"
FXWL_HOME=$home FXWL_USER=demo exec "$top/build/bin/fixwell"
