# SPDX-License-Identifier: MIT
"""The terminal's mouse as the PC's mouse driver, only when asked for."""
import unittest

from quendar_tmux import Quendar, main_args, run_tests

BINARY, _ = main_args()


def motion(column, row):
    """An SGR any-motion report with no button down."""
    return f"\x1b[<35;{column};{row}M"


class Mouse(unittest.TestCase):
    def start(self, env):
        q = Quendar(BINARY, env=env).start()
        self.addCleanup(q.close)
        q.wait_for("MENU:")
        return q

    def test_moving_the_mouse_moves_the_highlight(self):
        q = self.start({"QUENDAR_MOUSE": "1"})
        q.type(motion(40, 13))  # where the pointer is: no movement yet
        q.type(motion(45, 13))
        q.back_on("TRANSMISSION")
        # Within the threshold of the re-centred pointer: no move, or the
        # move to the left that follows would not end on CHARGER.
        q.feed(motion(46, 13))
        q.type(motion(40, 13))
        q.back_on("CHARGER")
        # Down: nothing on a horizontal bar, so Enter opens CHARGER's dialog.
        q.feed(motion(40, 20))
        q.keys("Enter")
        q.wait_for("CHARGEMENT D'UN TEXTE EN MEMOIRE")

    def test_without_the_setting_there_is_no_mouse(self):
        q = self.start({})
        q.type(motion(40, 13))
        q.type(motion(45, 13))
        # Still on CHARGER: Enter opens its dialog.
        q.keys("Enter")
        q.wait_for("CHARGEMENT D'UN TEXTE EN MEMOIRE")


if __name__ == "__main__":
    run_tests()
