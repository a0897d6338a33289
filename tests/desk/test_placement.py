# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the windows appear when they are larger than the screen: with a scale factor of 2
on a 1280 x 1024 screen the main window needs 1876 x 1280 pixels. Its title bar and the
connection strip must be on the screen, where the user can reach them."""

import unittest

from deskrig import MAGNIFIER, Desk, wait_for


def frame_top_left(desk, window):
    """The top-left corner of the window with its frame, as the window manager has placed it."""
    x, y, _, _ = desk.geometry(window)
    out = desk._run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
    _, _, extents = out.partition(" = ")
    left, _, top, _ = (int(v) for v in extents.split(",")) if extents else (0, 0, 0, 0)
    return x - left, y - top, top


class LargerThanTheScreen(unittest.TestCase):
    def test_title_bars_and_the_strip_stay_on_the_screen(self):
        script = "repeat 400 {\nreading func=2 range=1 value=12.345 pause=150\n}\n"
        with Desk(script=script, extra_env={"QT_SCALE_FACTOR": "2"}) as desk:
            x, y, title = wait_for(lambda: frame_top_left(desk, desk.main), what="the frame")
            self.assertGreaterEqual(x, 0)
            self.assertGreaterEqual(y, 0)
            self.assertGreater(title, 0, "no title bar")
            desk.capture("placement-main")

            desk.click(desk.main, MAGNIFIER[0] * 2, MAGNIFIER[1] * 2)
            graph = desk.find_window("Grafen")
            gx, gy, _ = wait_for(lambda: frame_top_left(desk, graph), what="the graph's frame")
            self.assertGreaterEqual(gx, 0)
            self.assertGreaterEqual(gy, 0)
            desk.capture("placement-graph")


if __name__ == "__main__":
    unittest.main()
