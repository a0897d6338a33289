# SPDX-License-Identifier: GPL-3.0-or-later
"""The table and the graph window at a real desk: rows that stay put while readings
arrive, function names shown whole, a graph window that the main window may cover, and
cursor readouts that show their whole value."""

import unittest

from PIL import ImageChops

import a11y
from deskrig import (CHART_INNER, FIRST_PAGE, FIRST_ROW_TOP, LIVE_PAGE, MAGNIFIER, TABLE, Desk,
                     dark, settled, wait_for)

FUNK_COLUMN_LEFT = 563  # where the Funk column starts on screen
GRAPH_GREY = (192, 192, 192)
CHART = (CHART_INNER[0], CHART_INNER[1], CHART_INNER[0] + 405, CHART_INNER[1] + 245)


def table_rows(app):
    return a11y.find(app, "table", "Messwerte").queryTable().nRows


class TableOnScreen(unittest.TestCase):
    def test_rows_stay_while_readings_arrive_and_long_names_show_whole(self):
        script = ("repeat 50 {\nreading func=3 range=1 value=1.234 pause=80\n"
                  "reading func=2 range=1 value=2.5 pause=80\n}\n"
                  "repeat 400 {\nreading func=3 range=1 value=3.0 pause=100\n}\n")
        with Desk(script=script, accessibility=True) as desk:
            a11y.connect(desk)
            app = a11y.application()
            wait_for(desk.online, what="ONLINE")
            wait_for(lambda: table_rows(app) > 35, 20, what="more rows than the view shows")

            screen = desk.client_capture(desk.main, "table-top")
            with self.subTest("DC+AC Spannung whole in the Funk column"):
                # The whole name ends in the descender of its "g"; cut, it ends in the
                # dots of "…", which sit on the baseline like the foot of its "D".
                row_top = FIRST_ROW_TOP
                rows = range(row_top + 1, row_top + 17)
                # The column ends at the grid line, a grey column of pixels.
                column_end = next(x for x in range(FUNK_COLUMN_LEFT + 10, FUNK_COLUMN_LEFT + 200)
                                  if all(100 <= max(screen.getpixel((x, y))) < 230 for y in rows))
                ink = [(x, y) for x in range(FUNK_COLUMN_LEFT, column_end) for y in rows if dark(screen.getpixel((x, y)), 100)]
                first_x = min(x for x, _ in ink)
                last_x = max(x for x, _ in ink)
                baseline = max(y for x, y in ink if x <= first_x + 2)  # the foot of "D"
                tail_bottom = max(y for x, y in ink if x >= last_x - 4)
                self.assertGreater(tail_bottom, baseline, "the name ends in an ellipsis")

            with self.subTest("a user further down keeps the same rows in view"):
                desk.move(desk.main, 700, 400)
                for _ in range(6):
                    desk.click(desk.main, 700, 400, 5)  # wheel down
                before = settled(lambda: desk.client_capture(desk.main).crop(TABLE).tobytes())
                desk.client_capture(desk.main, "table-scrolled")
                rows = table_rows(app)
                wait_for(lambda: table_rows(app) >= rows + 12, 10, what="a dozen readings more")
                after = desk.client_capture(desk.main).crop(TABLE).tobytes()
                self.assertEqual(before, after)


class StampColumn(unittest.TestCase):
    def test_the_stamp_shows_whole_in_any_locale(self):
        # Under LANG=C the date has the month's name: "13 Dec 2026\10:42:29".
        script = "repeat 400 {\nreading func=2 range=1 value=12.345 pause=150\n}\n"
        with Desk(script=script, extra_env={"LANG": "C", "LC_ALL": "C"}) as desk:
            wait_for(desk.online, what="ONLINE")
            desk.wait_for_readings(1)
            screen = desk.client_capture(desk.main, "stamp-column-c")
            rows = range(FIRST_ROW_TOP + 2, FIRST_ROW_TOP + 16)
            # The table's right edge: the vertical scroll bar starts there.
            ink = [x for x in range(TABLE[0], TABLE[2]) for y in rows
                   if dark(screen.getpixel((x, y)), 100)]
            self.assertLess(max(ink), TABLE[2] - 3, "the stamp runs into the table's edge")


