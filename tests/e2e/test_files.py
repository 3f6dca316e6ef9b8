# SPDX-License-Identifier: MIT
"""A text kept between runs: loaded from a file made elsewhere, a line
typed, saved, the program quit and started again in the same directory,
loaded back and shown in the page editor."""
import os
import shutil
import unittest

from quendar_tmux import Quendar, main_args, run_tests, scratch_dir

BINARY, _ = main_args()

# Made elsewhere: small letters in the name, code page 437 bytes, lone CR
# and CR LF line ends.
ELSEWHERE = b"2\r30\r\n25\r\n3\r\nLe d\x82part\r\n\r\n\x85 bient\x93t\r\n"
# With a second line typed, as QUENDAR writes it: whole pages, CR LF.
SAVED = b"2\r\n30\r\n25\r\n4\r\nLe d\x82part\r\najout\x82\r\n\x85 bient\x93t\r\n\r\n"


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_dir("quendar-e2e-files-")
        with open(os.path.join(self.dir, "depart.zrt"), "wb") as f:
            f.write(ELSEWHERE)

    def run_quendar(self, wrapper=()):
        q = Quendar(BINARY, workdir=self.dir, wrapper=wrapper).start()
        self.addCleanup(q.close)
        q.wait_for("MENU:")
        return q

    def load(self, q, name, lines):
        q.keys("Enter")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Entrez le nom du fichier où le texte a été sauvegardé.")
        q.type(name)
        q.keys("Enter")
        q.wait_for("Chargement terminé.")
        q.wait_text(22, 13, "Nombre de lignes/page  :2")
        q.wait_text(22, 15, f"Nombre de lignes       :{lines}")
        q.back_on("SAISIE")

    def edit(self, q):
        q.keys("Enter")
        q.wait_for("SAISIE DU TEXTE")

    def leave_editor(self, q):
        q.keys("C-End")
        q.back_on("SAISIE")

    def save(self, q, name, proposed):
        q.keys("Right", "Right", "Right", "Enter")  # from SAISIE
        q.wait_for("Entrez un nom pour la sauvegarde du texte en mémoire.")
        q.type(name)
        q.keys("Enter")
        q.wait_for("Entrez le nombre de lignes à enregistrer dans le fichier.")
        q.wait_text(50, 13, f"{proposed}".ljust(3, "."))
        q.keys("Enter")
        q.wait_for("Sauvegarde terminée.")
        q.back_on("SAUVER")

    def quit(self, q):
        q.keys("Right", "Enter")
        q.wait_for("Quitter QUENDAR ? O/N")
        q.keys("o")
        self.assertEqual(q.exit_status(), 0)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_a_saved_text_is_there_after_a_new_start(self):
        q = self.run_quendar()
        self.load(q, "depart", 3)
        self.edit(q)
        q.keys("Down")
        q.type("ajouté")
        self.leave_editor(q)
        self.save(q, "copie", 3)
        self.quit(q)
        self.assertEqual(self.read("COPIE.ZRT"), SAVED)

        q = self.run_quendar()
        self.load(q, "copie", 4)
        self.edit(q)
        q.wait_text(16, 3, "Le départ")
        q.wait_text(16, 4, "ajouté")
        self.leave_editor(q)
        self.save(q, "retour", 4)
        self.quit(q)
        self.assertEqual(self.read("RETOUR.ZRT"), SAVED)
        harness = {".status", ".stty.before", ".stty.after"}
        self.assertEqual(sorted(set(os.listdir(self.dir)) - harness), ["COPIE.ZRT", "RETOUR.ZRT", "depart.zrt"])

    def test_a_save_flushes_the_file_then_the_directory_and_clears_what_a_killed_save_left(self):
        self.assertTrue(shutil.which("strace"), "strace is not installed (scripts/ensure-packages test)")
        # A save killed by kill -9 in a process that is gone (beyond any
        # process number Linux gives).
        left = ".COPIE.ZRT.quendar-99999999-1"
        with open(os.path.join(self.dir, left), "wb") as f:
            f.write(b"half")
        trace = os.path.join(scratch_dir("quendar-e2e-strace-"), "trace")
        q = self.run_quendar(wrapper=("strace", "-f", "-e", "trace=openat,fsync,rename", "-o", trace))
        self.load(q, "depart", 3)
        self.save(q, "copie", 3)
        self.quit(q)
        self.assertEqual(self.read("COPIE.ZRT"), b"2\r\n30\r\n25\r\n4\r\nLe d\x82part\r\n\r\n\x85 bient\x93t\r\n\r\n")
        self.assertNotIn(left, os.listdir(self.dir))
        with open(trace) as f:
            # "PID call = result", the result aligned by spaces
            calls = [" ".join(line.split()[1:]) for line in f.read().splitlines()]
        written = next(i for i, c in enumerate(calls) if ".COPIE.ZRT.quendar-" in c and "O_CREAT" in c)
        fd = calls[written].rsplit("= ", 1)[1]
        flushed = calls.index(f"fsync({fd}) = 0", written)
        renamed = next(i for i, c in enumerate(calls) if c.startswith("rename(") and '"./COPIE.ZRT"' in c)
        directory = next(i for i, c in enumerate(calls) if i > renamed and "O_DIRECTORY" in c and "= -1" not in c)
        dfd = calls[directory].rsplit("= ", 1)[1]
        self.assertLess(flushed, renamed)
        self.assertIn(f"fsync({dfd}) = 0", calls[directory:])


if __name__ == "__main__":
    run_tests()
