#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The include check on the project's own src/, and on a small tree that breaks every
rule once, so that a check that stopped finding faults would show."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layers  # noqa: E402


class Layers(unittest.TestCase):
    def test_the_project_keeps_its_layers(self):
        errors = check_layers.check(
            os.environ["KALVENDO_SRC"], os.environ["QT_INCLUDE"], os.environ["QT_CMAKE"])
        self.assertEqual(errors, [])

    def test_every_kind_of_fault_is_found(self):
        fixture = os.path.join(HERE, "fixture")
        errors = check_layers.check(os.path.join(fixture, "src"), os.path.join(fixture, "qt"),
                                    os.path.join(fixture, "cmake"))
        expected = [
            # a layer reaches up, or sideways to a layer it does not link
            "core/log/log.cpp (kalvendo_core) includes ui/readout/showform.h (kalvendo_ui)",
            "platform/serial/line.cpp (kalvendo_platform_serial) includes ui/graph/graphform.h (kalvendo_ui)",
            "platform/serial/line.cpp (kalvendo_platform_serial) includes platform/gui/box.h (kalvendo_platform_gui)",
            "apps/tool/main.cpp (tool) includes ui/readout/showform.h (kalvendo_ui)",
            # a Qt module the layer does not link, nor any module it links brings along
            "core/log/log.cpp (kalvendo_core) includes <QPainter> (QtGui)",
            "core/log/log.cpp (kalvendo_core) includes <QWidget> (QtWidgets)",
            "apps/tool/main.cpp (tool) includes <QSerialPort> (QtSerialPort)",
            # features of one layer in a circle
            "features include each other in a circle: core/log -> core/page",
            "features include each other in a circle: ui/graph -> ui/readout",
            # source lists
            "platform/serial/unlisted.h: in no library's source list",
            "ui/readout/stray.cpp: in no library's source list",
            "ui/readout/stray.cpp: listed by kalvendo_core, whose folder it is not in",
            "platform/gui/CMakeLists.txt builds more than one target: "
            "kalvendo_platform_gui, kalvendo_platform_gui_extra",
            'ui/graph/graphform.cpp: includes "missing.h", which is no file of src/',
        ]
        self.assertEqual(sorted(errors), sorted(expected))


if __name__ == "__main__":
    unittest.main()
