# SPDX-License-Identifier: GPL-3.0-or-later
"""The title bars as the window manager shows them."""

import unittest

from deskrig import MAGNIFIER, TOOLBAR_SAVE, Desk, wait_for


class TitleBars(unittest.TestCase):
    def test_captions_are_the_windows_own(self):
        with Desk(script="repeat 200 {\nreading func=2 range=1 value=1.0 pause=200\n}\n") as desk:
            self.assertEqual(desk.title_bar(desk.main), "Kalvendo")

            def titled(prefix):
                return [w for w in desk.windows(".*") if desk.title_bar(w).startswith(prefix)]

            desk.click(desk.main, *MAGNIFIER)
            graph = wait_for(lambda: titled("Grafen"), 10, what="the graph window")[0]
            self.assertEqual(desk.title_bar(graph), "Grafen")
            desk.activate(graph)
            desk.keys("alt+F4")
            wait_for(lambda: not titled("Grafen"), 5, what="the graph window to close")

            desk.wait_for_readings(1)  # something to save
            desk.activate(desk.main)
            desk.click(desk.main, *TOOLBAR_SAVE)
            dialog = wait_for(lambda: titled("Save"), 10, what="the save dialog")[0]
            self.assertEqual(desk.title_bar(dialog), "Save")
            desk.keys("Escape")


if __name__ == "__main__":
    unittest.main()
