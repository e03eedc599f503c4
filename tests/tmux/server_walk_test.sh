#!/usr/bin/env bash
# The walk of one report from New to Closed (walk_test.sh) on a server home:
# the same keys, screens, log report, row and texts, the data in the tables
# of a PostgreSQL database of the test's own.
WALK_ON_SERVER=1 exec bash "$(dirname "$0")/walk_test.sh"
