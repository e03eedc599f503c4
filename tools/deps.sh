#!/usr/bin/env bash
# Installs the Debian packages Fixwell needs to build and test, when missing.
# As root it runs apt-get; otherwise it prints the apt-get line to run.
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev libsqlite3-dev libsodium-dev
          libgtest-dev libutf8proc-dev tmux python3-pyte sqlite3 sshfs openssh-server openssh-client
          xvfb xterm xdotool screen libpq-dev postgresql git
          dpkg-dev debootstrap man-db groff-base)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Fixwell needs these packages; install them as root with:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
