# SPDX-License-Identifier: MIT
"""The wiring of the COM ports kept in $XDG_CONFIG_HOME/quendar/quendar.conf:
--ports says where each wiring comes from, the environment still wins, and
a wrong line is told as FILE:LINE: by --ports, --send and at start-up,
before anything else happens."""
import os
import socket
import subprocess
import unittest

from quendar_tmux import main_args, run_tests, scratch_dir

QUENDAR, _ = main_args()


class Configuration(unittest.TestCase):
    def setUp(self):
        self.home = scratch_dir("quendar-e2e-conf-")
        self.file = os.path.join(self.home, "quendar", "quendar.conf")
        os.makedirs(os.path.dirname(self.file))
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        self.pty = os.ttyname(slave)
        bound = socket.socket()
        bound.bind(("127.0.0.1", 0))
        self.addCleanup(bound.close)
        self.refused = f"tcp:127.0.0.1:{bound.getsockname()[1]}"

    def write(self, text):
        with open(self.file, "w") as f:
            f.write(text)

    def run_quendar(self, *args, **variables):
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUENDAR_COM")}
        env.update(XDG_CONFIG_HOME=self.home, **variables)
        return subprocess.run([QUENDAR, *args], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                              timeout=30, env=env)

    def test_ports_says_where_each_wiring_comes_from(self):
        self.write(f"# l'atelier\nCOM1 = {self.pty}\n\ncom2={self.refused}  # pour voir\nCOM3 = /dev/ttyQUENDAR\n")
        done = self.run_quendar("--ports", QUENDAR_COM3="/nonexistent/ttyQ")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        lines = done.stdout.splitlines()
        self.assertRegex(lines[0], rf"^COM1  {self.pty} +s'ouvre \(pseudo-terminal : ")
        self.assertEqual(lines[1], f"      câblé par {self.file}:2")
        self.assertRegex(lines[2], rf"^COM2  {self.refused} +ne s'ouvre pas : Connexion refusée$")
        self.assertEqual(lines[3], f"      câblé par {self.file}:4")
        self.assertRegex(lines[4], r"^COM3  /nonexistent/ttyQ +ne s'ouvre pas : ")
        self.assertEqual(lines[5], "      câblé par QUENDAR_COM3")
        self.assertRegex(lines[6], r"^COM4  /dev/ttyS3 ")
        self.assertEqual(lines[7], "      câblage par défaut")
        self.assertEqual(lines[8], "")
        self.assertTrue(lines[9] in ("Périphériques série de cette machine :",
                                     "Aucun périphérique série sur cette machine."), lines[9])

    def test_a_wrong_line_is_told_where_it_stands_and_nothing_starts(self):
        self.write(f"COM1 = {self.pty}\nCOM2 = ttyUSB0\nCOM7 = /dev/ttyS0\n")
        told = [f"{self.file}:2: ttyUSB0 : n'est ni un périphérique nommé par son chemin complet (/dev/...), "
                "ni tcp:HÔTE:PORT, ni ws://HÔTE/CHEMIN",
                f"{self.file}:3: « COM7 » : seuls COM1 à COM4 se câblent"]
        ports = self.run_quendar("--ports")
        self.assertEqual((ports.returncode, ports.stderr.splitlines()), (2, told))
        self.assertRegex(ports.stdout.splitlines()[0], rf"^COM1  {self.pty} +s'ouvre \(pseudo-terminal : ")
        text = os.path.join(self.home, "ESSAI.ZRT")
        with open(text, "wb") as f:
            f.write(b"1\r\n10\r\n1\r\nessai\r\n")
        for args in (("--send", text, "--port", "1"), ()):
            with self.subTest(args=args):
                done = self.run_quendar(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "", "the screen was not taken, nothing was sent")
                self.assertEqual(done.stderr.splitlines(), told + ["quendar : le câblage des ports est à corriger d'abord"])

    def test_a_wrong_variable_is_told_as_well(self):
        done = self.run_quendar("--send", "ESSAI.ZRT", "--port", "1", QUENDAR_COM4="ttyACM0")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr.splitlines(),
                         ["QUENDAR_COM4=ttyACM0 : n'est ni un périphérique nommé par son chemin complet (/dev/...), "
                          "ni tcp:HÔTE:PORT, ni ws://HÔTE/CHEMIN", "quendar : le câblage des ports est à corriger d'abord"])


if __name__ == "__main__":
    run_tests()
