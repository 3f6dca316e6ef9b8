# SPDX-License-Identifier: MIT
"""The terminal itself: too small a window, and stops from outside."""
import os
import signal
import unittest

from quendar_tmux import Quendar, main_args, run_tests

BINARY, _ = main_args()


class Terminal(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def test_too_small_a_window_says_so_and_comes_back_whole(self):
        q = self.q
        q.keys("BTab", "BTab", "BTab", "Enter")
        q.wait_text(31, 11, "Quitter QUENDAR ? O/N")
        q.back_on("QUITTER")
        before = q.rows()
        self.show_size(70, 20)
        q.resize(80, 25)
        q.wait_until(lambda: q.rows() == before, "the screen drawn again")
        # A key typed while the screen cannot be seen waits in the terminal
        # until it can: still unread once the program has twice since
        # answered a change of size.
        self.show_size(70, 20)
        q.keys("n")
        q.wait_until(lambda: q.unread_input() == 1, "the key in the terminal")
        self.show_size(70, 21)
        self.show_size(70, 22)
        self.assertEqual(q.unread_input(), 1)
        q.resize(80, 25)
        q.back_on("SAUVER")
        q.wait_gone("Quitter QUENDAR ? O/N")

    def show_size(self, width, height):
        self.q.resize(width, height)
        self.q.wait_for(f"celui-ci fait {width} × {height}.")

    def test_an_unknown_colour_depth_is_told_of_at_the_end(self):
        q = Quendar(BINARY, env={"QUENDAR_COLOURS": "32"}).start()
        self.addCleanup(q.close)
        q.wait_for("MENU:")
        q.signal(signal.SIGTERM)
        self.assertEqual(q.exit_status(), 128 + signal.SIGTERM)
        q.wait_for("quendar : QUENDAR_COLOURS=32 n'est pas une profondeur connue (16, 256 ou 24bit)")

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
                q.wait_text(16, 3, "Déjà là")
                q.signal(signum)
                self.assertEqual(q.exit_status(), 128 + signum)
                self.assertTrue(q.terminal_restored())
                q.wait_for("le texte non sauvegardé a été écrit dans SECOURS.ZRT.")
                with open(os.path.join(q.dir, "SECOURS.ZRT"), "rb") as f:
                    self.assertEqual(f.read(), b"3\r\n25\r\n25\r\n25\r\n3\r\nD\x82j\x85 l\x85\r\n\r\n\r\n")

if __name__ == "__main__":
    run_tests()
