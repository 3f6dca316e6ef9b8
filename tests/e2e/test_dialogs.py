# SPDX-License-Identifier: MIT
"""Every dialog's refusal without a text, and Esc at each of their
questions, each leaving the text and the menu as the dialog should."""
import unittest

from quendar_tmux import Quendar, main_args, run_tests

BINARY, _ = main_args()


class Dialogs(unittest.TestCase):
    def setUp(self):
        self.q = Quendar(BINARY).start()
        self.addCleanup(self.q.close)
        self.q.wait_for("MENU:")

    def define(self, lines_per_page):
        q = self.q
        self.q.choose("DEFINIR")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nombre de lignes:")
        q.type(str(lines_per_page))
        q.keys(*["Enter"] * (lines_per_page + 1))
        self.q.back_on("SAISIE")

    def test_without_a_text_the_dialogs_refuse(self):
        q = self.q
        for item, title in [("SAISIE", "SAISIE DU TEXTE"), ("SAUVER", "SAUVEGARDE DU TEXTE EN MEMOIRE"),
                            ("TRANSMISSION", "TRANSMISSION DU TEXTE VERS LE SERVEUR")]:
            with self.subTest(item=item):
                self.q.choose(item)
                q.wait_for(title)
                q.wait_text(31, 11, "Aucun texte défini !")
                q.wait_for("Vous n'avez encore défini ou chargé aucun texte.", row=23)
                q.wait_cell(31, 11, fg=14, bg=4)
                q.keys("Space")
                self.q.back_on(item)

    def test_declined_resets_change_nothing(self):
        q = self.q
        self.q.choose("CHARGER")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("n")
        self.q.back_on("CHARGER")
        self.q.choose("DEFINIR")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("Escape")
        self.q.back_on("SAISIE")
        self.q.choose("SAISIE")
        q.wait_for("Aucun texte défini !")  # still no text
        q.keys("Enter")
        self.q.back_on("SAISIE")

    def test_esc_at_the_format_questions(self):
        q = self.q
        self.q.choose("DEFINIR")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nombre de lignes:")
        q.keys("Escape")
        self.q.back_on("DEFINIR")
        # A defined, empty text of 20 lines a page.
        self.q.choose("SAISIE")
        q.wait_for("Ligne # 20")
        q.keys("C-End")
        self.q.back_on("SAISIE")

    def test_esc_at_the_save_questions_writes_nothing(self):
        q = self.q
        self.define(2)
        for escapes_at in ("name", "count"):
            with self.subTest(at=escapes_at):
                self.q.choose("SAUVER")
                q.wait_for("Nom de fichier     :")
                if escapes_at == "count":
                    q.keys("Enter")
                    q.wait_for("Nombre de lignes   :")
                q.keys("Escape")
                self.q.back_on("SAUVER")
        self.assertEqual([n for n in __import__("os").listdir(q.dir) if not n.startswith(".")], [])

    def test_esc_at_the_load_name_leaves_the_store_reset(self):
        q = self.q
        self.define(3)
        self.q.choose("SAISIE")
        q.wait_for("SAISIE DU TEXTE")
        q.type("perdu")
        q.keys("C-End")
        self.q.back_on("SAISIE")
        self.q.choose("CHARGER")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nom de fichier     :")
        q.keys("Escape")
        self.q.back_on("CHARGER")
        self.q.choose("SAISIE")
        q.wait_for("Ligne # 20")  # the reset's 20 lines a page
        # The first line is empty: a letter typed there stands alone.
        q.type("x")
        q.wait_text(16, 3, "x     ")
        q.keys("C-End")

    def test_esc_at_each_transmission_question_opens_no_port(self):
        q = self.q
        self.define(2)
        questions = ["Port série à utiliser   :", "Vitesse de transmission :", "Nombre de lignes   :"]
        for asked in range(len(questions)):
            with self.subTest(escape_at=questions[asked]):
                self.q.choose("TRANSMISSION")
                for question in questions[:asked]:
                    q.wait_for(question)
                    q.keys("Enter")
                q.wait_for(questions[asked])
                q.keys("Escape")
                # A port opened would hold the dialog: its refusal waits for
                # a key, a sending for the server.
                self.q.back_on("TRANSMISSION")


if __name__ == "__main__":
    run_tests()
