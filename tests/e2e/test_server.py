# SPDX-License-Identifier: MIT
"""The stand-in videotex server on its own: go-ahead, lines read back,
raw bytes kept, clear errors, orderly stop."""
import os
import re
import signal
import socket
import subprocess
import unittest

from quendar_tmux import main_args, run_tests, scratch_dir

_, BIN_DIR = main_args()
SERVER = os.path.join(BIN_DIR, "quendar-server")


def start_server(*args):
    """The server on a free loopback port; returns (process, port)."""
    proc = subprocess.Popen([SERVER, "--port", "0", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    first = proc.stdout.readline()
    match = re.search(r"à l'écoute sur 127\.0\.0\.1:(\d+) \(QUENDAR_COM1=tcp:127\.0\.0\.1:\1\)", first)
    if not match:
        proc.kill()
        raise AssertionError(f"unexpected first line: {first!r}")
    return proc, int(match.group(1))


class Server(unittest.TestCase):
    def test_session_shown_and_kept(self):
        raw = os.path.join(scratch_dir("quendar-server-"), "raw.bin")
        proc, port = start_server("--once", "--go-ahead-after", "0", "--raw", raw)
        sent = b"\x19\x42e\x74\x19\x42e\r\n\r\n\x10coute\r\nfin"
        with socket.create_connection(("127.0.0.1", port)) as s:
            self.assertEqual(s.recv(1), b"#")
            s.sendall(sent)
        out, _ = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 0)
        lines = out.splitlines()
        self.assertRegex(lines[0], r"^connexion de 127\.0\.0\.1:\d+$")
        self.assertEqual(lines[1:-1], ["autorisation « # » envoyée", "   1  été", "   2  ", "   3  \\x10coute",
                                     "      fin   (sans CR LF)", f"connexion terminée : {len(sent)} octets, 3 lignes"])
        self.assertRegex(lines[-1], r"^du premier au dernier octet : \d+,\d{3} s, \d+,\d octets/s$")
        with open(raw, "rb") as f:
            self.assertEqual(f.read(), sent)

    def test_hangs_up_after_its_line_when_more_come_at_once(self):
        proc, port = start_server("--once", "--go-ahead-after", "0", "--hang-up-after", "2")
        with socket.create_connection(("127.0.0.1", port)) as s:
            self.assertEqual(s.recv(1), b"#")
            s.sendall(b"un\r\ndeux\r\ntrois\r\nquatre\r\n")
            out, _ = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 0)
        self.assertIn("   2  deux\nraccroché après 2 lignes\nconnexion terminée : 10 octets, 2 lignes\n", out)
        self.assertNotIn("trois", out)

    def test_no_go_ahead_and_stop_on_sigterm(self):
        proc, port = start_server("--no-go-ahead")
        with socket.create_connection(("127.0.0.1", port)) as s:
            self.assertRegex(proc.stdout.readline(), r"^connexion de 127\.0\.0\.1:\d+$")
            # "Never" is told from the default go-ahead, 300 ms after the
            # connection, only by staying longer.
            s.settimeout(0.5)
            self.assertRaises(socket.timeout, s.recv, 1)
            proc.send_signal(signal.SIGTERM)
            out, _ = proc.communicate(timeout=10)
            # Whatever the server sent before it stopped comes before the end.
            s.settimeout(10)
            self.assertEqual(s.recv(1), b"")
        self.assertEqual(proc.returncode, 0)
        self.assertTrue(out.endswith("connexion terminée : 0 octet, 0 ligne\narrêté\n"), out)

    def test_port_in_use(self):
        proc, port = start_server()
        try:
            second = subprocess.run([SERVER, "--port", str(port)], capture_output=True, text=True, timeout=10)
            self.assertEqual(second.returncode, 1)
            self.assertEqual(second.stderr, f"quendar-server : impossible d'écouter sur 127.0.0.1:{port} : "
                                            "Adresse déjà utilisée\n")
        finally:
            proc.send_signal(signal.SIGINT)
            proc.communicate(timeout=10)

    def test_bad_options(self):
        for args, message in [(["--port", "70000"], "--port attend un port TCP de 0 à 65535, pas « 70000 »"),
                              (["--raw"], "l'option --raw demande une valeur"),
                              (["--adress", "x"], "option inconnue : --adress"),
                              (["--p", "1"], "l'abréviation --p est ambiguë : --port ou --pty ?"),
                              (["--once", "--version"], "--once ne va pas avec --version"),
                              (["--address", "localhost"], "« localhost » n'est pas une adresse IPv4")]:
            result = subprocess.run([SERVER, *args], capture_output=True, text=True, timeout=10)
            self.assertEqual(result.returncode, 2, args)
            self.assertTrue(result.stderr.startswith(f"quendar-server : {message}\nusage : quendar-server "),
                            result.stderr)

    def test_version_and_abbreviations(self):
        result = subprocess.run([SERVER, "--vers"], capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^quendar-server \d+\.\d+\.\d+( \(.+\))?\n$")
        # Abbreviated, with "=" and given twice, the last counting.
        proc, port = start_server("--on", "--go-ahead=5000", "--go-ahead-after", "0", "--hang=1")
        with socket.create_connection(("127.0.0.1", port)) as s:
            self.assertEqual(s.recv(1), b"#")
            s.sendall(b"un\r\ndeux\r\n")
            out, _ = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 0)
        self.assertIn("raccroché après 1 ligne\n", out)


if __name__ == "__main__":
    run_tests()
