"""The page editor in a real terminal: a format of 7 lines a page, accented
text typed and pasted, and a walk through the keys to line 600 and back."""
import sys
import unittest

from quendar_tmux import Quendar, main_args

BINARY, _ = main_args()


class PageEditor(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def define_seven_lines(self):
        q = self.q
        q.keys("Left", "Left", "Enter")
        q.wait_for("Remise à zéro ? O/N")
        q.type("o")
        q.wait_for("Nombre de lignes:")
        q.type("7")
        q.keys("Enter")
        q.wait_for("Longueur:")
        q.type("30")
        q.keys("Enter")
        for _ in range(6):
            q.keys("Enter")
        q.back_on("SAISIE")

    def counters(self):
        q = self.q
        return (q.text(68, 8, 2).strip(), q.text(68, 10, 2).strip(), q.text(68, 12, 4).strip(),
                q.text(68, 13, 4).strip())

    def wait_counters(self, page, position, line):
        expected = (str(page), str(position), str(line), str(600 - line))
        self.q.wait_until(lambda: self.counters() == expected, f"counters {expected}")

    def test_type_and_walk_to_line_600(self):
        q = self.q
        self.define_seven_lines()
        q.keys("Enter")
        q.wait_for("SAISIE DU TEXTE")
        self.wait_counters(1, 1, 1)
        self.assertEqual(q.text(57, 19, 16), q.shown("↑↓→← ,Home, Fin,"))
        ctrl_fin = q.cell(68, 22)
        self.assertEqual((ctrl_fin.fg, ctrl_fin.bg, ctrl_fin.blink), (14, 6, True))
        self.assertEqual(q.text(68, 15, 7), "SANSNOM")

        q.type("Café crème à côté")
        q.wait_until(lambda: q.text(16, 3, 18) == "Café crème à côté ", "the typed line")
        q.keys("Enter")
        self.wait_counters(1, 2, 2)
        # A pasted run types its characters one by one, each line end an Enter.
        q.tmux("set-buffer", "-b", "e2e", "deux lignes\ncollées\n")
        q.tmux("paste-buffer", "-b", "e2e", "-t", "q")
        self.wait_counters(1, 4, 4)
        self.assertEqual(q.text(16, 4, 12), "deux lignes ")
        self.assertEqual(q.text(16, 5, 8), "collées ")

        q.keys("End")
        self.wait_counters(85, 7, 595)
        q.keys("Enter")
        self.wait_counters(86, 1, 596)
        self.assertEqual(q.text(4, 9, 10), "Ligne #602")
        for _ in range(4):
            q.keys("Down")
        self.wait_counters(86, 5, 600)
        band = q.cell(16, 9)
        self.assertEqual((band.char, band.bg), (" ", 0))
        q.keys("Home")
        self.wait_counters(1, 1, 1)
        self.assertEqual(q.text(16, 4, 12), "deux lignes ")
        q.keys("NPage")
        self.wait_counters(2, 1, 8)
        q.keys("Up")
        self.wait_counters(1, 7, 7)
        self.assertEqual(q.text(16, 3, 18), "Café crème à côté ")
        q.keys("C-End")
        q.back_on("SAISIE")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
