#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Bytes sent to the terminal for the same changes by QUENDAR and by nano,
side by side, on a pseudo-terminal of 80 x 25: a full redraw (QUENDAR's
first frame and its redraw after a resize, nano's Ctrl-L), a line change
(the page editor's Down, nano's Down) and a page change (PgDn in both), on
a text of 200 lines "ligne N du texte". Run for each TERM and each colour
depth that QUENDAR_COLOURS can force; nothing answers the program's
questions on a pseudo-terminal, so "auto" is what TERM's terminfo gives.

usage: bench/nano_costs.py BUILD/quendar [--term TERM ...]
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios

LINES = [f"ligne {n} du texte" for n in range(1, 201)]


class Session:
    def __init__(self, argv, workdir, env):
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(workdir)
            os.execve(argv[0], argv, env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.pid, self.fd = pid, fd

    def quiet(self, wait=0.3):
        """Bytes written until the program has been quiet for wait s."""
        data = b""
        while select.select([self.fd], [], [], wait)[0]:
            try:
                data += os.read(self.fd, 65536)
            except OSError:
                break
        return data

    def send(self, keys, wait=0.3):
        os.write(self.fd, keys)
        return len(self.quiet(wait))

    def redraw(self):
        os.kill(self.pid, signal.SIGWINCH)
        return len(self.quiet())

    def close(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)


def environment(term, colours=None):
    env = {k: v for k, v in os.environ.items() if k not in ("COLORTERM", "QUENDAR_COLOURS", "NO_COLOR")}
    env.update(TERM=term, LC_ALL="C.UTF-8")
    if colours:
        env["QUENDAR_COLOURS"] = colours
    return env


def quendar(binary, term, colours):
    workdir = tempfile.mkdtemp(prefix="quendar-bench-")
    with open(os.path.join(workdir, "T.ZRT"), "wb") as f:
        f.write("\r\n".join(["20"] + ["25"] * 20 + [str(len(LINES))] + LINES + [""]).encode())
    s = Session([binary], workdir, environment(term, colours))
    first = len(s.quiet(0.6))
    menu = s.redraw()
    # CHARGER (highlighted at the start): agree, the name, then SAISIE.
    for keys in (b"\r", b"o", b"T", b"\r"):
        s.send(keys, 0.2)
    s.quiet(1.5)  # the load shows its end for a second
    s.send(b"\r")
    editor = s.redraw()
    down = s.send(b"\x1b[B")
    page = s.send(b"\x1b[6~")
    s.close()
    shutil.rmtree(workdir)
    return {"first frame": first, "full redraw": menu, "editor redraw": editor, "line change": down,
            "page change": page}


def nano(term):
    workdir = tempfile.mkdtemp(prefix="quendar-bench-")
    with open(os.path.join(workdir, "t.txt"), "w") as f:
        f.write("\n".join(LINES) + "\n")
    s = Session([shutil.which("nano"), "--ignorercfiles", "t.txt"], workdir, environment(term))
    first = len(s.quiet(1.0))
    full = s.send(b"\x0c")
    down = s.send(b"\x1b[B")
    page = s.send(b"\x1b[6~")
    s.close()
    shutil.rmtree(workdir)
    return {"first frame": first, "full redraw": full, "editor redraw": full, "line change": down,
            "page change": page}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--term", action="append", help="TERM values (default: xterm, xterm-256color)")
    args = parser.parse_args()
    if not shutil.which("nano"):
        sys.exit("nano is not installed")
    binary = os.path.abspath(args.binary)
    names = ["first frame", "full redraw", "editor redraw", "line change", "page change"]
    print(f"{'TERM':16} {'colours':8} " + " ".join(f"{n:>13}" for n in names))
    for term in args.term or ["xterm", "xterm-256color"]:
        print(f"{term:16} {'nano':8} " + " ".join(f"{v:>13}" for v in nano(term).values()))
        for colours in (None, "16", "256", "24bit"):
            got = quendar(binary, term, colours)
            print(f"{term:16} {colours or 'auto':8} " + " ".join(f"{got[n]:>13}" for n in names))
    print("(full redraw: QUENDAR's main menu after a resize, nano's Ctrl-L; editor redraw: the page "
          "editor after a resize; line change: Down; page change: PgDn)")


if __name__ == "__main__":
    sys.exit(main())
