"""The real program in a pty of 80x25, its screen read back cell by cell
through pyte: start(), then pump(), wait_for(), send(), fail() and finish()."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

import pyte

screen = pyte.Screen(80, 25)
_stream = pyte.ByteStream(screen)
_pid = _fd = None


def start(program, home):
    """Starts the program on its home in a UTF-8 xterm-256color terminal."""
    global _pid, _fd
    _pid, _fd = pty.fork()
    if _pid == 0:
        os.chdir(home)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   FXWL_HOME=home, FXWL_USER="demo")
        os.execve(program, [program], env)
    fcntl.ioctl(_fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))


def send(data):
    os.write(_fd, data)


def pump(seconds=0.2):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([_fd], [], [], 0.05)
        if ready:
            try:
                _stream.feed(os.read(_fd, 65536))
            except OSError:
                return


def fail(message):
    print("FAIL:", message)
    print("\n".join(screen.display))
    sys.exit(1)


def wait_for(text, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.1)
        if any(text in line for line in screen.display):
            return
    fail("waited for %r" % text)


def sign_on():
    """Signs on as demo and waits for the first report of the list."""
    wait_for("Password of demo:")
    send(b"demo-pass\r")
    wait_for("DEMO: Problem List")
    wait_for("0001 ")


def finish():
    """Exits with Alt+X and requires the program to end with status 0."""
    send(b"\x1bx")
    _, status = os.waitpid(_pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail("exit status %s" % status)
    print("PASS")
