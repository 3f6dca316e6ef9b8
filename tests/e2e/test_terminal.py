"""The terminal itself: too small a window, and stops from outside."""
import os
import signal
import sys
import unittest

from quendar_tmux import Quendar, main_args

BINARY, _ = main_args()


class Terminal(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def test_too_small_a_window_says_so_and_comes_back_whole(self):
        q = self.q
        q.keys("BTab", "BTab", "BTab", "Enter")
        q.wait_for("Quitter QUENDAR ? O/N")
        before = q.rows()
        q.resize(70, 20)
        q.wait_for("80 × 25")
        q.resize(80, 25)
        q.wait_until(lambda: q.rows() == before, "the screen drawn again")
        # A key typed while the screen cannot be seen waits until it can.
        q.resize(70, 20)
        q.wait_for("80 × 25")
        q.keys("n")
        q.settle(0.5)
        self.assertTrue(any("80 × 25" in r for r in q.rows()))
        q.resize(80, 25)
        q.wait_for("MENU:")
        q.back_on("SAUVER")

    def test_stops_from_outside_restore_the_terminal(self):
        for signum in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signum):
                q = Quendar(BINARY).start()
                self.addCleanup(q.close)
                q.wait_for("MENU:")
                q.signal(signum)
                self.assertEqual(q.exit_status(), 128 + signum)
                self.assertTrue(q.terminal_restored())

    def test_a_changed_text_is_rescued_when_stopped_mid_dialog(self):
        # SIGUSR1 stands for every signal whose default would end the program.
        for signum in (signal.SIGHUP, signal.SIGUSR1):
            with self.subTest(signal=signum):
                q = Quendar(BINARY).start()
                self.addCleanup(q.close)
                q.wait_for("MENU:")
                q.keys("Left", "Left", "Enter")
                q.wait_for("Remise à zéro ? O/N")
                q.keys("o")
                q.wait_for("Nombre de lignes:")
                q.keys("3", "Enter", "Enter", "Enter", "Enter")
                q.wait_for("MENU:")
                q.keys("Enter")
                q.wait_for("SAISIE DU TEXTE")
                q.type("Déjà là")
                q.wait_until(lambda: "Déjà là" in "".join(q.rows()), "the text typed")
                q.signal(signum)
                self.assertEqual(q.exit_status(), 128 + signum)
                self.assertTrue(q.terminal_restored())
                q.wait_for("le texte non sauvegardé a été écrit dans SECOURS.ZRT.")
                with open(os.path.join(q.dir, "SECOURS.ZRT"), "rb") as f:
                    self.assertEqual(f.read(), b"3\r\n25\r\n25\r\n25\r\n3\r\nD\x82j\x85 l\x85\r\n\r\n\r\n")

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
