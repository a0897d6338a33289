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
        src = os.environ["KALVENDO_SRC"]
        qt = os.environ["QT_INCLUDE"]
        self.assertEqual(check_layers.check(src, qt), [])

    def test_every_kind_of_fault_is_found(self):
        fixture = os.path.join(HERE, "fixture")
        errors = check_layers.check(os.path.join(fixture, "src"), os.path.join(fixture, "qt"))
        expected = [
            "meterlink/log.cpp (kalvendo_core) includes <QWidget> (QtWidgets)",
            "meterlink/log.cpp (kalvendo_core) includes readout/showform.h (kalvendo_forms)",
            "platform/line.cpp (kalvendo_platform_serial) includes graph/graphform.h (kalvendo_forms)",
            "platform/unlisted.h: in no library's source list",
            'graph/graphform.cpp: includes "missing.h", which is no file of src/',
            "forms include each other in a cycle: graph/graphform -> readout/showform",
        ]
        self.assertEqual(sorted(errors), sorted(expected))


if __name__ == "__main__":
    unittest.main()
