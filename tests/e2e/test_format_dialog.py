# SPDX-License-Identifier: MIT
"""The format definition dialog in a real terminal, with the number entry's
refusal message, Esc at a message, Alt-D and Backspace."""
import unittest

from quendar_tmux import Quendar, main_args, run_tests

BINARY, _ = main_args()

RANGE_MESSAGE = "La valeur doit être comprise entre 1 et 20 - pressez une touche"


class FormatDialog(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def entry(self):
        return self.q.text(22, 9, 2)

    def wait_entry(self, text):
        self.q.wait_until(lambda: self.entry() == text, f"the entry {text!r}")

    def test_refusal_corrections_and_esc(self):
        q = self.q
        q.keys("Left", "Left", "Enter")
        q.wait_for("Remise à zéro ? O/N")
        q.type("o")
        q.wait_text(4, 9, "Nombre de lignes: ")
        q.wait_cell(4, 9, fg=14, bg=1)
        self.wait_entry("20")

        q.type("0")
        self.wait_entry("0.")
        q.keys("Enter")
        q.wait_text(1, 10, " " * 8 + RANGE_MESSAGE)
        # Esc at the message puts the present value back into the entry.
        q.keys("Escape")
        q.wait_gone(RANGE_MESSAGE)
        self.wait_entry("20")

        q.type("7")
        self.wait_entry("7.")
        q.keys("M-d")
        self.wait_entry("..")
        q.type("19")
        self.wait_entry("19")
        # The cursor stays on the last cell of a full entry, so Backspace
        # takes the character before it.
        q.keys("BSpace")
        self.wait_entry("9.")
        q.keys("Enter")
        q.wait_for("Saisie de la longueur des lignes")
        q.wait_text(4, 10, "Ligne # 1       Longueur: 25")
        q.keys("Escape")
        q.back_on("DEFINIR")

        # The editor shows the 9 lines a page that were kept.
        q.keys("Right", "Enter")
        q.wait_for("SAISIE DU TEXTE")
        q.wait_text(4, 11, "Ligne #  9")
        # And no tenth: the tenth line is the first of page 2.
        q.keys(*["Down"] * 9)
        q.wait_until(lambda: (q.text(68, 8, 2).strip(), q.text(68, 10, 2).strip()) == ("2", "1"), "page 2, line 1")


if __name__ == "__main__":
    run_tests()
