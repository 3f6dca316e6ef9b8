# SPDX-License-Identifier: MIT
"""What a sending puts on the line, seen before it goes and as it arrives:
--wire gives the very bytes a sending sends, --preview lays them out as a
40-column videotex screen, the log keeps one line a sending, and
quendar-server --videotex shows a sending on its screen."""
import os
import subprocess
import unittest

import quendar_tmux
from quendar_tmux import main_args, run_tests, scratch_dir
from stand_in_server import SERVER, StandInServer, free_port

BINARY = os.path.abspath(main_args()[0])

# 3 lines a page, 5 lines: accents, a stand-in (Ö as O), a full row of 40,
# an empty line; whole pages make 6, the last one empty.
TEXT = (b"3\r\n40\r\n40\r\n40\r\n5\r\n"
        b"\x82t\x82 \x87" b"a \x99sterreich\r\n" + b"x" * 40 + b"\r\n"
        b"apr\x8as\r\n\r\nfin\r\n")
PREVIEW = ("--- page 1 ---\n"
           "été ça Osterreich\n" + "x" * 40 + "\n\naprès\n"
           "--- page 2 ---\n"
           "\nfin\n")


class Videotex(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_dir("quendar-e2e-videotex-")
        self.file = os.path.join(self.dir, "T.ZRT")
        with open(self.file, "wb") as f:
            f.write(TEXT)
        self.env = {**os.environ, "XDG_STATE_HOME": os.path.join(self.dir, "state")}

    def run_quendar(self, *args, env=None):
        done = subprocess.run([BINARY, *args], capture_output=True, stdin=subprocess.DEVNULL, cwd="/",
                              env={**self.env, **(env or {})}, timeout=120)
        return done.returncode, done.stdout, done.stderr.decode()

    def log(self):
        with open(os.path.join(self.dir, "state", "quendar", "envois.log"), encoding="utf-8") as f:
            return f.read().splitlines()

    def test_wire_is_what_a_sending_puts_on_a_pty(self):
        raw = os.path.join(self.dir, "raw.bin")
        server = StandInServer("--pty", "--raw", raw)
        self.addCleanup(server.close)
        status, _, err = self.run_quendar("--send", self.file, "--port", "1", env={"QUENDAR_COM1": server.line})
        self.assertEqual(status, 0, err)
        server.wait_for("connexion terminée")
        with open(raw, "rb") as f:
            sent = f.read()
        status, wire, warnings = self.run_quendar("--wire", self.file)
        self.assertEqual((status, wire), (0, sent))
        self.assertEqual(warnings.splitlines(), [
            "quendar : ligne 1, colonne 8 : « Ö » part comme « O »",
            "quendar : ligne 2 : 40 caractères : la rangée est pleine, le terminal passe à la suivante avant CR LF "
            "et laisse une rangée vide",
            "quendar : la dernière ligne envoyée est vide : elle part comme CR LF"])
        # The sending's line in the log, where XDG puts it.
        [line] = self.log()
        self.assertRegex(line, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\t" + self.file +
                         r"\tCOM1 /dev/pts/\d+\t1200 bit/s\t6 lignes demandées\t6 envoyées\t"
                         + str(len(sent)) + r" octets\t\d+,\d s\tenvoyé$")
        self.assertIn(line, err.splitlines(), "told at the end on standard error")

    def test_preview_to_a_pipe_is_plain_rows(self):
        status, out, err = self.run_quendar("--preview", self.file)
        self.assertEqual((status, out.decode(), err), (0, PREVIEW, ""))

    def test_a_refused_file_gives_nothing_on_standard_output(self):
        for action in ("--wire", "--preview"):
            status, out, err = self.run_quendar(action, os.path.join(self.dir, "AUTRE.ZRT"))
            self.assertEqual((status, out), (3, b""), action)
            self.assertIn("AUTRE.ZRT", err)

    def test_a_port_that_does_not_open_is_logged_with_its_reason(self):
        given = os.path.join(self.dir, "mine.log")
        status, _, err = self.run_quendar("--send", self.file, "--port", "1", "--log", given,
                                          env={"QUENDAR_COM1": f"tcp:127.0.0.1:{free_port()}"})
        self.assertEqual(status, 4, err)
        with open(given, encoding="utf-8") as f:
            [line] = f.read().splitlines()
        self.assertTrue(line.endswith("\t0 envoyée\t0 octet\t0,0 s\tle port ne s'est pas ouvert : Connexion refusée"),
                        line)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "state")), "--log takes the place of the log")

    def test_server_shows_the_sending_as_a_videotex_screen(self):
        port = free_port()
        script = os.path.join(self.dir, "server.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nexec {os.path.abspath(SERVER)} --port {port} --videotex --once\n")
        os.chmod(script, 0o755)
        # Once, as the window is: the screen is the server's, which no
        # locale or TERM of QUENDAR's changes.
        session = quendar_tmux.Quendar
        screen = session(script, workdir=self.dir, width=80, height=30).start()
        self.addCleanup(screen.close)
        screen.wait_for(f"127.0.0.1:{port} | en attente")
        status, _, err = self.run_quendar("--send", self.file, "--port", "1", "--speed", "4800",
                                          env={"QUENDAR_COM1": f"tcp:127.0.0.1:{port}"})
        self.assertEqual(status, 0, err)
        screen.wait_for("| terminée |")
        rows = [r.rstrip() for r in screen.rows()]
        self.assertEqual(rows[0], "┌" + "─" * 40 + "┐")
        self.assertEqual([r[1:41].rstrip() for r in rows[1:9]],
                         ["été ça Osterreich", "x" * 40, "", "après", "", "fin", "", ""])
        self.assertEqual(rows[25], "└" + "─" * 40 + "┘")
        self.assertRegex(rows[26], rf"^127\.0\.0\.1:{port} \| terminée \| \d+ octets \| 6 lignes \| dernier octet "
                                   r"\d\d:\d\d:\d\d\.\d{3}")


if __name__ == "__main__":
    run_tests()
