"""Every dialog's refusal without a text, and Esc at each of their
questions, each leaving the text and the menu as the dialog should."""
import sys
import unittest

from quendar_tmux import Quendar, main_args

BINARY, _ = main_args()

# Key presses from CHARGER, where the menu starts, to each item.
TO_ITEM = {"DEFINIR": ["Left", "Left"], "SAISIE": ["Left"], "CHARGER": [], "TRANSMISSION": ["Right"],
           "SAUVER": ["Right", "Right"]}


class Dialogs(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def highlighted(self):
        return "".join(c.char for c in self.q.cells()[15] if c.fg == 15 and c.bg == 0).strip()

    def back_on(self, item):
        self.q.wait_for("MENU:")
        self.q.wait_until(lambda: self.highlighted() == item, f"{item} highlighted")

    def open(self, item):
        """Moves from the item highlighted now to item and runs it."""
        order = ["DEFINIR", "SAISIE", "CHARGER", "TRANSMISSION", "SAUVER", "QUITTER"]
        steps = order.index(item) - order.index(self.highlighted())
        self.q.keys(*(["Right"] * steps if steps > 0 else ["Left"] * -steps), "Enter")

    def define(self, lines_per_page):
        q = self.q
        self.open("DEFINIR")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nombre de lignes:")
        q.type(str(lines_per_page))
        q.keys(*["Enter"] * (lines_per_page + 1))
        self.back_on("SAISIE")

    def test_without_a_text_the_dialogs_refuse(self):
        q = self.q
        for item, title in [("SAISIE", "SAISIE DU TEXTE"), ("SAUVER", "SAUVEGARDE DU TEXTE EN MEMOIRE"),
                            ("TRANSMISSION", "TRANSMISSION DU TEXTE VERS LE SERVEUR")]:
            with self.subTest(item=item):
                self.open(item)
                q.wait_for(title)
                q.wait_for("Aucun texte défini !")
                self.assertEqual(q.text(31, 11, 20), "Aucun texte défini !")
                self.assertIn("Vous n'avez encore défini ou chargé aucun texte.", q.row(23))
                box = q.cell(31, 11)
                self.assertEqual((box.fg, box.bg), (14, 4))
                q.keys("Space")
                self.back_on(item)

    def test_declined_resets_change_nothing(self):
        q = self.q
        self.open("CHARGER")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("n")
        self.back_on("CHARGER")
        self.open("DEFINIR")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("Escape")
        self.back_on("SAISIE")
        self.open("SAISIE")
        q.wait_for("Aucun texte défini !")  # still no text
        q.keys("Enter")
        self.back_on("SAISIE")

    def test_esc_at_the_format_questions(self):
        q = self.q
        self.open("DEFINIR")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nombre de lignes:")
        q.keys("Escape")
        self.back_on("DEFINIR")
        # A defined, empty text of 20 lines a page.
        self.open("SAISIE")
        q.wait_for("Ligne # 20")
        q.keys("C-End")
        self.back_on("SAISIE")

    def test_esc_at_the_save_questions_writes_nothing(self):
        q = self.q
        self.define(2)
        for escapes_at in ("name", "count"):
            with self.subTest(at=escapes_at):
                self.open("SAUVER")
                q.wait_for("Nom de fichier     :")
                if escapes_at == "count":
                    q.keys("Enter")
                    q.wait_for("Nombre de lignes   :")
                q.keys("Escape")
                self.back_on("SAUVER")
        self.assertEqual([n for n in __import__("os").listdir(q.dir) if not n.startswith(".")], [])

    def test_esc_at_the_load_name_leaves_the_store_reset(self):
        q = self.q
        self.define(3)
        self.open("SAISIE")
        q.wait_for("SAISIE DU TEXTE")
        q.type("perdu")
        q.keys("C-End")
        self.back_on("SAISIE")
        self.open("CHARGER")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nom de fichier     :")
        q.keys("Escape")
        self.back_on("CHARGER")
        self.open("SAISIE")
        q.wait_for("Ligne # 20")  # the reset's 20 lines a page
        self.assertEqual(q.text(16, 3, 5), "     ")
        q.keys("C-End")

    def test_esc_at_each_transmission_question_opens_no_port(self):
        q = self.q
        self.define(2)
        questions = ["Port série à utiliser   :", "Vitesse de transmission :", "Nombre de lignes   :"]
        for asked in range(len(questions)):
            with self.subTest(escape_at=questions[asked]):
                self.open("TRANSMISSION")
                for question in questions[:asked]:
                    q.wait_for(question)
                    q.keys("Enter")
                q.wait_for(questions[asked])
                q.keys("Escape")
                self.back_on("TRANSMISSION")
                self.assertNotIn("Ouverture COM impossible", "".join(q.rows()))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
