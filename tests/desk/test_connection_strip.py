# SPDX-License-Identifier: GPL-3.0-or-later
"""The connection strip at a real desk: what clicks, keys and the wheel do to a live port,
where the keyboard focus starts, and what the strip says while the program ends."""

import fcntl
import os
import signal
import struct
import unittest

import a11y
from deskrig import (MIN_BOX, PORT_BOX_ARROW, PORT_BOX_TEXT, PORT_LIST_ENTRY, Desk, count_pixels,
                     holds, is_colour, strip_state, wait_for)

STEADY_READINGS = "repeat 400 {\nreading func=2 range=1 value=12.345 pause=150\n}\n"


class PortBoxLeavesALivePortOpen(unittest.TestCase):
    def test_only_a_pick_from_the_list_closes_the_port(self):
        with Desk(script=STEADY_READINGS) as desk:
            wait_for(desk.online, what="ONLINE")

            def type_an_entry_into_the_box():
                # A text that matches an entry of the list, as the start-up sets "COM1"
                # when it finds the bridge there; typing it is no pick.
                desk.click(desk.main, *PORT_BOX_TEXT)
                desk.keys("ctrl+a")
                desk.type_text("COM2")

            gestures = {
                "a click into the box, then one elsewhere": lambda: (
                    type_an_entry_into_the_box(), desk.click(desk.main, *MIN_BOX)),
                "a click into the box, then Tab": lambda: (
                    type_an_entry_into_the_box(), desk.keys("Tab")),
                "Enter in the box": lambda: (type_an_entry_into_the_box(), desk.keys("Return")),
                "a wheel notch over the closed box": lambda: (
                    desk.click(desk.main, *PORT_BOX_TEXT, 5),
                    desk.click(desk.main, *PORT_BOX_TEXT, 4)),
            }
            for name, gesture in gestures.items():
                with self.subTest(name):
                    gesture()
                    holds(desk.online, 0.6, what="ONLINE after " + name)
                    desk.client_capture(desk.main, "strip-" + name[:12])

            # A pick from the opened list is the one gesture that closes.
            desk.click(desk.main, *PORT_BOX_ARROW)
            wait_for(desk.list_open, 5, what="the port list to open")
            desk.click(desk.main, *PORT_LIST_ENTRY)
            wait_for(lambda: strip_state(desk.client_capture(desk.main)) == "OFFLINE", 5,
                     what="OFFLINE after a pick from the list")
            self.assertTrue(desk.program_alive())


class FocusAtStart(unittest.TestCase):
    def test_the_port_box_has_the_focus_and_the_min_box_none(self):
        with Desk(script=STEADY_READINGS, accessibility=True) as desk:
            pyatspi = a11y.connect(desk)
            app = a11y.application()
            node = wait_for(lambda: a11y.focused(app), what="a focused control")
            in_port_box = node.getRoleName() == "combo box" or (
                node.parent is not None and node.parent.getRole() == pyatspi.ROLE_COMBO_BOX)
            self.assertTrue(in_port_box, "focus on " + a11y.describe(node))


class StripAtExit(unittest.TestCase):
    def test_offline_while_the_question_is_up_and_escape_does_not_answer(self):
        with Desk(script=STEADY_READINGS) as desk:
            wait_for(desk.online, what="ONLINE")
            desk.wait_for_readings(3)  # readings in the log, so that the question comes
            desk.activate(desk.main)
            desk.keys("alt+F4")
            question = wait_for(lambda: len(desk.windows("Kalvendo")) > 1, 10,
                                what="the save question")
            wait_for(lambda: strip_state(desk.client_capture(desk.main)) == "OFFLINE", 5,
                     what="OFFLINE while the question is up")
            screen = desk.client_capture(desk.main, "exit-question")
            # The readout's large OFFLINE, dark red over the readout area.
            dark_red = count_pixels(screen, (88, 112, 457, 225),
                                    lambda p: is_colour(p, (192, 0, 0), 40))
            self.assertGreater(dark_red, 500)

            # Escape is no answer: the box stays and the program with it.
            desk.keys("Escape")
            holds(lambda: desk.program_alive() and len(desk.windows("Kalvendo")) > 1, 0.8,
                  what="the question up after Escape")

            desk.keys("n")  # "Nein"
            wait_for(lambda: not desk.program_alive(), 10, what="the program to end")
            self.assertEqual(desk.program.returncode, 0)
            self.assertTrue(question)


TIOCGEXCL = 0x80045440  # _IOR('T', 0x40, int): whether a terminal is held exclusively


def held_exclusively(device):
    fd = os.open(device, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, TIOCGEXCL, b"\0" * 4))[0] != 0
    finally:
        os.close(fd)


class EndOfSession(unittest.TestCase):
    def test_a_logout_closes_the_port_without_asking(self):
        for name, number in (("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)):
            with self.subTest(name), Desk(script=STEADY_READINGS) as desk:
                wait_for(desk.online, what="ONLINE")
                desk.wait_for_readings(3)  # readings that the close would ask about
                self.assertTrue(held_exclusively(desk.port))
                desk.program.send_signal(number)
                wait_for(lambda: not desk.program_alive(), 5, what="the program to end")
                self.assertEqual(desk.program.returncode, 0)
                # Closed as the window's close closes it: the next program finds it free.
                self.assertFalse(held_exclusively(desk.port))


if __name__ == "__main__":
    unittest.main()
