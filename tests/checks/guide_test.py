#!/usr/bin/env python3
"""Checks that the user guide quotes the program as it is.

The guide quotes a text of the program in backticks with double quotes inside
(`"Saving data"`), a key in backticks (`F1`, `Alt+F`, `Shift+Tab`) and a
command-line option in backticks (`--password-stdin`). Each is looked up in
the program itself:

- a text in the strings of the built programs: a word of PLACEHOLDERS inside
  it stands for any text, so the pieces between them must be found, in order,
  in one string of a program, or else each somewhere in the programs (a
  message put together from several strings); a caption may hold "&" before
  its access letter;
- a key among the keys the F1 help pages name (screens/help.cpp), whose rows
  are checked to be in the program too;
- an option in the --help output of fixwell, fixwell-setup and fixwell-gen,
  or in `fixwell help SUB` of a subcommand.

The guide's own links to its sections are checked against its headings.

Usage: guide_test.py BIN_DIR [GUIDE]
Prints the table of what it checked; fails naming each quote not found.
"""

import os
import re
import subprocess
import sys

PLACEHOLDERS = ("NNNN", "N", "NAME", "PATH", "DIR", "PROJECT", "USER")
PROGRAMS = ("fixwell", "fixwell-setup", "fixwell-gen")
MODIFIERS = ("Ctrl", "Alt", "Shift")
# The names the help pages give keys; a key quoted in the guide is one of
# these, alone or after modifiers.
KEY_NAMES = (
    "Esc", "Enter", "Tab", "Space", "Up", "Down", "Left", "Right", "PgUp", "PgDn",
    "Home", "End", "Ins", "Del", "Backspace", "arrows", "letter", "moves",
) + tuple(f"F{n}" for n in range(1, 13))

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

KEY_RE = re.compile(
    r"^(?:(?:%s)\+)*(?:%s|[A-Z0-9])$" % ("|".join(MODIFIERS), "|".join(KEY_NAMES))
)


def is_key(text):
    """A key as the guide writes one: a key name, or modifiers and a key."""
    if text in KEY_NAMES and text not in ("letter", "arrows", "moves"):
        return True
    return "+" in text and KEY_RE.match(text) is not None


# ---- the guide ----------------------------------------------------------


def prose(markdown):
    """The guide without its code blocks (fenced or indented), whose quotes
    are examples and captured screens rather than quotes of the program."""
    out, fence, previous_blank = [], None, True
    for line in markdown.split("\n"):
        stripped = line.lstrip()
        if fence:
            if stripped.startswith(fence):
                fence = None
            out.append("")
            continue
        if stripped.startswith("```") or stripped.startswith("~~~"):
            fence = stripped[:3]
            out.append("")
            continue
        indented = line.startswith("    ") and not stripped.startswith(("- ", "* ", "|"))
        if indented and previous_blank:
            out.append("")
            continue  # stays an indented block while its lines are
        previous_blank = not line.strip() or (indented and previous_blank)
        out.append(line)
    return "\n".join(out)


def quotes(markdown):
    """(kind, text) of every quote of the guide, in order, each once."""
    seen, found = set(), []
    for match in re.finditer(r"(?<!`)`([^`]+)`(?!`)", prose(markdown)):
        # A code span may run over a line break, which Markdown reads as a blank.
        span = re.sub(r"\s*\n\s*", " ", match.group(1))
        if len(span) >= 2 and span.startswith('"') and span.endswith('"'):
            item = ("text", span[1:-1])
        elif re.match(r"^--[a-z]", span):
            item = ("option", re.split(r"[ =]", span)[0])
        elif is_key(span):
            item = ("key", span)
        else:
            continue
        if item not in seen:
            seen.add(item)
            found.append(item)
    return found


