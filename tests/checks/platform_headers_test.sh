#!/usr/bin/env bash
# Only the bindings under platform/ reach the terminal library, SQLite,
# libsodium or the operating system; the program's own code stays free of them.
set -u
cd "$(dirname "$0")/../.."
pattern='#include <(ncurses|curses|term|sqlite3|sodium)\.h>|#include <(unistd|fcntl|termios|signal|dirent|poll)\.h>|#include <sys/'
hits=$(grep -rnE "$pattern" shell records workflow screens list setup reports tools 2>/dev/null)
if [ -n "$hits" ]; then
  echo "platform headers outside platform/:"
  echo "$hits"
  exit 1
fi
echo "1 passed, 0 failed"
