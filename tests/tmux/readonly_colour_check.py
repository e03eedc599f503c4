"""Runs fixwell in a pty of 80x25, views a report and reads the colours of its
read-only fields back through pyte: they must be blue on cyan (the text field
of the text window too), a pair of at least 4.5:1 in xterm's default palette
and not the black of a field open for change; the labels stay black on light
grey."""
import sys

import pyte.graphics

from pty_screen import fail, finish, pump, screen, send, sign_on, start, wait_for

start(sys.argv[1], sys.argv[2])

# xterm's default palette of the 16 colours, by the names pyte gives the
# first eight (SGR 30-37 and 40-47) or as the hex of a 256-colour index.
PALETTE = pyte.graphics.FG_BG_256[:16]
NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def rgb(colour):
    value = PALETTE[NAMES.index(colour)] if colour in NAMES else colour
    return [int(value[i:i + 2], 16) / 255 for i in (0, 2, 4)]


def luminance(colour):
    linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in rgb(colour)]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(fore, back):
    light, dark = sorted((luminance(fore), luminance(back)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def colours(row, first, last, what):
    """The one colour pair of the non-blank cells of a row's columns."""
    pairs = {(screen.buffer[row][col].fg, screen.buffer[row][col].bg)
             for col in range(first, last) if screen.buffer[row][col].data.strip()}
    if len(pairs) != 1:
        fail("%s: expected one colour pair in row %d, columns %d-%d, got %s"
             % (what, row, first, last - 1, sorted(pairs)))
    return pairs.pop()


sign_on()
send(b"\r")  # Enter views the current report
wait_for("Problem Data")
wait_for("Problem Description")
pump()
for what, row, first, last in (("the title", 4, 13, 69), ("the number", 4, 72, 76),
                               ("the description", 19, 1, 79)):
    fore, back = colours(row, first, last, what)
    if (fore, back) != ("blue", "cyan"):
        fail("%s is drawn %s on %s, not blue on cyan" % (what, fore, back))
    if contrast(fore, back) < 4.5:
        fail("%s: %s on %s is only %.2f:1" % (what, fore, back, contrast(fore, back)))
if colours(3, 13, 18, "the title's label") != ("black", "white"):
    fail("the title's label is not black on light grey")
send(b"\x1bl")  # Alt+L: List
wait_for("DEMO: Problem List")
finish()
