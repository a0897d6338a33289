# SPDX-License-Identifier: GPL-3.0-or-later
"""Every control by keyboard and by screen reader, at a real desk: the Tab walk through
each window as AT-SPI reports the focus, the picture buttons and the chart worked by
keys, the names a screen reader finds, and how often the live reading is spoken."""

import re
import time
import unittest

import a11y
from deskrig import Desk, holds, strip_state, wait_for

# 250 readings as fast as the framing allows, then silence: three pages, the last live.
THREE_PAGES = "repeat 250 {\nreading func=2 range=1 value=12.345 pause=20\n}\n"
STEADY = "repeat 2000 {\nreading func=2 range=1 value=12.345 pause=20\n}\n"
# Readings that change with every frame, as fast as the framing allows.
SWEEPING = "repeat 20 {\nsweep func=2 range=1 from=10 to=20 steps=100 pause=20\n}\n"
SPOKEN_READING = re.compile(r"^-?\d+\.\d+ V$")

MAIN_WINDOW_ORDER = [
    "Anschluss", "Verbinden", "MIN:", "MAX:", "RESET", "Y:", "Erste Seite", "Vorige Seite",
    "Neueste Messwerte", "Nächste Seite", "Letzte Seite", "Verlauf", "Grafen öffnen",
    "Vergrößern", "Verkleinern", "Neu", "Bericht speichern", "Export", "Drucken", "Messwerte",
]
GRAPH_WINDOW_ORDER = [
    "Y:", "Erste Seite", "Vorige Seite", "Neueste Messwerte", "Nächste Seite", "Letzte Seite",
    "Grafen", "Vergrößern", "Verkleinern", "Druck",
]
# No CUPS server answers here, so a print ends in the program's error message.
NO_PRINTER = {"CUPS_SERVER": "/nonexistent/cups.sock"}


def focused_name(app):
    node = a11y.focused(app)
    return a11y.spoken_name(node) if node is not None else None


def next_focus(desk, app, key):
    """Presses the key and returns the control the focus went to; the one it was on when
    it stays there."""
    before = focused_name(app)
    desk.keys(key)

    def moved():
        now = focused_name(app)
        return now if now is not None and now != before else None

    try:
        return wait_for(moved, 2, what="the focus to move")
    except AssertionError:
        return focused_name(app)


def tab_walk(desk, app, steps, key="Tab"):
    names = [focused_name(app)]
    for _ in range(steps):
        names.append(next_focus(desk, app, key))
    return names


def focus_on(desk, app, name):
    for _ in range(len(MAIN_WINDOW_ORDER) + 2):
        if focused_name(app) == name:
            return
        next_focus(desk, app, "Tab")
    raise AssertionError(f"Tab never reached {name!r}")


def x_labels(app):
    """The readout chart's three X labels: the lowest numeric labels of the panel."""
    panel = a11y.find(app, "panel", "Anzeige und Verlauf")
    labels = []
    for node in a11y.walk(panel):
        if a11y.role(node) == "label" and node.name.lstrip("-").isdigit():
            x, y, _, _ = node.queryComponent().getExtents(0)
            labels.append((y, x, node.name))
    lowest = max(y for y, _, _ in labels)
    return [name for y, _, name in sorted(labels, key=lambda l: l[1]) if y == lowest]


def table_rows(app):
    return a11y.find(app, "table", "Messwerte").queryTable().nRows


def message_boxes(desk):
    return len(desk.windows("Kalvendo")) - 1


class TabWalk(unittest.TestCase):
    def test_main_window_in_reading_order_and_out_of_the_table(self):
        # Offline, so that the connect button is enabled and in the walk.
        with Desk(script=THREE_PAGES, program_args=[], accessibility=True) as desk:
            a11y.connect(desk)
            app = a11y.application()
            desk.activate(desk.main)
            wait_for(lambda: focused_name(app) == "Anschluss", what="focus on the port box")
            steps = len(MAIN_WINDOW_ORDER)
            self.assertEqual(tab_walk(desk, app, steps), MAIN_WINDOW_ORDER + ["Anschluss"])
            backwards = list(reversed(MAIN_WINDOW_ORDER))
            self.assertEqual(tab_walk(desk, app, steps, "shift+Tab"),
                             ["Anschluss"] + backwards)

    def test_graph_window_in_reading_order(self):
        with Desk(script=THREE_PAGES, accessibility=True) as desk:
            a11y.connect(desk)
            app = a11y.application()
            desk.activate(desk.main)
            focus_on(desk, app, "Grafen öffnen")
            desk.keys("Return")
            graph = desk.find_window("Grafen")
            desk.activate(graph)
            focus_on(desk, app, "Y:")
            order = tab_walk(desk, app, len(GRAPH_WINDOW_ORDER))
            self.assertEqual(order, GRAPH_WINDOW_ORDER + ["Y:"])


