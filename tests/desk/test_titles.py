# SPDX-License-Identifier: GPL-3.0-or-later
"""The title bars as the window manager shows them."""

import time
import unittest

from deskrig import Desk, wait_for

MAGNIFIER = (473, 397)  # the readout's magnifier, client coordinates
TOOLBAR_SAVE = (549, 84)  # the table's save button


class TitleBars(unittest.TestCase):
    def test_captions_are_the_windows_own(self):
        with Desk(script="repeat 200 {\nreading func=2 range=1 value=1.0 pause=200\n}\n") as desk:
            self.assertEqual(desk.title_bar(desk.main), "Kalvendo")

            desk.click(desk.main, *MAGNIFIER)
            graph = wait_for(lambda: [w for w in desk.windows(".*") if
                                      desk.title_bar(w).startswith("Grafen")], 10,
                             what="the graph window")[0]
            self.assertEqual(desk.title_bar(graph), "Grafen")
            desk.activate(graph)
            desk.keys("alt+F4")
            time.sleep(0.5)

            time.sleep(1.0)  # a reading or more, so that there is something to save
            desk.activate(desk.main)
            desk.click(desk.main, *TOOLBAR_SAVE)
            dialog = wait_for(lambda: [w for w in desk.windows(".*") if
                                       desk.title_bar(w).startswith("Save")], 10,
                              what="the save dialog")[0]
            self.assertEqual(desk.title_bar(dialog), "Save")
            desk.keys("Escape")


if __name__ == "__main__":
    unittest.main()
