#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program's resident memory while a terminal floods it: 30 MB of an
unterminated bracketed paste, of an OSC string and of a DCS string that
never end, each into a fresh program at the main menu; then how long a
SIGTERM takes to end it, the flood still coming.

usage: bench/input_flood.py BUILD/quendar [--megabytes N]
"""
import argparse
import os
import select
import sys
import tempfile
import time

from process_stats import peak_memory_kib
from terminal_costs import Session

FLOODS = {
    "bracketed paste, never ended": b"\x1b[200~",
    "OSC string, never ended": b"\x1b]0;",
    "DCS string, never ended": b"\x1bP",
}


def flood(s, start, total):
    """Writes start then total bytes of text, reading what the program
    writes meanwhile so that it never waits for the terminal."""
    chunk = (b"abcdefghij" * 6 + b"\r") * 1024
    pending = start
    sent = 0
    while sent < total or pending:
        if not pending:
            pending = chunk[: total - sent]
            sent += len(pending)
        readable, writable, _ = select.select([s.fd], [s.fd], [], 5)
        if readable:
            os.read(s.fd, 65536)
        if writable:
            pending = pending[os.write(s.fd, pending):]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--megabytes", type=int, default=30)
    args = parser.parse_args()
    for name, start in FLOODS.items():
        s = Session(os.path.abspath(args.binary), tempfile.mkdtemp(prefix="quendar-bench-"))
        frame = b""
        while b"QUITTER" not in frame:
            frame += os.read(s.fd, 65536)
        before = peak_memory_kib(s.pid)
        t0 = time.time()
        flood(s, start, args.megabytes * 1000 * 1000)
        seconds = time.time() - t0
        peak = peak_memory_kib(s.pid)
        # The flood goes on while SIGTERM comes.
        os.write(s.fd, b"x" * 4096)
        t1 = time.time()
        os.kill(s.pid, 15)
        while True:
            ready, _, _ = select.select([s.fd], [], [], 1)
            try:
                if ready and not os.read(s.fd, 65536):
                    break
            except OSError:
                break
        _, status = os.waitpid(s.pid, 0)
        stop_ms = (time.time() - t1) * 1000
        print(f"{name}: {args.megabytes} MB in {seconds:.1f} s, peak resident {peak} KiB "
              f"(at the menu {before} KiB); SIGTERM ended it in {stop_ms:.0f} ms "
              f"with status {os.waitstatus_to_exitcode(status)}")


if __name__ == "__main__":
    sys.exit(main())
