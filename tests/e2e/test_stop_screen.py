# SPDX-License-Identifier: MIT
"""The screen's TRANSMISSION stopped from outside by SIGSTOP, which it
cannot see coming, and continued: it goes on at the line's pace."""
import signal

from quendar_tmux import Quendar, run_tests
from test_stop import MOST_IN_A_SECOND, SENT, BINARY, Stopping


class StoppedTransmission(Stopping):
    def test_the_screens_sending_stopped_goes_on_at_its_pace(self):
        server = self.server()
        q = Quendar(BINARY, workdir=self.dir, env={"QUENDAR_COM1": server.line}).start()
        self.addCleanup(q.close)
        q.wait_for("MENU:")
        q.choose("CHARGER")
        q.wait_for("Remise à zéro ? O/N")
        q.keys("o")
        q.wait_for("Nom de fichier     :")
        q.type("LONG")
        q.keys("Enter")
        q.wait_for("Chargement terminé.")
        q.back_on("SAISIE")
        q.transmit("4800")
        after = self.stop_for(q.pid(), signal.SIGSTOP, 3)
        self.assertLessEqual(after, MOST_IN_A_SECOND)
        server.wait_for("connexion terminée")
        q.back_on("TRANSMISSION")
        with open(self.raw, "rb") as f:
            self.assertEqual(f.read(), SENT)


if __name__ == "__main__":
    run_tests()