class GraphWindowOnScreen(unittest.TestCase):
    def test_the_main_window_may_cover_it_and_the_magnifier_brings_it_back(self):
        script = "repeat 400 {\nreading func=10 range=4 value=4.5678 pause=150\n}\n"
        with Desk(script=script) as desk:
            wait_for(desk.online, what="ONLINE")
            desk.wait_for_readings(3)
            desk.click(desk.main, *MAGNIFIER)
            graph = desk.find_window("Grafen")

            def graph_shown_at_its_corner():
                gx, gy, _, _ = desk.geometry(graph)
                return desk.capture().getpixel((gx + 3, gy + 3)) == GRAPH_GREY

            wait_for(graph_shown_at_its_corner, 5, what="the graph window drawn")
            state = desk._run(["xprop", "-id", str(graph), "_NET_WM_STATE", "WM_TRANSIENT_FOR"])
            self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)  # no task-bar entry
            self.assertIn("WM_TRANSIENT_FOR:  not found", state)  # tied to no window

            desk.click(desk.main, 10, 60)  # a part of the main window beside the graph
            wait_for(lambda: not graph_shown_at_its_corner(), 5, what="the main window on top")
            desk.capture("graph-behind-main")

            desk.click(desk.main, *MAGNIFIER)
            wait_for(graph_shown_at_its_corner, 5, what="the graph window in front again")

    def test_cursor_value_box_shows_its_whole_value(self):
        script = "repeat 400 {\nreading func=10 range=4 value=4.5678 pause=150\n}\n"
        with Desk(script=script) as desk:
            wait_for(desk.online, what="ONLINE")
            desk.wait_for_readings(5)
            x, y = CHART_INNER[0] + 12, CHART_INNER[1] + 60  # over point 3
            desk.move(desk.main, x, y)
            desk.move(desk.main, x + 1, y)
            left, top = x + 1 + 3, y + 3

            def box_right_edge(screen):
                """The first column with the box's 1-pixel frame all the way down."""
                return next((c for c in range(left + 20, left + 200)
                             if all(dark(screen.getpixel((c, r)), 80)
                                    for r in range(top + 2, top + 24))), None)

            right = wait_for(lambda: box_right_edge(desk.client_capture(desk.main)), 5,
                             what="the cursor's value box")
            box = (left, top, right + 1, top + 26)
            settled(lambda: desk.client_capture(desk.main).crop(box).tobytes())
            screen = desk.client_capture(desk.main, "cursor-value")
            right = box_right_edge(screen)
            ink = [c for c in range(left + 2, right)
                   for r in range(top + 3, top + 23) if dark(screen.getpixel((c, r)), 80)]
            self.assertTrue(ink, "no value in the box")
            self.assertLess(max(ink), right - 1, "the value touches the box's edge: cut")
            self.assertGreater(right - left, 99)  # wider than the old fixed box


class RepaintsOnScreen(unittest.TestCase):
    def test_what_readings_painted_equals_what_a_fresh_paint_shows(self):
        # Each reading paints only what it changed: the table's new row (its repeating
        # cells copied from kept images) and the chart's new line. Painted afresh, by
        # scrolling the table away and back and by paging the chart away and back, the
        # screen must show the very same pixels.
        script = ("sweep func=2 range=1 from=-30 to=45 steps=60 pause=30\n"
                  "sweep func=3 range=1 from=40 to=-45 steps=70 pause=30\n"
                  "pause 120000\n")  # 130 readings: a second chart page, then quiet
        with Desk(script=script) as desk:
            wait_for(desk.online, what="ONLINE")

            def table_and_chart():
                image = desk.client_capture(desk.main)
                return image.crop(TABLE).tobytes() + image.crop(CHART).tobytes()

            # The last reading: the table and the chart unchanged for a second.
            settled(table_and_chart, seconds=1.0, timeout=30)
            shown = desk.client_capture(desk.main, "repaints-as-read")

            desk.move(desk.main, 700, 400)
            for button in [5] * 12 + [4] * 12:  # 36 rows down, more than the view, and back
                desk.click(desk.main, 700, 400, button)
            live_chart = shown.crop(CHART).tobytes()
            desk.click(desk.main, *FIRST_PAGE)
            wait_for(lambda: desk.client_capture(desk.main).crop(CHART).tobytes() != live_chart,
                     5, what="the first page")
            desk.click(desk.main, *LIVE_PAGE)
            desk.move(desk.main, 10, 60)  # no hover left on a row, a button or the chart
            settled(table_and_chart, seconds=1.0, timeout=30)
            fresh = desk.client_capture(desk.main, "repaints-fresh")
            for what, box in (("table", TABLE), ("chart", CHART)):
                with self.subTest(what):
                    differ = ImageChops.difference(shown.crop(box), fresh.crop(box)).getbbox()
                    self.assertIsNone(differ, f"pixels differ within {differ}")


if __name__ == "__main__":
    unittest.main()
