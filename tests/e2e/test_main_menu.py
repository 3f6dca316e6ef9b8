"""The main menu in a real terminal: first screen, moves, quit and the
terminal left as it was found."""
import sys
import unittest

from quendar_tmux import Quendar, main_args

BINARY, _ = main_args()


class MainMenu(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def test_first_screen(self):
        q = self.q
        self.assertIn("QUENDAR : Rédaction de textes pour Tavrin en différé", q.row(2))
        self.assertEqual(q.text(33, 3, 14), "MENU PRINCIPAL")
        self.assertIn(q.shown("Utilisez les flèches pour choisir et ◄┘ pour valider."), q.row(23))
        self.assertEqual(q.text(12, 16, 5), "MENU:")
        self.assertEqual(self.q.highlighted(), "CHARGER")
        menu = q.cell(12, 16)
        self.assertEqual((menu.fg, menu.bg), (14, 5))
        self.assertEqual(q.cell(10, 15).char, q.shown("╔"))
        self.assertEqual(q.cell(80, 25).char, " ")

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
        q.wait_for("Quitter QUENDAR ? O/N")
        self.assertEqual(q.text(31, 11, 21), "Quitter QUENDAR ? O/N")
        box = q.cell(31, 11)
        self.assertEqual((box.fg, box.bg), (14, 4))
        self.assertEqual(q.cell(30, 10).char, q.shown("┌"))
        q.keys("n")
        q.back_on("SAUVER")
        q.keys("Right", "Enter")
        q.wait_for("Quitter QUENDAR ? O/N")
        q.keys("o")
        self.assertEqual(q.exit_status(), 0)
        self.assertTrue(q.terminal_restored())
        q.wait_for("Au revoir !  A bientôt !")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
