"""The options as the shell sees them: what goes to standard output and
standard error, and the exit status."""
import re
import os
import subprocess
import unittest

from quendar_tmux import main_args

QUENDAR, _ = main_args()
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
USAGE_START = "usage : quendar\n"


def run(*args):
    return subprocess.run([QUENDAR, *args], capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=30)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(quendar VERSION (\S+)", f.read()).group(1)


class CommandLine(unittest.TestCase):
    def test_help(self):
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                done = run(option)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                for word in ("--send FICHIER", "--ports", "QUENDAR_COM1 ... QUENDAR_COM4", "QUENDAR_MOUSE=1",
                             "NO_COLOR", "QUENDAR_CHARSET", "SECOURS.ZRT", "Codes de sortie"):
                    self.assertIn(word, done.stdout)

    def test_version(self):
        for option in ("--version", "-V"):
            with self.subTest(option=option):
                done = run(option)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertRegex(done.stdout, rf"^quendar {re.escape(project_version())}( \([^()\n]+\))?\n$")

    def test_wrong_command_lines(self):
        cases = [
            (["ESSAI.ZRT"], "quendar : argument inattendu : « ESSAI.ZRT »"),
            (["--frobnicate"], "quendar : option inconnue : --frobnicate"),
            (["--send", "ESSAI.ZRT"], "quendar : --send demande aussi --port N"),
            (["--send", "ESSAI.ZRT", "--port", "1", "--speed", "2400"],
             "quendar : --speed attend 1200 ou 4800, pas « 2400 »"),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual((done.returncode, done.stdout), (2, ""))
                first, rest = done.stderr.split("\n", 1)
                self.assertEqual(first, error)
                self.assertTrue(rest.startswith(USAGE_START), rest)


if __name__ == "__main__":
    unittest.main(argv=[__file__])
