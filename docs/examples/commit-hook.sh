#!/usr/bin/env bash
# A commit hook (post-commit, or a server's post-receive for one commit):
# every "fixes PR 0042" in the commit message resolves that report, with the
# commit named in its resolution. A report the workflow refuses (not yet
# investigated, locked by a workstation) is left as it is, with the reason.
#   commit-hook.sh [COMMIT]
set -uo pipefail
commit="${1:-HEAD}"
message="$(git log -1 --format=%B "$commit")"
id="$(git rev-parse --short "$commit")"
pw="${FXWL_PASSWORD_FILE:-$HOME/.fixwell-password}"
status=0
for number in $(grep -oiE 'fixes PR [0-9]+' <<<"$message" | grep -oE '[0-9]+$'); do
  if fixwell --password-file "$pw" resolve "$number" --close no \
    --text resolution="Fixed by commit $id: $(head -n 1 <<<"$message")"; then
    echo "PR $number resolved by $id."
  else
    echo "PR $number left as it is." >&2
    status=1
  fi
done
exit "$status"
