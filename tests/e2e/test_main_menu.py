# SPDX-License-Identifier: MIT
"""The main menu in a real terminal: first screen, moves, quit and the
terminal left as it was found."""
import unittest

from quendar_tmux import Quendar, main_args, run_tests

BINARY, _ = main_args()


class MainMenu(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def test_first_screen(self):
        q = self.q
        q.wait_for("QUENDAR : Rédaction de textes pour Tavrin en différé", row=2)
        q.wait_text(33, 3, "MENU PRINCIPAL")
        q.wait_for(q.shown("Utilisez les flèches pour choisir et ◄┘ pour valider."), row=23)
        q.wait_text(12, 16, "MENU:")
        q.back_on("CHARGER")
        q.wait_cell(12, 16, fg=14, bg=5)
        q.wait_cell(10, 15, char=q.shown("╔"))
        # The last cell stays blank (a character there would scroll the
        # screen): seen once a key has brought a frame after the first.
        q.keys("Right")
        q.back_on("TRANSMISSION")
        self.assertEqual(q.cell(80, 25).char, " ")
        self.assertEqual(q.cell(10, 15).char, q.shown("╔"))

    def test_moves(self):
        q = self.q
        for key, expected in [("Right", "TRANSMISSION"), ("Space", "SAUVER"), ("Tab", "QUITTER"),
                              ("Tab", "DEFINIR"), ("BTab", "QUITTER"), ("Left", "SAUVER"),
                              ("Up", "TRANSMISSION"), ("Down", "SAUVER")]:
            q.keys(key)
            q.back_on(expected)

    def test_quit_refused_then_accepted(self):
        q = self.q
        q.keys("BTab", "BTab", "BTab", "Enter")
        q.wait_text(31, 11, "Quitter QUENDAR ? O/N")
        q.wait_cell(31, 11, fg=14, bg=4)
        q.wait_cell(30, 10, char=q.shown("┌"))
        q.keys("n")
        q.back_on("SAUVER")
        q.wait_gone("Quitter QUENDAR ? O/N")
        q.keys("Right", "Enter")
        q.wait_for("Quitter QUENDAR ? O/N")
        q.keys("o")
        self.assertEqual(q.exit_status(), 0)
        self.assertTrue(q.terminal_restored())
        q.wait_for("Au revoir !  A bientôt !")


if __name__ == "__main__":
    run_tests()
