#!/usr/bin/env bash
# The man pages in docs/man: each renders without a groff warning, fits a
# terminal of 80 columns, and names every option that the help of the program
# or subcommands it describes names, so a page cannot fall behind its program.
#   man_test.sh BIN_DIR     (the folder of the built fixwell, fixwell-setup and
#                            fixwell-gen)
set -u
bin="${1:?usage: man_test.sh BIN_DIR}"
pages="$(cd "$(dirname "$0")/../../docs/man" && pwd)"
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat
failed=0
passed=0
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

if ! command -v man >/dev/null || ! command -v groff >/dev/null; then
  echo "FAIL: man and groff are needed (packages man-db and groff)"
  exit 1
fi
for tool in fixwell fixwell-setup fixwell-gen; do
  [ -x "$bin/$tool" ] || { echo "FAIL: no $bin/$tool"; exit 1; }
done

# help_of NAME: the help texts whose options the page NAME.1 must name.
help_of() {
  local sub
  case "$1" in
    fixwell) "$bin/fixwell" --help && "$bin/fixwell" help ;;
    fixwell-setup | fixwell-gen) "$bin/$1" --help ;;
    fixwell-list) for sub in list show history; do "$bin/fixwell" help "$sub" || return; done ;;
    fixwell-commands)
      for sub in new assign postpone investigate resolve verify fail close modify; do
        "$bin/fixwell" help "$sub" || return
      done
      ;;
    fixwell-exchange) for sub in export import; do "$bin/fixwell" help "$sub" || return; done ;;
    *) return 1 ;;
  esac
}

shopt -s nullglob
all=("$pages"/*.1)
[ ${#all[@]} -gt 0 ] || { echo "FAIL: no man pages in $pages"; exit 1; }
for page in "${all[@]}"; do
  name="$(basename "$page" .1)"
  warnings="$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$name.1: groff warns: $warnings"

  text="$(man -E UTF-8 -l "$page" 2>/dev/null | col -bx)"
  [ -n "$text" ] || { fail "$name.1: renders as nothing"; continue; }
  wide=0
  while IFS= read -r line; do
    if [ ${#line} -gt 80 ]; then
      fail "$name.1: a line of ${#line} columns: $line"
      wide=1
    fi
  done <<<"$text"

  if ! help="$(help_of "$name")"; then
    fail "$name.1: no help text to compare it with (a page help_of does not know, or a program that failed)"
    continue
  fi
  missing=0
  while IFS= read -r option; do
    if ! grep -qE -- "${option}([^A-Za-z0-9-]|$)" <<<"$text"; then
      fail "$name.1 does not name $option"
      missing=1
    fi
  done < <(grep -oE -- '--[A-Za-z][A-Za-z0-9-]*[A-Za-z0-9]' <<<"$help" | sort -u)
  [ $wide = 0 ] && [ $missing = 0 ] && [ -z "$warnings" ] && passed=$((passed + 1))
done
echo "$passed passed, $failed failed"
[ $failed = 0 ]
