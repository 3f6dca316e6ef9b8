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

from quendar_tmux import main_args, run_tests, scratch_dir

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


def near(a, b):
    return all(abs(x - y) <= LEVELS for x, y in zip(a, b))


@unittest.skipUnless(all(shutil.which(t) for t in TOOLS), "needs " + ", ".join(TOOLS))
class XtermColours(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_dir("quendar-xterm-")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.addCleanup(self.stop, self.xvfb)
        env = {k: v for k, v in os.environ.items()
               if k not in ("COLORTERM", "VTE_VERSION", "KONSOLE_VERSION", "QUENDAR_COLOURS", "NO_COLOR", "TERM")}
        env.update(DISPLAY=self.display, LC_ALL="C.UTF-8")
        self.env = env
        # xterm's own defaults: TERM=xterm, its 16-colour palette, no
        # resources of the user's.
        self.xterm = subprocess.Popen(["xterm", "-geometry", "80x25+0+0", "-e", BINARY], cwd=self.dir, env=env,
                                      stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, self.xterm)
        self.window = self.wait_window()
        # Without a window manager the keys go where the pointer is.
        self.xdotool("mousemove", "--window", self.window, "100", "100")

    @staticmethod
    def stop(process):
        process.kill()
        process.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout.strip()

    def wait_window(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--class", "xterm")
            if found:
                return found.split()[0]
            time.sleep(0.1)
        raise AssertionError("no xterm window")

    def shot(self, name):
        png = os.path.join(self.dir, name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", self.window, png], check=True, env=self.env)
        return png

    def wait_colour(self, name, colour, share):
        """A screenshot in which colour (nearly) covers share of the window."""
        deadline = time.monotonic() + 20
        while True:
            png = self.shot(name)
            colours = histogram(png)
            total = sum(colours.values())
            covered = sum(n for c, n in colours.items() if near(c, colour))
            if covered >= share * total or time.monotonic() > deadline:
                return png, colours, covered / total

    def keys(self, *keys):
        for key in keys:
            self.xdotool("key", "--delay", "30", key)
            time.sleep(0.05)

    def assert_has(self, colours, colour, what, least):
        got = sum(n for c, n in colours.items() if near(c, colour))
        self.assertGreaterEqual(got, least, f"{what}: {got} pixels within {LEVELS} levels of #{bytes(colour).hex()}; "
                                f"most common: {sorted(colours.items(), key=lambda x: -x[1])[:6]}")

    def test_the_menu_and_the_page_editor_in_the_vga_palette(self):
        png, colours, share = self.wait_colour("menu", VGA_GREEN, 0.3)
        print(f"main menu {png}: top colours {sorted(colours.items(), key=lambda x: -x[1])[:6]}", file=sys.stderr)
        self.assert_has(colours, VGA_GREEN, "the desktop's green", 1)
        self.assertGreater(share, 0.3)
        self.assert_has(colours, VGA_RED, "the header's red", 2000)
        self.assert_has(colours, VGA_MAGENTA, "the menu box's magenta", 2000)
        for own in XTERM_OWN:
            self.assertFalse(any(near(c, own) for c in colours), f"xterm's own #{bytes(own).hex()} shows")

        # DEFINIR, 20 lines a page and the proposed lengths, then SAISIE.
        self.keys("Left", "Left", "Return", "o")
        self.keys(*["Return"] * 22)
        png, colours, share = self.wait_colour("editor", VGA_BROWN, 0.3)
        print(f"page editor {png}: top colours {sorted(colours.items(), key=lambda x: -x[1])[:6]}", file=sys.stderr)
        self.assert_has(colours, VGA_BROWN, "the page editor's brown", 1)
        self.assertGreater(share, 0.3)
        self.assertFalse(any(near(c, (0xCD, 0xCD, 0x00)) for c in colours), "xterm's yellow for brown shows")


if __name__ == "__main__":
    run_tests()
