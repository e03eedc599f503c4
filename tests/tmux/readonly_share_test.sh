#!/usr/bin/env bash
# The real program on a home mounted through sshfs, a FUSE file system whose
# locks stay on the one machine: the start says plainly that the project is
# open for reading only and why, the list and View work, and New is refused
# with the reason; the database is unchanged. It needs root (for its own sshd
# on 127.0.0.1), /dev/fuse, sshfs and openssh-server; without them it is
# skipped, saying why.
. "$(dirname "$0")/lib.sh"

skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the test's own sshd needs root"
[ -c /dev/fuse ] || skip "this machine has no /dev/fuse"
for tool in sshfs sshd ssh-keygen fusermount3 python3; do
  command -v "$tool" >/dev/null || skip "no $tool (packages sshfs, openssh-server)"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/fixwell-share.XXXXXX")"
home="$work/home" mnt="$work/mnt" sshd_pid=""
cleanup() {
  tmux_cleanup
  mountpoint -q "$mnt" && fusermount3 -u "$mnt"
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null && wait "$sshd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

printf 'demo-pass\n' | "$FIXWELL_BIN/fixwell-setup" --home "$home" --user demo --password-stdin \
  --project DEMO >/dev/null || fail "fixwell-setup"
"$FIXWELL_BIN/fixwell-gen" --home "$home" --project DEMO --reports 3 --seed 5 >/dev/null ||
  fail "fixwell-gen"

mkdir -p /run/sshd "$mnt"
ssh-keygen -q -t ed25519 -N "" -f "$work/hostkey" || skip "ssh-keygen failed"
ssh-keygen -q -t ed25519 -N "" -f "$work/clientkey" || skip "ssh-keygen failed"
cp "$work/clientkey.pub" "$work/authorized_keys"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/hostkey
AuthorizedKeysFile $work/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PermitRootLogin prohibit-password
StrictModes no
PidFile $work/sshd.pid
Subsystem sftp internal-sftp
EOF
"$(command -v sshd)" -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
sshd_pid=$!
for _ in $(seq 100); do
  grep -q "Server listening" "$work/sshd.log" && break
  sleep 0.1
done
grep -q "Server listening" "$work/sshd.log" || skip "sshd did not start: $(cat "$work/sshd.log")"
sshfs -o "port=$port,IdentityFile=$work/clientkey,StrictHostKeyChecking=no" \
  -o "UserKnownHostsFile=/dev/null,BatchMode=yes" "root@127.0.0.1:$home" "$mnt" ||
  skip "sshfs could not mount the home"
[ "$(stat -f -c %t "$mnt")" = 65735546 ] || skip "the mount is not a FUSE file system"
before="$(sha256sum <"$home/DEMO/DEMO.MDB")"

tmux_start "bash -c 'cd $work && FXWL_HOME=$mnt FXWL_USER=demo $FIXWELL_BIN/fixwell'"
wait_for "Password of demo:"
send_text "demo-pass"
send_keys Enter
wait_for "open for reading only"
capture
grep -q "FUSE file system" "$TMUX_CAPTURE" || fail "the start does not say why"
grep -q "FXWL_TRUST_LOCKS=1" "$TMUX_CAPTURE" || fail "the start does not say what lifts it"
send_keys Enter
wait_for "DEMO: Problem List"
wait_for "0003"

# New is refused with the reason; the list stays.
send_keys M-e
wait_for "New"
send_keys n
wait_for "The project DEMO is open for reading only"
send_keys Enter
wait_gone "open for reading only"
wait_for "DEMO: Problem List"

# Browsing and viewing still work.
send_keys Down Enter
wait_for "Problem Description"
send_keys Escape
wait_for "DEMO: Problem List"
send_keys M-x
[ "$(sha256sum <"$home/DEMO/DEMO.MDB")" = "$before" ] || fail "the database was written"
[ ! -e "$home/DEMO/DEMO.MDB-journal" ] || fail "a journal was left"
echo "ok"