def anchor(heading):
    """The anchor a Markdown renderer gives a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def broken_links(markdown):
    headings = {anchor(h) for h in re.findall(r"^#+ (.+)$", prose(markdown), re.M)}
    links = re.findall(r"\]\(#([^)]+)\)", markdown)
    return sorted({link for link in links if link not in headings})


# ---- the program --------------------------------------------------------


def binary_strings(bin_dir):
    """The strings of the built programs, as the strings tool finds them: runs
    of printable text (UTF-8 included) between other bytes, each once."""
    runs = set()
    printable = re.compile(rb"[\t\n\r\x20-\x7e\x80-\xf4]{2,}")
    for name in PROGRAMS:
        with open(os.path.join(bin_dir, name), "rb") as f:
            data = f.read()
        runs.update(printable.findall(data))
    return sorted(run.decode("utf-8", "replace") for run in runs)


def without_access_letters(s):
    """A caption as shown: "&" before its access letter left out ("&&" is "&")."""
    return re.sub(r"&(&|(?=\w))", lambda m: "&" if m.group(1) else "", s)


def fragments(text):
    """The pieces of a quoted text between its placeholders."""
    pattern = r"\b(?:%s)\b" % "|".join(PLACEHOLDERS)
    return [piece for piece in re.split(pattern, text) if piece]


def in_order(pieces, s):
    at = 0
    for piece in pieces:
        at = s.find(piece, at)
        if at < 0:
            return False
        at += len(piece)
    return True


def find_text(text, strings, whole):
    """Where a quoted text was found: "string" (its pieces in order in one
    string), "pieces" (each somewhere) or "" (not found)."""
    pieces = fragments(text)
    if not pieces or not all(piece in whole for piece in pieces):
        return ""
    for s in strings:
        if pieces[0] in s and in_order(pieces, s):
            return "string"
    return "pieces"


def help_rows():
    """The (keys, what) rows of the F1 help pages, as the source holds them."""
    with open(os.path.join(SOURCE, "screens", "help.cpp"), encoding="utf-8") as f:
        source = f.read()
    return re.findall(r'\{"([^"]*)",\s*"([^"]*)"\}', source)


def help_keys(rows, captions):
    """Every key the help pages name, each list of keys written out in full:
    "Ctrl+C, X, V" names Ctrl+X, "Alt+1, 2, 3" Alt+3; "Alt+letter" names
    Alt with each access letter of the program's captions."""
    keys = set()
    token = re.compile(
        r"(?:(?:%s)\+)*(?:%s|[A-Z0-9])\b" % ("|".join(MODIFIERS), "|".join(KEY_NAMES))
    )
    for keys_column, what in rows:
        modifiers = ""
        for part in re.split(r",\s*|\s+and\s+", keys_column):
            part = part.strip()
            if not part:
                continue
            if "+" in part:
                modifiers = part[: part.rindex("+") + 1]
            elif modifiers and re.fullmatch(r"[A-Z0-9]", part):
                part = modifiers + part  # "Ctrl+C, X, V": X and V with Ctrl too
            keys.add(part)
        for name in token.findall(what):
            keys.add(name)
    if "Alt+letter" in keys:
        keys.update("Alt+" + letter for letter in captions)
    return keys


def access_letters(strings):
    """The access letters the program's captions mark with "&"."""
    return {m.upper() for s in strings for m in re.findall(r"&(\w)", s) if len(s) < 60}


def option_texts(bin_dir):
    """The --help outputs of the three programs and of every subcommand."""
    def run(*args):
        done = subprocess.run(
            [os.path.join(bin_dir, args[0]), *args[1:]],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30,
            env={**os.environ, "FXWL_HOME": ""},
        )
        return done.stdout.decode("utf-8", "replace")

    texts = [run(name, "--help") for name in PROGRAMS]
    overview = run("fixwell", "help")
    texts.append(overview)
    listing = overview.split("Subcommands:", 1)[-1]
    for sub in sorted(set(re.findall(r"^  ([a-z]+)\b", listing, re.M))):
        texts.append(run("fixwell", "help", sub))
    return texts


def known_options(texts):
    options = set()
    for text in texts:
        options.update(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", text))
        # "--FIELD VALUE fills a field the command opens (title, ...;": each
        # name of the list is an option of its own.
        for listed in re.findall(r"--FIELD VALUE[^(]*\(([^;)]*)", text):
            options.update("--" + name for name in re.findall(r"[a-z][a-z-]*", listed))
    return options


# ---- the check ----------------------------------------------------------


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    bin_dir = argv[1]
    guide_path = argv[2] if len(argv) > 2 else os.path.join(SOURCE, "docs", "guide.md")
    with open(guide_path, encoding="utf-8") as f:
        guide = f.read()

    strings = binary_strings(bin_dir)
    shown = [without_access_letters(s) for s in strings]
    whole, whole_shown = "\0".join(strings), "\0".join(shown)
    rows = help_rows()
    missing_rows = [keys for keys, _ in rows if keys and keys not in whole]
    keys = help_keys(rows, access_letters(strings))
    options = known_options(option_texts(bin_dir))

    failures = []
    print(f"{'kind':<7} {'found':<7} quoted")
    for kind, text in quotes(guide):
        if kind == "text":
            how = find_text(text, strings, whole) or find_text(text, shown, whole_shown)
            found = how or "NO"
        elif kind == "key":
            found = "help" if text in keys else "NO"
        else:
            found = "--help" if text in options else "NO"
        print(f"{kind:<7} {found:<7} {text}")
        if found == "NO":
            failures.append(f"{kind} not found in the program: {text}")
    for keys_column in missing_rows:
        failures.append(f"help row not in the built program: {keys_column}")
    for link in broken_links(guide):
        failures.append(f"link to no section of the guide: #{link}")

    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        return 1
    print(f"ok: every quote of {os.path.basename(guide_path)} is the program's")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
