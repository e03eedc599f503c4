"""Runs fixwell in a pty of 80x25 and reads every cell back through pyte."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

import pyte

program, home = sys.argv[1], sys.argv[2]
screen = pyte.Screen(80, 25)
stream = pyte.ByteStream(screen)

pid, fd = pty.fork()
if pid == 0:
    os.chdir(home)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               FXWL_HOME=home, FXWL_USER="demo")
    os.execve(program, [program], env)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))


def pump(seconds=0.2):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                stream.feed(os.read(fd, 65536))
            except OSError:
                return


def wait_for(text, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.1)
        if any(text in line for line in screen.display):
            return
    fail("waited for %r" % text)


def fail(message):
    print("FAIL:", message)
    print("\n".join(screen.display))
    sys.exit(1)


def reversed_rows():
    return [row for row in range(2, 24)
            if all(screen.buffer[row][col].reverse for col in range(1, 79))]


wait_for("Password of demo:")
os.write(fd, b"demo-pass\r")
wait_for("DEMO: Problem List")
wait_for("0001 ")
pump()
if reversed_rows() != [2]:
    fail("the current line should be row 2 alone, reversed rows: %s" % reversed_rows())
os.write(fd, b"\x1b[B")  # Down
pump(0.5)
if reversed_rows() != [3]:
    fail("after Down the current line should be row 3, reversed rows: %s" % reversed_rows())
access = screen.buffer[0][1]
plain = screen.buffer[0][2]
if access.data != "E" or access.fg == plain.fg:
    fail("the access letter of EditPR is not set apart: %s %s / %s" % (access.data, access.fg, plain.fg))
os.write(fd, b"\x1bx")  # Alt+X: Exit
_, status = os.waitpid(pid, 0)
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    fail("exit status %s" % status)
print("PASS")
