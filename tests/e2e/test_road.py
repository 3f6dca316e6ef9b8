# SPDX-License-Identifier: MIT
"""The road of one text across two runs, and what can go wrong on it: a
format defined, a text typed with accents on two pages, saved, the program
quit and started again, the text loaded and sent to the stand-in server;
a server that hangs up in the middle, a stop from outside during a
transmission, a file whose lines hold terminal escape sequences."""
import os
import signal
import socket
import threading
import unittest

from quendar_tmux import Quendar, main_args, run_tests, scratch_dir
from stand_in_server import StandInServer

BINARY, _ = main_args()

# What the server must receive for each accented letter.
VIDEOTEX = {"â": b"\x19Ca", "ê": b"\x19Ce", "î": b"\x19Ci", "ô": b"\x19Co", "û": b"\x19Cu",
            "ä": b"\x19Ha", "ë": b"\x19He", "ï": b"\x19Hi", "ö": b"\x19Ho", "ü": b"\x19Hu",
            "é": b"\x19Be", "à": b"\x19Aa", "è": b"\x19Ae", "ù": b"\x19Au", "ç": b"\x19Kc"}


def videotex(line):
    return b"".join(VIDEOTEX[c] if c in VIDEOTEX else c.encode("ascii") for c in line) + b"\r\n"


def cp437(line):
    return line.encode("cp437")


class Road(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_dir("quendar-e2e-road-")

    def start(self, env=None):
        q = Quendar(BINARY, workdir=self.dir, env=env).start()
        self.addCleanup(q.close)
        q.wait_for("MENU:")
        return q

    def load(self, q, name):
        q.choose("CHARGER")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nom de fichier     :")
        q.type(name)
        q.keys("Enter")
        q.wait_for("Chargement terminé.")
        q.back_on("SAISIE")

    def write_file(self, name, lines_per_page, lines):
        head = [str(lines_per_page)] + ["25"] * lines_per_page + [str(len(lines))]
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(b"".join(cp437(x) + b"\r\n" for x in head) + b"".join(x + b"\r\n" for x in lines))

    def test_one_text_from_the_format_to_the_server(self):
        page1 = ["Première ligne, élève", "ça va où", "là-bas"]
        page2 = ["Deuxième page à côté"]
        q = self.start()
        q.choose("DEFINIR")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nombre de lignes:")
        q.keys("3", "Enter")
        for length in ("30", "20", "10"):
            q.wait_for("Longueur:")
            q.type(length)
            q.keys("Enter")
        q.back_on("SAISIE")
        q.keys("Enter")
        q.wait_for("SAISIE DU TEXTE")
        for line in page1 + page2:
            q.type(line)
            q.keys("Enter")
        q.keys("C-End")
        q.back_on("SAISIE")
        q.choose("SAUVER")
        q.wait_for("Nom de fichier     :")
        q.type("route")
        q.keys("Enter")
        q.wait_for("Nombre de lignes   :")
        q.keys("Enter")  # the lines used, 5, rounded up to 6
        q.wait_for("Lignes sauvées     :6")
        q.wait_for("Sauvegarde terminée.")
        q.choose("QUITTER")
        q.wait_for("Quitter QUENDAR ? O/N")
        q.keys("o")
        self.assertEqual(q.exit_status(), 0)
        with open(os.path.join(self.dir, "ROUTE.ZRT"), "rb") as f:
            saved = f.read()
        expected = [b"3", b"30", b"20", b"10", b"6"] + [cp437(x) for x in page1 + page2] + [b"", b""]
        self.assertEqual(saved, b"".join(x + b"\r\n" for x in expected))

        raw = os.path.join(self.dir, "received.bin")
        server = StandInServer("--raw", raw)
        self.addCleanup(server.close)
        q = self.start({"QUENDAR_COM1": server.line})
        self.load(q, "route")
        q.keys("Enter")
        q.wait_for("SAISIE DU TEXTE")
        for row, line in enumerate(page1, start=3):
            q.wait_text(16, row, line)
        q.keys("NPage")
        q.wait_text(16, 3, page2[0])
        q.keys("C-End")
        q.back_on("SAISIE")
        q.transmit("4800")
        server.wait_for("connexion terminée")
        q.back_on("TRANSMISSION")
        with open(raw, "rb") as f:
            self.assertEqual(f.read(), b"".join(videotex(x) for x in page1 + page2 + ["", ""]))

    def test_a_server_that_hangs_up_in_the_middle(self):
        self.write_file("LONG.ZRT", 1, [b"ligne %03d de vingt-deux" % n for n in range(1, 41)])
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        self.addCleanup(listener.close)
        received = []

        def serve():
            conn, _ = listener.accept()
            conn.sendall(b"#")
            data = b""
            while len(data) < 100:
                chunk = conn.recv(100)
                if not chunk:
                    break
                data += chunk
            received.append(data)
            conn.close()

        threading.Thread(target=serve, daemon=True).start()
        q = self.start({"QUENDAR_COM1": f"tcp:127.0.0.1:{listener.getsockname()[1]}"})
        self.load(q, "long")
        q.transmit("4800", "40")
        q.wait_until(lambda: received, "the server to hang up")
        # The dropped line stops the sending, and says so.
        q.wait_for("Transmission interrompue", timeout=30)
        self.assertIn("La liaison avec le serveur a été coupée.", q.row(23))
        q.keys("Enter")
        q.back_on("TRANSMISSION")
        self.assertTrue(received[0].startswith(b"ligne 001 de vingt-deux\r\n"))

    def test_a_stop_from_outside_during_a_transmission_lets_the_line_go(self):
        self.write_file("LONG.ZRT", 1, [b"ligne %03d" % n for n in range(1, 101)])
        for signum in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signum):
                server = StandInServer()
                self.addCleanup(server.close)
                q = self.start({"QUENDAR_COM1": server.line})
                self.load(q, "long")
                q.transmit("4800", "100")
                q.wait_for("Envoi ligne")
                q.signal(signum)
                self.assertEqual(q.exit_status(), 128 + signum)
                self.assertTrue(q.terminal_restored())
                server.wait_for("connexion terminée")

    def test_escape_sequences_in_a_file_are_drawn_not_obeyed(self):
        self.write_file("PIEGE.ZRT", 2, [b"\x1b[2J\x1b]2;pirate\x07", b"\x1b[31mrouge\x1b[0m"])
        q = self.start()
        title = q.tmux("display-message", "-p", "-t", "q", "#{pane_title}")
        self.load(q, "piege")
        q.keys("Enter")
        q.wait_for("SAISIE DU TEXTE")
        q.wait_text(16, 3, q.shown("←[2J←]2;pirate•"))
        q.wait_text(16, 4, q.shown("←[31mrouge"))
        q.wait_cell(21, 4, fg=15)  # the text keeps its own colours
        q.wait_for("Page    :", row=8)
        self.assertEqual(q.tmux("display-message", "-p", "-t", "q", "#{pane_title}"), title)


if __name__ == "__main__":
    run_tests()
