"""Runs fixwell in a pty of 80x25 and reads every cell back through pyte."""
import sys

from pty_screen import fail, finish, pump, screen, send, sign_on, start

start(sys.argv[1], sys.argv[2])


def reversed_rows():
    return [row for row in range(2, 24)
            if all(screen.buffer[row][col].reverse for col in range(1, 79))]


sign_on()
pump()
if reversed_rows() != [2]:
    fail("the current line should be row 2 alone, reversed rows: %s" % reversed_rows())
send(b"\x1b[B")  # Down
pump(0.5)
if reversed_rows() != [3]:
    fail("after Down the current line should be row 3, reversed rows: %s" % reversed_rows())
access = screen.buffer[0][1]
plain = screen.buffer[0][2]
if access.data != "E" or access.fg == plain.fg:
    fail("the access letter of EditPR is not set apart: %s %s / %s" % (access.data, access.fg, plain.fg))
finish()
