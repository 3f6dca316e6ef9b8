# SPDX-License-Identifier: MIT
"""quendar-server, the stand-in videotex server, for the end-to-end tests."""
import os
import re
import signal
import socket
import subprocess
import threading
import time

from quendar_tmux import main_args

_, BIN_DIR = main_args()
SERVER = os.path.join(BIN_DIR, "quendar-server")


class StandInServer:
    """quendar-server on a free loopback port, its output collected as it
    comes."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([SERVER, "--port", "0", "--once", *args], stdout=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline()
        match = re.search(r"QUENDAR_COM1=(tcp:127\.0\.0\.1:\d+|wss?://127\.0\.0\.1:\d+/|/dev/pts/\d+)", first)
        assert match, first
        self.line = match.group(1)
        self.out = []
        self.reader = threading.Thread(target=self.collect, daemon=True)
        self.reader.start()

    def collect(self):
        for line in iter(self.proc.stdout.readline, ""):
            self.out.append(line)

    def wait_for(self, text, timeout=20.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any(text in line for line in self.out):
                return
            time.sleep(0.05)
        raise AssertionError(f"{text!r} not in the server's output: {''.join(self.out)!r}")

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)
        self.reader.join(timeout=10)


def free_port():
    """A loopback port that nothing listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