class TableCursor(unittest.TestCase):
    def test_arriving_readings_leave_the_keyboard_cursor_on_its_reading(self):
        with Desk(script=STEADY, accessibility=True) as desk:
            pyatspi = a11y.connect(desk)
            app = a11y.application()
            wait_for(lambda: table_rows(app) > 20, 20, what="readings")
            desk.activate(desk.main)
            focus_on(desk, app, "Messwerte")
            table = a11y.find(app, "table", "Messwerte").queryTable()

            def cursor():
                # The cursor is the focused cell, in column 0: its row and the reading's number.
                for row in range(min(table.nRows, 300)):
                    cell = table.getAccessibleAt(row, 0)
                    if a11y.has_state(cell, pyatspi.STATE_FOCUSED):
                        return row, cell.name
                return None, None

            start = wait_for(lambda: cursor()[1], 5, what="the cursor in the table")
            desk.keys("Down", "Down", "Down")  # three readings older
            before = str(int(start) - 3)
            wait_for(lambda: cursor()[1] == before, 5, what="the cursor three readings down")
            rows_before = table_rows(app)
            wait_for(lambda: table_rows(app) > rows_before + 10, 10, what="ten readings more")
            self.assertEqual(cursor()[1], before)
            self.assertEqual(focused_name(app), "Messwerte")


class TreeNames(unittest.TestCase):
    def test_buttons_have_names_and_a_press_and_boxes_a_label(self):
        with Desk(script=THREE_PAGES, program_args=[], accessibility=True) as desk:
            pyatspi = a11y.connect(desk)
            app = a11y.application()
            windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
            main = [w for w in windows if w.name == "Kalvendo"]
            self.assertEqual([a11y.role(w) for w in main], ["frame"])
            panels = {a11y.spoken_name(n) for n in a11y.walk(app)
                      if n.getRole() == pyatspi.ROLE_PANEL and n.name}
            self.assertLessEqual({"Verbindung", "Anzeige und Verlauf", "Messwerttabelle"},
                                 panels)
            buttons = {}
            boxes = {}
            for node in a11y.walk(app):
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                    buttons[a11y.spoken_name(node)] = a11y.actions(node)
                elif node.getRole() in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT) \
                        and node.parent.getRole() != pyatspi.ROLE_COMBO_BOX:
                    boxes[a11y.spoken_name(node)] = node
            for name in MAIN_WINDOW_ORDER[1:19]:
                if name in ("MIN:", "MAX:", "Y:", "Verlauf"):
                    continue
                with self.subTest(button=name):
                    self.assertIn(name, buttons)
                    self.assertIn("Press", buttons[name])
            self.assertLessEqual({"Anschluss", "MIN:", "MAX:", "Y:"}, set(boxes))
            chart = [n for n in a11y.walk(app) if n.name == "Verlauf"]
            self.assertEqual([a11y.role(n) for n in chart], ["chart"])


