# SPDX-License-Identifier: MIT
"""The manual pages read without a warning, the install puts the programs
and the pages in their places, and the Debian package holds them with its
dependencies."""
import os
import gzip
import re
import shutil
import subprocess
import tempfile
import unittest

from quendar_tmux import main_args, run_tests

_, BIN_DIR = main_args()
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGES = ("quendar.1", "quendar-server.1")
INSTALLED = ["bin/quendar", "bin/quendar-server"] + [f"share/man/man1/{page}.gz" for page in PAGES]


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


class Install(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="quendar-install-")
        self.addCleanup(shutil.rmtree, self.scratch)

    def test_manual_pages_read_without_warnings(self):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        for page in PAGES:
            with self.subTest(page=page):
                done = run("man", "--warnings", "-l", os.path.join(SOURCE, "man", page), env=env)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                for section in ("NOM", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CODE DE SORTIE", "EXEMPLES"):
                    self.assertIn(f"\n{section}\n", done.stdout)

    def test_manual_pages_name_every_option_of_the_help(self):
        for program, page in zip(("quendar", "quendar-server"), PAGES):
            with self.subTest(program=program):
                helped = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", run(os.path.join(BIN_DIR, program), "--help").stdout))
                with open(os.path.join(SOURCE, "man", page)) as f:
                    manual = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", f.read().replace("\\-", "-")))
                self.assertTrue(helped, program)
                self.assertEqual(helped - manual, set())

    def test_install_into_a_prefix(self):
        done = run("cmake", "--install", BIN_DIR, "--prefix", self.scratch)
        self.assertEqual(done.returncode, 0, done.stderr)
        for path in INSTALLED:
            self.assertTrue(os.path.isfile(os.path.join(self.scratch, path)), path)
        for program in ("quendar", "quendar-server"):
            self.assertTrue(os.access(os.path.join(self.scratch, "bin", program), os.X_OK), program)
        for page in PAGES:
            with open(os.path.join(SOURCE, "man", page), "rb") as source, \
                    gzip.open(os.path.join(self.scratch, "share/man/man1", page + ".gz"), "rb") as installed:
                self.assertEqual(installed.read(), source.read())
        version = run(os.path.join(self.scratch, "bin/quendar"), "--version")
        self.assertEqual(version.returncode, 0)
        self.assertTrue(version.stdout.startswith("quendar "), version.stdout)

    def test_debian_package(self):
        done = run("cpack", "-G", "DEB", "-B", self.scratch, cwd=BIN_DIR)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        [package] = [name for name in os.listdir(self.scratch) if name.endswith(".deb")]
        package = os.path.join(self.scratch, package)
        contents = run("dpkg-deb", "--contents", package).stdout
        for path in INSTALLED:
            self.assertIn(f"./usr/{path}\n", contents)
        depends = run("dpkg-deb", "--field", package, "Depends").stdout
        self.assertIn("libc6", depends)
        self.assertIn("libstdc++6", depends)


if __name__ == "__main__":
    run_tests()
