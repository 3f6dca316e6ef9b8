# SPDX-License-Identifier: MIT
"""The terminal's answers to the program's questions about itself are read
by the program, even those that come as it ends: none is left for the
shell, none types into a field."""
import os
import pty
import select
import signal
import struct
import termios
import fcntl
import time
import unittest

from quendar_tmux import main_args, run_tests, scratch_dir

BINARY = os.path.abspath(main_args()[0])
QUERIES = b"\x1b[>q\x1b[>c\x1b[c"
XTERM_ANSWERS = b"\x1bP>|XTerm(388)\x1b\\\x1b[>41;388;0c\x1b[?64;1;2;6;9;15;18;21;22c"


class Session:
    """The program in a pseudo-terminal, run by a shell that then reads
    whatever input is left for it (half a second at most) into left.bin."""

    def __init__(self, env):
        self.dir = scratch_dir("quendar-answers-")
        script = '"$0"; echo $? > status; stty raw -echo min 0 time 5; head -c 1000 > left.bin'
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.dir)
            os.execve("/bin/sh", ["/bin/sh", "-c", script, BINARY], env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.pid, self.fd, self.out = pid, fd, b""

    def read_until(self, what, timeout=10):
        deadline = time.monotonic() + timeout
        while what not in self.out and time.monotonic() < deadline:
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    break
        return what in self.out

    def program_pid(self):
        with open(f"/proc/{self.pid}/task/{self.pid}/children") as f:
            return int(f.read().split()[0])

    def finish(self):
        """The shell's end; what it found left on its input."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            self.read_until(b"never", timeout=0.1)
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
        with open(os.path.join(self.dir, "left.bin"), "rb") as f:
            return f.read()


def environment(**more):
    env = {k: v for k, v in os.environ.items() if k not in ("COLORTERM", "QUENDAR_COLOURS", "NO_COLOR")}
    env.update(TERM="xterm", LC_ALL="C.UTF-8", **more)
    return env


class TerminalAnswers(unittest.TestCase):
    def test_answers_that_come_as_the_program_ends_are_not_left_for_the_shell(self):
        s = Session(environment())
        self.assertTrue(s.read_until(QUERIES), s.out)
        self.assertTrue(s.read_until(b"QUITTER"), s.out)
        os.kill(s.program_pid(), signal.SIGTERM)
        time.sleep(0.05)
        os.write(s.fd, XTERM_ANSWERS)
        self.assertEqual(s.finish(), b"")

    def test_an_answer_switches_to_direct_colour_and_types_nothing(self):
        s = Session(environment())
        self.assertTrue(s.read_until(b"QUITTER"), s.out)
        self.assertNotIn(b"48;2;", s.out)  # TERM=xterm: sixteen colours first
        os.write(s.fd, XTERM_ANSWERS)
        # The whole screen again, in the VGA palette's green.
        self.assertTrue(s.read_until(b"48;2;0;170;0"), s.out[-500:])
        s.out = b""
        os.write(s.fd, b"\r")  # CHARGER: nothing typed before, its dialog opens
        self.assertTrue(s.read_until(b"CHARGEMENT"), s.out)
        os.kill(s.program_pid(), signal.SIGTERM)
        self.assertEqual(s.finish(), b"")

    def test_nothing_is_asked_when_the_colours_are_told(self):
        for env in (environment(QUENDAR_COLOURS="16"), environment(COLORTERM="truecolor"), environment(NO_COLOR="1")):
            s = Session(env)
            self.assertTrue(s.read_until(b"QUITTER"), s.out)
            self.assertNotIn(b"\x1b[>q", s.out)
            os.kill(s.program_pid(), signal.SIGTERM)
            s.finish()


if __name__ == "__main__":
    run_tests()
