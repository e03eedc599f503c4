#!/usr/bin/env bash
# The Debian package as a new user installs it. The build's own cpack makes
# it; its file list and dependencies are read back; it is installed into a
# fresh root: a minimal Debian made by debootstrap with apt-get bringing in
# what the package depends on (as root, where the machine reaches a Debian
# mirror), else its files unpacked with dpkg -x and every dependency checked
# against what this machine has installed. The installed programs then run
# from that root: --version, fixwell-setup on a new home, the man page, and a
# session in tmux (sign on, the list, Exit).
#   package_test.sh BUILD_DIR
# FIXWELL_PACKAGE_ROOT=unpacked takes the second way at once.
. "$(dirname "$0")/../tmux/lib.sh"

build="$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)"
source="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/fixwell-package.XXXXXX)"
root="$work/root"
# remove_root DIR: nothing may stay mounted in a root when it is removed.
remove_root() {
  if command -v findmnt >/dev/null && findmnt -R -n -o TARGET "$1" >/dev/null 2>&1; then
    umount -R "$1" 2>/dev/null || { echo "left $1: still mounted" >&2; return 1; }
  fi
  rm -rf "$1"
}
cleanup() {
  tmux_cleanup
  remove_root "$root" && rm -rf "$work"
}
trap cleanup EXIT

# --- The package -------------------------------------------------------
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
deb="$(ls "$work"/out/fixwell_*.deb 2>/dev/null | head -n 1)"
[ -f "$deb" ] || fail "cpack made no fixwell_*.deb"
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KB)"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$work/files"
want=(/usr/bin/fixwell /usr/bin/fixwell-setup /usr/bin/fixwell-gen
  /usr/share/doc/fixwell/copyright /usr/share/doc/fixwell/changelog.gz /usr/share/doc/fixwell/README.md
  /usr/share/doc/fixwell/guide.md /usr/share/doc/fixwell/scripting.md)
for page in "$source"/docs/man/*.1; do want+=("/usr/share/man/man1/$(basename "$page").gz"); done
for file in "${want[@]}"; do
  grep -qx -- "$file" "$work/files" || fail "the package lacks $file"
done
echo "files: $(grep -vc "/$" "$work/files"), ${#want[@]} of them checked by name"

# cmake --install puts the same files under its prefix.
cmake --install "$build" --prefix "$work/installed/usr" --strip >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
(cd "$work/installed" && find . -type f | sed 's#^\.##' | sort) >"$work/installed.files"
grep -v '/$' "$work/files" | sort >"$work/package.files"
diff "$work/package.files" "$work/installed.files" >&2 ||
  fail "cmake --install and the package install different files"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libncursesw libsqlite3 libsodium libpq libutf8proc; do
  [[ "$depends" == *"$library"* ]] || fail "Depends names no $library package"
done

dpkg-deb -x "$deb" "$work/unpacked"
for program in fixwell fixwell-setup fixwell-gen; do
  readelf -S "$work/unpacked/usr/bin/$program" | grep -qE '\.symtab|\.debug_info' &&
    fail "$program is not stripped"
done

# --- A fresh root ----------------------------------------------------------
# satisfied DEPENDS: every package of a Depends line installed here at a
# version it accepts (each clause's first choice, which is what shlibdeps
# writes).
satisfied() {
  local clause name op version have
  IFS=',' read -ra clauses <<<"$1"
  for clause in "${clauses[@]}"; do
    clause="${clause%%|*}"
    read -r name op version <<<"$(sed -E 's/[()]/ /g' <<<"$clause")"
    have="$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null)" ||
      fail "dependency $name is not installed on this machine"
    if [ -n "${version:-}" ]; then
      dpkg --compare-versions "$have" "$op" "$version" ||
        fail "dependency $name $have is not $op $version"
    fi
  done
}

run=()
way=unpacked
if [ "${FIXWELL_PACKAGE_ROOT:-}" != unpacked ] && [ "$(id -u)" = 0 ] &&
  command -v debootstrap >/dev/null; then
  mirror="${FIXWELL_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  if debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    cp "$deb" "$root/tmp/"
    # The root reaches the mirror as this machine does (its apt proxy, if any).
    apt-config dump 2>/dev/null | grep -i '^Acquire::[a-z]*::Proxy' >"$root/etc/apt/apt.conf.d/90proxy"
    if ! chroot "$root" apt-get update -qq >"$work/apt.log" 2>&1; then
      echo "the fresh root reaches no mirror ($(tail -n 1 "$work/apt.log")); unpacking instead"
      remove_root "$root" || fail "the fresh root could not be removed"
    elif DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y -qq \
      --no-install-recommends "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1; then
      way=debootstrap
      run=(chroot "$root")
    else
      tail -n 20 "$work/apt.log" >&2
      fail "apt-get could not install the package into a fresh Debian root"
    fi
  else
    echo "no fresh Debian root (debootstrap: $(tail -n 1 "$work/debootstrap.log")); unpacking instead"
    remove_root "$root" || fail "the half-made root could not be removed"
  fi
fi
if [ "$way" = unpacked ]; then
  satisfied "$depends"
  mv "$work/unpacked" "$root"
  echo "installed with dpkg -x into $root; each dependency is installed here"
else
  echo "installed with apt-get into a fresh $suite root made by debootstrap"
  for library in libncursesw6 libsqlite3-0 libsodium23 libpq5 libutf8proc2; do
    chroot "$root" dpkg-query -W "$library" >/dev/null 2>&1 ||
      fail "apt-get did not bring in $library"
  done
fi

# at PATH: the path of an installed file as the programs run there see it.
at() { if [ "$way" = debootstrap ]; then echo "$1"; else echo "$root$1"; fi; }

# --- The installed programs ------------------------------------------------
version="$("${run[@]}" "$(at /usr/bin/fixwell)" --version)" || fail "fixwell --version failed"
[ "$version" = "Fixwell $(sed -n 's/^project(Fixwell VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
  fail "fixwell --version says: $version"
echo "installed fixwell --version: $version"

mkdir -p "$root/tmp/team"
home="$(at /tmp/team)/home"
made="$(printf 'first-pass\n' | "${run[@]}" "$(at /usr/bin/fixwell-setup)" --home "$home" \
  --user ANNA --password-stdin --project DEMO)" || fail "the installed fixwell-setup failed"
echo "installed fixwell-setup: $made"
[[ "$made" == "Home $home made with user ANNA"* ]] || fail "fixwell-setup said: $made"
"${run[@]}" "$(at /usr/bin/fixwell-gen)" --home "$home" --project DEMO --reports 3 >/dev/null ||
  fail "the installed fixwell-gen failed"

man --warnings -l "$root/usr/share/man/man1/fixwell.1.gz" 2>"$work/man.err" | grep -q "fixwell" ||
  fail "the installed man page does not render"
[ -s "$work/man.err" ] && { cat "$work/man.err" >&2; fail "the installed man page warns"; }

# In the team's folder, where the program makes its local copy.
tmux_start "${run[*]} sh -c 'cd $(at /tmp/team) && FXWL_HOME=$home FXWL_USER=ANNA exec $(at /usr/bin/fixwell)'"
wait_for "Password of ANNA:"
send_text "first-pass"
send_keys Enter
wait_for_re "^│0001 "
wait_for_re "^│0003 "
send_keys M-x            # Exit
wait_flag pane_dead 1
echo "installed fixwell: signed on, listed 3 reports, ended by Exit"
echo "PASS"