class KeysDoWhatClicksDo(unittest.TestCase):
    def test_paging_buttons_chart_keys_zoom_reset_and_new(self):
        with Desk(script=THREE_PAGES, accessibility=True, extra_env=NO_PRINTER) as desk:
            a11y.connect(desk)
            app = a11y.application()
            wait_for(lambda: table_rows(app) >= 250, 60, what="250 readings in the table")
            desk.activate(desk.main)
            self.assertEqual(x_labels(app), ["201", "250", "300"])

            def press(name, key):
                focus_on(desk, app, name)
                desk.keys(key)

            def first_page_label(first):
                wait_for(lambda: x_labels(app)[0] == first, 5, what=f"the page from {first}")

            presses = [("Erste Seite", "space", "1"), ("Nächste Seite", "Return", "101"),
                       ("Letzte Seite", "space", "201"), ("Vorige Seite", "Return", "101"),
                       ("Neueste Messwerte", "KP_Enter", "201")]
            for name, key, first in presses:
                with self.subTest(button=name, key=key):
                    press(name, key)
                    first_page_label(first)

            focus_on(desk, app, "Verlauf")
            for key, first in [("Home", "1"), ("Next", "101"), ("Next", "201"), ("Prior", "101"),
                               ("End", "201")]:
                with self.subTest(chart_key=key):
                    desk.keys(key)
                    first_page_label(first)

            y_box = a11y.find(app, "combo box", "Y:")
            self.assertEqual(y_box.name, "400")
            press("Vergrößern", "space")
            wait_for(lambda: y_box.name != "400", 5, what="a smaller scale")
            press("Verkleinern", "Return")
            wait_for(lambda: y_box.name == "400", 5, what="the scale 400 again")

            min_box = a11y.find(app, "text", "MIN:")
            self.assertIn("12", min_box.queryText().getText(0, -1))
            press("RESET", "Return")
            wait_for(lambda: "12" not in min_box.queryText().getText(0, -1), 5,
                     what="MIN reset")

            for name, key in [("Bericht speichern", "Return"), ("Export", "space")]:
                with self.subTest(dialog=name):
                    press(name, key)
                    dialog = desk.find_window("Save", 10)
                    desk.keys("Escape")
                    wait_for(lambda: dialog not in desk.windows("Save"), 5,
                             what="the dialog to close")
            for keys in ["ctrl+s", "ctrl+e"]:
                with self.subTest(shortcut=keys):
                    desk.activate(desk.main)
                    desk.keys(keys)
                    dialog = desk.find_window("Save", 10)
                    desk.keys("Escape")
                    wait_for(lambda: dialog not in desk.windows("Save"), 5,
                             what="the dialog to close")

            press("Drucken", "space")
            wait_for(lambda: message_boxes(desk) == 1, 15, what="the print error")
            self.assertIsNotNone(a11y.find(app, "label", "druck Fehler Bericht!"))
            desk.keys("Return")
            wait_for(lambda: message_boxes(desk) == 0, 5, what="the message to close")

            # The saves and the print above need readings in the log; "Neu" empties it.
            press("Neu", "space")
            wait_for(lambda: table_rows(app) < 3, 5, what="an empty table")

            press("Grafen öffnen", "Return")
            graph = desk.find_window("Grafen")
            desk.activate(graph)
            desk.keys("ctrl+p")
            wait_for(lambda: message_boxes(desk) == 1, 15, what="the graph's print error")
            self.assertIsNotNone(a11y.find(app, "label", "printer error!"))
            self.assertTrue(desk.program_alive())

    def test_enter_in_the_port_box_connects_and_the_arrow_keys_pick(self):
        with Desk(script=STEADY, program_args=[], accessibility=True) as desk:
            a11y.connect(desk)
            app = a11y.application()
            desk.activate(desk.main)

            def state():
                return strip_state(desk.client_capture(desk.main))

            def type_port_into_box():
                focus_on(desk, app, "Anschluss")
                desk.keys("ctrl+a")
                desk.type_text(desk.port)

            self.assertEqual(state(), "OFFLINE")
            type_port_into_box()
            desk.keys("Return")
            wait_for(lambda: state() == "ONLINE", 10, what="ONLINE after Enter in the port box")
            desk.keys("Return")  # the port is open: Enter does nothing
            holds(lambda: state() == "ONLINE" and message_boxes(desk) == 0, 0.8,
                  what="ONLINE without a message")

            desk.keys("Down")  # a pick by arrow key closes the live port
            wait_for(lambda: state() == "OFFLINE", 10, what="OFFLINE after an arrow-key pick")

            type_port_into_box()
            self.assertEqual(next_focus(desk, app, "Tab"), "Verbinden")
            desk.keys("space")
            wait_for(lambda: state() == "ONLINE", 10, what="ONLINE after Space on Verbinden")


class SpokenReading(unittest.TestCase):
    def test_the_reading_is_announced_at_most_once_a_second(self):
        with Desk(script=SWEEPING, accessibility=True) as desk:
            pyatspi = a11y.connect(desk)
            app = a11y.application()
            wait_for(lambda: table_rows(app) > 5, 20, what="readings")
            spoken = []

            def on_change(event):
                # Other labels (the count, the clock) change their names too.
                name = event.source.name if event.source is not None else ""
                if SPOKEN_READING.match(name):
                    spoken.append(time.monotonic())

            event = "object:property-change:accessible-name"
            pyatspi.Registry.registerEventListener(on_change, event)
            rows_before = table_rows(app)
            from gi.repository import GLib
            loop = GLib.MainLoop()
            GLib.timeout_add(6000, loop.quit)
            loop.run()
            pyatspi.Registry.deregisterEventListener(on_change, event)
            readings = table_rows(app) - rows_before

            self.assertGreater(readings, 30)  # far more readings than announcements
            self.assertGreaterEqual(len(spoken), 4)
            self.assertLessEqual(len(spoken), 7)
            gaps = [b - a for a, b in zip(spoken, spoken[1:])]
            self.assertGreater(min(gaps), 0.8)


if __name__ == "__main__":
    unittest.main()
