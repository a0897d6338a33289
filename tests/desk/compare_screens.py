#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Shows that two builds of kalvendo put the same pixels on the screen: each plays the
same script of 300 readings on a desk of its own, its wall clock started at the same moment
(libfaketime; the monotonic clock is left alone for the line's timing), and the X screen is
captured with the graph window closed and open. The clock label, the table's stamp column
(a reading's stamp is its reception time, which moves by milliseconds from run to run and
so now and then across a second) and the port box (where the text caret blinks) are
masked; everything else must be equal, pixel for pixel.

    tests/desk/compare_screens.py OLD_KALVENDO NEW_KALVENDO [--metersim EXE] [--keep DIR]

Exits 0 when every capture is identical, 1 otherwise (the differing pixels are counted
and, with --keep, the captures and a difference picture kept).
"""

import argparse
import os
import sys

from PIL import Image, ImageChops, ImageDraw

import deskrig
from deskrig import MAGNIFIER, Desk, settled, strip_state, wait_for

SCRIPT = ("repeat 3 {\nsweep func=2 range=1 from=-30 to=45 steps=60 pause=30\n"
          "sweep func=3 range=1 from=2 to=1 steps=20 pause=30\n"
          "reading func=2 range=1 value=0.512 pause=30\n"
          "sweep func=3 range=1 from=40 to=-45 steps=19 pause=30\n}\n"  # 300 readings
          "pause 120000\n")  # the line stays open: the readout keeps the last reading
FROZEN = {
    "LD_PRELOAD": "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "FAKETIME": "@2026-12-12 10:00:00",
    "FAKETIME_DONT_FAKE_MONOTONIC": "1",
}
# Client coordinates of the main window: the port box with its caret, the table's clock,
# the table's stamp column.
MASKS = [(0, 0, 150, 45), (720, 612, 960, 650), (770, 118, 900, 610)]


def captures(exe):
    shots = {}
    record = os.path.join("/tmp", f"kalvendo-compare-{os.getpid()}.rec")
    if os.path.exists(record):
        os.unlink(record)
    with Desk(script=SCRIPT, sim_args=["--record", record], program_args=False) as desk:
        desk.start_program(exe=exe, env=FROZEN)
        wait_for(lambda: strip_state(desk.client_capture(desk.main)) == "ONLINE", 20,
                 what="ONLINE")

        def sent():
            with open(record) as f:
                return sum(1 for _ in f)

        wait_for(lambda: os.path.exists(record) and sent() >= 300, 120, step=0.5,
                 what="the simulator to send the 300 readings")
        x, y, _, _ = desk.geometry(desk.main)
        masks = [(x + a, y + b, x + c, y + d) for a, b, c, d in MASKS]

        def masked():
            image = desk.capture()
            draw = ImageDraw.Draw(image)
            for box in masks:
                draw.rectangle(box, fill=(255, 0, 255))
            return image

        desk.move(desk.main, 900, 700)  # the pointer off every control
        settled(lambda: masked().tobytes(), seconds=1.0)
        shots["graph closed"] = masked()
        desk.click(desk.main, *MAGNIFIER)
        desk.find_window("Grafen")
        desk.move(desk.main, 5, 5)
        settled(lambda: masked().tobytes(), seconds=1.0)
        shots["graph open"] = masked()
    return shots


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--metersim", default=os.environ.get(
        "METERSIM_EXE", "build/tools/metersim/kalvendo-metersim"))
    parser.add_argument("--keep")
    args = parser.parse_args()
    deskrig.METERSIM = os.path.abspath(args.metersim)
    old = captures(os.path.abspath(args.old))
    new = captures(os.path.abspath(args.new))
    same = True
    for case in old:
        difference = ImageChops.difference(old[case], new[case])
        box = difference.getbbox()
        pixels = sum(1 for p in difference.getdata() if p != (0, 0, 0)) if box else 0
        print(f"{case}: {'identical' if not box else f'{pixels} pixels differ in {box}'}")
        same = same and not box
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            name = case.replace(" ", "-")
            old[case].save(os.path.join(args.keep, f"{name}-old.png"))
            new[case].save(os.path.join(args.keep, f"{name}-new.png"))
            if box:
                difference.point(lambda v: 255 if v else 0).save(
                    os.path.join(args.keep, f"{name}-difference.png"))
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
