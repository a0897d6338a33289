# SPDX-License-Identifier: GPL-3.0-or-later
"""The readout as the screen shows it after real repaints: the DC/AC annunciator, the
scale dots and the MAX caption, measured on a capture of the X screen."""

import unittest

from deskrig import (CONNECT_BUTTON, PORT_BOX_ARROW, PORT_BOX_TEXT, PORT_LIST_ENTRY, Desk,
                     count_pixels, dark, holds, strip_state, wait_for)

# The readout panel starts 40 pixels down the client area.
READOUT_TOP = 40
LABEL16 = (16, READOUT_TOP + 80)  # DC/AC annunciator, 16 pixels high
DOT_LEFTS = (111, 191, 271, 351)
DOT_TOP = READOUT_TOP + 192  # the dots' 4 x 17 boxes
VALUE_DIGITS = (70, 105, 420, 195)  # where the reading's large digits stand


def black(pixel):
    return max(pixel) <= 20


def white(pixel):
    return min(pixel) >= 200


def annunciator_box(screen):
    """The black box at DC/AC's place: its columns, and the columns its white text takes."""
    x0, y0 = LABEL16
    box_columns = []
    ink_columns = []
    for x in range(x0, x0 + 80):
        column = [screen.getpixel((x, y)) for y in range(y0 + 1, y0 + 15)]
        if sum(1 for p in column if black(p)) >= 4:
            box_columns.append(x)
            if any(white(p) for p in column):
                ink_columns.append(x)
        elif box_columns:
            break
    return box_columns, ink_columns


class ReadoutOnScreen(unittest.TestCase):
    def test_dc_ac_caption_whole_dots_filled_max_caption_clear_of_its_box(self):
        script = "repeat 400 {\nreading func=3 range=1 value=12.345 pause=150\n}\n"
        with Desk(script=script) as desk:
            wait_for(desk.online, what="ONLINE")
            desk.wait_for_readings(8)  # several readings, each repainting what it changed
            screen = desk.client_capture(desk.main, "readout-dc-ac")

            with self.subTest("the reading's digits are drawn"):
                # 12.345 in 96-pixel digits blackens a few thousand pixels; an empty
                # value field none.
                x0, y0, x1, y1 = VALUE_DIGITS
                ink = sum(1 for x in range(x0, x1) for y in range(y0, y1)
                          if black(screen.getpixel((x, y))))
                self.assertGreater(ink, 2000)

            with self.subTest("DC+AC in a box as wide as its text"):
                box, ink = annunciator_box(screen)
                self.assertTrue(ink, "no text in the DC/AC box")
                self.assertGreaterEqual(len(box), 38)
                self.assertGreater(ink[0], box[0], "the text is cut on the left")
                self.assertLess(ink[-1], box[-1], "the text is cut on the right")

            for left in DOT_LEFTS:
                with self.subTest(f"a solid dot at {left}"):
                    rows = set()
                    columns = set()
                    for y in range(DOT_TOP, DOT_TOP + 17):
                        for x in range(left - 1, left + 5):
                            if dark(screen.getpixel((x, y))):
                                rows.add(y)
                                columns.add(x)
                    self.assertGreaterEqual(len(rows), 3, f"rows {sorted(rows)}")
                    self.assertGreaterEqual(len(columns), 3, f"columns {sorted(columns)}")

            with self.subTest("MAX: ends before its box at 216"):
                y0 = READOUT_TOP + 243
                ink = [x for x in range(170, 216) for y in range(y0, y0 + 16)
                       if dark(screen.getpixel((x, y)), 160)]
                self.assertTrue(ink)
                self.assertLessEqual(max(ink), 213)


class EmptyAnnunciator(unittest.TestCase):
    def test_no_empty_black_box_after_a_function_without_dc_ac_and_a_reconnect(self):
        # dBm has no DC/AC caption; then the meter sends nothing for a while.
        script = "repeat 5 {\nreading func=1 range=0 value=1.0 pause=150\n}\npause 120000\n"
        with Desk(script=script) as desk:
            wait_for(desk.online, what="ONLINE")
            desk.wait_for_readings(5)
            # Close by a pick from the list, then connect again by the button.
            desk.click(desk.main, *PORT_BOX_ARROW)
            wait_for(desk.list_open, 5, what="the port list to open")
            desk.click(desk.main, *PORT_LIST_ENTRY)
            wait_for(lambda: strip_state(desk.client_capture(desk.main)) == "OFFLINE", 5,
                     what="OFFLINE")
            desk.click(desk.main, *PORT_BOX_TEXT)
            desk.keys("ctrl+a")
            desk.type_text(desk.port)
            desk.click(desk.main, *CONNECT_BUTTON)
            wait_for(desk.online, what="ONLINE again")

            def no_black_box():
                screen = desk.client_capture(desk.main)
                x0, y0 = LABEL16
                return count_pixels(screen, (x0, y0, x0 + 30, y0 + 16), black) < 5

            holds(no_black_box, 0.5, what="without an empty black box where DC/AC stands")
            desk.client_capture(desk.main, "readout-after-reconnect")


if __name__ == "__main__":
    unittest.main()
