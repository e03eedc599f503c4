#!/usr/bin/env bash
# The layers hold: every include of the program keeps to the table in
# layers.py. The check must also refuse what it is there to refuse, so it runs
# first on a copy of the tree with an upward include added, and on one whose
# table lets two folders reach each other both ways.
set -u
cd "$(dirname "$0")/../.."
check=tests/checks/layers.py
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

cp -r platform records screens list setup workflow reports shell tools bench "$scratch"/
printf '#include "shell/statbar.h"\n' >> "$scratch/list/pr_list.cpp"
out=$(python3 "$check" "$scratch")
if [ $? -eq 0 ] || ! grep -q "list/pr_list.cpp includes shell/statbar.h" <<<"$out"; then
  echo "the check let an upward include through:"; echo "$out"; failed=1
fi

sed 's/^    "records": \["platform"\],/    "records": ["screens", "platform"],/' "$check" > "$scratch/layers.py"
out=$(python3 "$scratch/layers.py" "$scratch")
if [ $? -eq 0 ] || ! grep -q "reach each other both ways" <<<"$out"; then
  echo "the check let two folders reach each other both ways:"; echo "$out"; failed=1
fi

if ! python3 "$check" .; then failed=1; fi
exit $failed
