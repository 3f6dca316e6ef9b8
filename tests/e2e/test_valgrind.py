# SPDX-License-Identifier: MIT
"""A short session under valgrind: no invalid access, no leak."""
import os
import shutil
import unittest

from quendar_tmux import Quendar, main_args, run_tests

BINARY, _ = main_args()


class Valgrind(unittest.TestCase):
    def test_a_short_session_is_clean(self):
        self.assertTrue(shutil.which("valgrind"), "valgrind is not installed (scripts/ensure-packages test)")
        wrapper = ["valgrind", "-q", "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
                   "--log-file=valgrind.log"]
        q = Quendar(BINARY, wrapper=wrapper).start()
        self.addCleanup(q.close)
        q.wait_for("MENU:", timeout=60)
        q.keys("Left", "Left", "Enter")
        q.wait_for("Remise à zéro ? O/N", timeout=30)
        q.keys("o")
        q.wait_for("Nombre de lignes:", timeout=30)
        q.keys("2", "Enter", "Enter", "Enter")
        q.wait_for("MENU:", timeout=30)
        q.keys("Enter")
        q.wait_for("SAISIE DU TEXTE", timeout=30)
        q.type("été")
        q.keys("Enter", "C-End")
        q.wait_for("MENU:", timeout=30)
        q.keys("Right", "Right", "Right", "Enter")
        q.wait_for("Nom de fichier", timeout=30)
        q.type("vg")
        q.keys("Enter", "Enter")
        q.wait_for("MENU:", timeout=30)
        q.keys("Right", "Enter")
        q.wait_for("Quitter QUENDAR ? O/N", timeout=30)
        q.keys("o")
        status = q.exit_status(timeout=60)
        with open(os.path.join(q.dir, "valgrind.log")) as f:
            log = f.read()
        self.assertEqual(status, 0, log)
        self.assertEqual(log, "")
        self.assertTrue(os.path.exists(os.path.join(q.dir, "VG.ZRT")))


if __name__ == "__main__":
    run_tests()
