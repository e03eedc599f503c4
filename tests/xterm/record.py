"""Reads a terminal's recorded output (script -f): the 80x25 screen it leaves,
or the modes it leaves set.

  record.py screen FILE   the 25 lines the terminal shows
  record.py modes FILE    one line per private mode set or reset in the
                          output ("1036 on", "1036 off"), and "otherkeys 2" /
                          "otherkeys reset" for modifyOtherKeys, in order

pyte lacks the scrolling (CSI S, CSI T) and repeat (CSI b) sequences that
curses uses with xterm's terminfo; they are added here.
"""
import re
import sys

import pyte


class Screen(pyte.Screen):
    last = " "

    def draw(self, data):
        if data:
            self.last = data[-1]
        super().draw(data)

    def repeat(self, count=1):
        self.draw(self.last * max(count, 1))

    def _scroll(self, count, up):
        top, bottom = self.margins or pyte.screens.Margins(0, self.lines - 1)
        row = self.cursor.y
        self.cursor.y = bottom if up else top
        for _ in range(max(count, 1)):
            self.index() if up else self.reverse_index()
        self.cursor.y = row

    def scroll_up(self, count=1):
        self._scroll(count, True)

    def scroll_down(self, count=1):
        self._scroll(count, False)


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, S="scroll_up", T="scroll_down", b="repeat")


def show(data):
    screen = Screen(80, 25)
    Stream(screen).feed(data)
    print("\n".join(screen.display))


def modes(data):
    for m in re.finditer(rb"\x1b\[(\?[0-9;]*[hl]|>4(;[0-9]*)?m)", data):
        body = m.group(1).decode()
        if body.startswith("?"):
            state = "on" if body[-1] == "h" else "off"
            for mode in body[1:-1].split(";"):
                print(mode, state)
        else:
            level = body[3:-1]
            print("otherkeys", level if level not in ("", "0") else "reset")


if __name__ == "__main__":
    what, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    show(data) if what == "screen" else modes(data)
