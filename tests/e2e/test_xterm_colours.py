# SPDX-License-Identifier: MIT
"""The PC's colours in a real xterm as Debian sets it up (TERM=xterm, no
COLORTERM), read back from a screenshot of the X display: the main menu's
green, the header's red and the page editor's brown are the VGA palette's,
not xterm's own #00cd00, #cd0000 and #cdcd00."""
import os
import shutil
import subprocess
import sys
import time
import unittest

from quendar_tmux import TIMEOUT, main_args, run_tests, scratch_dir

BINARY = os.path.abspath(main_args()[0])
TOOLS = ("Xvfb", "xterm", "xdotool", "import", "convert")

VGA_GREEN, VGA_RED, VGA_BROWN, VGA_MAGENTA = (0x00, 0xAA, 0x00), (0xAA, 0x00, 0x00), (0xAA, 0x55, 0x00), (0xAA, 0x00, 0xAA)
XTERM_OWN = [(0x00, 0xCD, 0x00), (0xCD, 0x00, 0x00), (0xCD, 0xCD, 0x00)]
# "Within a few levels" of a colour.
LEVELS = 4


def histogram(png):
    """Each colour of the picture and how many pixels have it."""
    out = subprocess.run(["convert", png, "-depth", "8", "-format", "%c", "histogram:info:-"],
                         capture_output=True, text=True, check=True).stdout
    colours = {}
    for line in out.splitlines():
        count, _, rest = line.strip().partition(":")
        rgb = rest.split("(")[1].split(")")[0].split(",")[:3]
        colours[tuple(int(float(v)) for v in rgb)] = int(count)
    return colours


def pixels(colours, colour):
    return sum(n for c, n in colours.items() if near(c, colour))


def menu_drawn(colours):
    """The main menu drawn whole: the desktop's green over 30 % of the window
    and the header's red and the menu box's magenta shown."""
    return (pixels(colours, VGA_GREEN) >= 0.3 * sum(colours.values()) and pixels(colours, VGA_RED) >= 2000
            and pixels(colours, VGA_MAGENTA) >= 2000)


def editor_drawn(colours):
    """The page editor drawn: its brown over 30 % of the window."""
    return pixels(colours, VGA_BROWN) >= 0.3 * sum(colours.values())


def top(colours):
    return sorted(colours.items(), key=lambda x: -x[1])[:6]


def near(a, b):
    return all(abs(x - y) <= LEVELS for x, y in zip(a, b))


@unittest.skipUnless(all(shutil.which(t) for t in TOOLS), "needs " + ", ".join(TOOLS))
class XtermColours(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_dir("quendar-xterm-")
        read, write = os.pipe()
        # -noreset: an X server resets when its last client leaves, and one
        # xdotool leaving before xterm came would refuse xterm meanwhile.
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                      "-noreset"],
                                     pass_fds=(write,), stderr=self.log("xvfb"))
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        self.addCleanup(self.stop, self.xvfb)
        if not number:
            self.fail("Xvfb gave no display: " + self.told("xvfb"))
        self.display = ":" + number
        env = {k: v for k, v in os.environ.items()
               if k not in ("COLORTERM", "VTE_VERSION", "KONSOLE_VERSION", "QUENDAR_COLOURS", "NO_COLOR", "TERM")}
        env.update(DISPLAY=self.display, LC_ALL="C.UTF-8")
        self.env = env
        # xterm's own defaults: TERM=xterm, its 16-colour palette, no
        # resources of the user's. The program's standard error goes to a
        # file, so that a program that ends at once says why.
        program = 'exec "$0" 2>"$1"'
        self.xterm = subprocess.Popen(["xterm", "-geometry", "80x25+0+0", "-e", "sh", "-c", program, BINARY,
                                       os.path.join(self.dir, "quendar.err")],
                                      cwd=self.dir, env=env, stderr=self.log("xterm"))
        self.addCleanup(self.stop, self.xterm)
        self.window = self.wait_window()
        # Without a window manager the keys go where the pointer is.
        self.xdotool("mousemove", "--window", self.window, "100", "100")

    def log(self, name):
        f = open(os.path.join(self.dir, name + ".err"), "w")
        self.addCleanup(f.close)
        return f

    def told(self, name):
        try:
            with open(os.path.join(self.dir, name + ".err"), errors="replace") as f:
                return f"{name} said: {f.read().strip()!r}"
        except FileNotFoundError:
            return f"{name} said nothing"

    @staticmethod
    def stop(process):
        process.kill()
        process.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout.strip()

    def wait_window(self):
        """xterm's window once it is mapped (a window not yet mapped has no
        picture to take)."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--class", "xterm")
            if found:
                return found.split()[0]
            if self.xterm.poll() is not None:
                self.fail(f"xterm on {self.display} ended with status {self.xterm.returncode}; {self.told('xterm')}; "
                          f"{self.told('quendar')}; Xvfb {'runs' if self.xvfb.poll() is None else 'ended'}, "
                          f"{self.told('xvfb')}")
            time.sleep(0.1)
        self.fail(f"no xterm window within {TIMEOUT:.0f} s; {self.told('xterm')}; {self.told('quendar')}")

    def colours(self, name):
        """Each colour of a screenshot of the window and how many pixels have
        it; None while the window cannot be read yet."""
        png = os.path.join(self.dir, name + ".png")
        taken = subprocess.run(["import", "-display", self.display, "-window", self.window, png], env=self.env,
                               capture_output=True)
        return histogram(png) if taken.returncode == 0 else None

    def wait_screen(self, name, shows):
        """The colours of the first screenshot that shows(colours) accepts,
        or of the last one taken when none did within the time allowed (the
        program may still be drawing the one before)."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            colours = self.colours(name)
            late = time.monotonic() > deadline
            if colours and (shows(colours) or late):
                return colours
            if late:
                self.fail(f"the window of xterm cannot be read; {self.told('quendar')}")
            time.sleep(0.1)

    def keys(self, *keys):
        for key in keys:
            self.xdotool("key", "--delay", "30", key)
            time.sleep(0.05)

    def test_the_menu_and_the_page_editor_in_the_vga_palette(self):
        menu = self.wait_screen("menu", menu_drawn)
        print(f"main menu: top colours {top(menu)}", file=sys.stderr)
        self.assertTrue(menu_drawn(menu), f"the main menu in the VGA palette's green, red and magenta: {top(menu)}")
        for own in XTERM_OWN:
            self.assertFalse(any(near(c, own) for c in menu), f"xterm's own #{bytes(own).hex()} shows")

        # DEFINIR, 20 lines a page and the proposed lengths, then SAISIE.
        self.keys("Left", "Left", "Return", "o")
        self.keys(*["Return"] * 22)
        editor = self.wait_screen("editor", editor_drawn)
        print(f"page editor: top colours {top(editor)}", file=sys.stderr)
        self.assertTrue(editor_drawn(editor), f"the page editor in the VGA palette's brown: {top(editor)}")
        self.assertFalse(any(near(c, (0xCD, 0xCD, 0x00)) for c in editor), "xterm's yellow for brown shows")


if __name__ == "__main__":
    run_tests()
