#!/usr/bin/env bash
# The morning mail of open reports: the reports not yet Closed, by priority,
# as the problem list shows them, ready for mail(1) or a chat hook.
#   morning-mail.sh | mail -s "Open problem reports" team@example.org
set -euo pipefail
pw="${FXWL_PASSWORD_FILE:-$HOME/.fixwell-password}"
echo "Open problem reports of ${FXWL_PROJECT:-the project}, $(date +%d-%b-%y):"
echo
fixwell --password-file "$pw" list --status New --status Assigned --status Investigated \
  --status Resolved --status Failed --status Verified --status Postponed --sort priority
