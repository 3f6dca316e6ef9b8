# SPDX-License-Identifier: MIT
"""A sending stopped from outside (SIGSTOP, which the program cannot see
coming, or SIGTSTP) and continued: it goes on at the line's pace, without
sending in one burst what would have gone meanwhile, and is never reported
lost for the time it stood still. Real time: the stops last seconds."""
import os
import signal
import subprocess
import time
import unittest

from quendar_tmux import main_args, run_tests, scratch_dir
from stand_in_server import StandInServer

BINARY = os.path.abspath(main_args()[0])

LINES = 48  # 2016 bytes, 4.2 s at 4800 bit/s
BODY = b"".join(b"%04d" % i + b"x" * 36 + b"\r\n" for i in range(1, LINES + 1))
TEXT = b"20\r\n" + b"40\r\n" * 20 + b"%d\r\n" % LINES + BODY
SENT = BODY + b"\r\n" * (60 - LINES)  # whole pages: three of 20 lines
# 4800 bit/s, 10 bits a character with 7 data bits, parity and a stop bit.
PER_SECOND = 480
# What may arrive in the second after SIGCONT: the line's pace, with room
# for the kernel's and the program's slack; a burst is thousands.
MOST_IN_A_SECOND = PER_SECOND + 120


def size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def wait_until(predicate, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} within {timeout} s")
        time.sleep(0.01)


def stopped(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] in "Tt"


class Stopping(unittest.TestCase):
    """A text LONG.ZRT in a folder of its own, the stand-in server saving
    what it receives, and a way to stop and continue the program."""

    def setUp(self):
        self.dir = scratch_dir("quendar-e2e-stop-")
        self.raw = os.path.join(self.dir, "raw.bin")
        with open(os.path.join(self.dir, "LONG.ZRT"), "wb") as f:
            f.write(TEXT)

    def server(self, *args):
        server = StandInServer("--raw", self.raw, *args)
        self.addCleanup(server.close)
        return server

    def stop_for(self, pid, stop, seconds):
        """Stops the program once its text is on its way, for seconds, and
        continues it; how many bytes came in the second after."""
        wait_until(lambda: size(self.raw) > 200, "sending under way")
        os.kill(pid, stop)
        wait_until(lambda: stopped(pid), "stop")
        time.sleep(seconds)
        os.kill(pid, signal.SIGCONT)
        before = size(self.raw)
        time.sleep(1.0)
        return size(self.raw) - before


class StoppedSending(Stopping):
    def send(self, server, stop, seconds):
        proc = subprocess.Popen([BINARY, "--send", os.path.join(self.dir, "LONG.ZRT"), "--port", "1",
                                 "--speed", "4800"], env={**os.environ, "QUENDAR_COM1": server.line},
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                # A group of its own whose parent is in the session: the kernel drops
                                # SIGTSTP sent to an orphaned group, as whatever runs the tests may leave it.
                                process_group=0)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        after = self.stop_for(proc.pid, stop, seconds)
        _, err = proc.communicate(timeout=60)
        return proc.returncode, err.decode(), after

    def test_stopped_for_longer_than_the_stall_limit_over_a_pseudo_terminal_it_completes_at_its_pace(self):
        server = self.server("--pty")
        status, err, after = self.send(server, signal.SIGSTOP, 12)
        self.assertEqual(status, 0, err)
        self.assertIn("ligne 60/60 ", err)
        self.assertLessEqual(after, MOST_IN_A_SECOND)
        server.wait_for("connexion terminée")
        with open(self.raw, "rb") as f:
            self.assertEqual(f.read(), SENT)

    def test_stopped_by_sigtstp_over_tcp_it_goes_on_at_its_pace(self):
        server = self.server()
        status, err, after = self.send(server, signal.SIGTSTP, 3)
        self.assertEqual(status, 0, err)
        self.assertLessEqual(after, MOST_IN_A_SECOND)
        server.wait_for("connexion terminée")


if __name__ == "__main__":
    run_tests()
