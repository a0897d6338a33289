#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the user's machine pays per reading: the real kalvendo binary on Xvfb with openbox,
fed by the simulator at a fixed pace, its processor time and the X server's per reading,
read from /proc/PID/stat, with the graph window closed and open; and the time from start
to the first painted window.

    bench/desk_cpu.py [--seconds N] [--warmup N] [--pace 100|fastest] [--graph closed|open]
                      [--through N] [--compare OTHER [--rounds N]] [--kalvendo EXE]
                      [--metersim EXE]

--warmup waits that long with readings arriving before measuring (3 s by default); a
minute or so lets the table fill past the point where its scroll bar stops changing.
--through N runs the fastest pace with the graph closed until N readings (49999 fills
the log to one short of its limit, about an hour) and prints a window at the start and
after every 5000 readings.

--compare OTHER runs the cases for this build and for OTHER, taking turns round by round
(--rounds, 3 by default; the first build alternates), and prints for each case both builds'
medians of the program's and the X server's time per reading and their peak resident
memory, and OTHER's ratio to this build's.

Prints one line per case. Run it on a quiet machine: other processes' work does not count
(only these processes' own times do), but they stretch the run.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desk"))

import deskrig  # noqa: E402
from deskrig import MAGNIFIER, Desk, strip_state, wait_for  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def memory_mib(pid, field):
    """VmRSS (now) or VmHWM (the peak so far) of a process, in MiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def rss_mib(pid):
    return memory_mib(pid, "VmRSS")


def recorded(path):
    try:
        with open(path) as f:
            return sum(1 for _ in f)
    except FileNotFoundError:
        return 0


def first_paint(desk):
    """Seconds from the program's start to a window on screen with the readout drawn."""
    started = time.monotonic()
    desk.start_program()

    def painted():
        x, y, w, h = desk.geometry(desk.main)
        image = desk.capture().crop((x, y, x + w, y + h))
        return len(image.getcolors(1 << 16) or ()) > 20  # more than a blank or a frame

    wait_for(painted, 30, step=0.01, what="the first painted window")
    return time.monotonic() - started


def run_case(pause_ms, graph_open, seconds, warmup):
    record = os.path.join("/tmp", f"kalvendo-bench-{os.getpid()}.rec")
    if os.path.exists(record):
        os.unlink(record)
    # A sweep changes the digits with every reading, as a live measurement does.
    sweeps = int((seconds + warmup + 30) * 1000 / max(pause_ms, 20) / 50) + 2
    script = f"repeat {sweeps} {{\nsweep func=2 range=1 from=-20 to=20 steps=50 pause={pause_ms}\n}}\n"
    with Desk(script=script, sim_args=["--record", record], program_args=False) as desk:
        startup = first_paint(desk)
        wait_for(lambda: strip_state(desk.client_capture(desk.main)) == "ONLINE", 20,
                 what="ONLINE")
        if graph_open:
            desk.click(desk.main, *MAGNIFIER)
            desk.find_window("Grafen")
        time.sleep(warmup)  # past the start-up's own work
        program, xserver = desk.program.pid, desk.procs[0].pid
        sent0, cpu0, x0 = recorded(record), cpu_seconds(program), cpu_seconds(xserver)
        time.sleep(seconds)
        sent1, cpu1, x1 = recorded(record), cpu_seconds(program), cpu_seconds(xserver)
        readings = max(sent1 - sent0, 1)
        return {
            "readings_per_s": readings / seconds,
            "program_ms": (cpu1 - cpu0) * 1000 / readings,
            "x_ms": (x1 - x0) * 1000 / readings,
            "program_share": (cpu1 - cpu0) / seconds * 100,
            "startup_s": startup,
            "rss_mib": rss_mib(program),
            "peak_mib": memory_mib(program, "VmHWM"),
        }


def run_growth(through, seconds, every=5000):
    """The fastest pace with the graph closed until `through` readings: a window of
    `seconds` at the start and after every `every` readings, so that a growing log shows
    whether a reading costs more as the table and the log fill."""
    record = os.path.join("/tmp", f"kalvendo-bench-{os.getpid()}.rec")
    if os.path.exists(record):
        os.unlink(record)
    script = f"repeat {through // 50 + 2} {{\nsweep func=2 range=1 from=-20 to=20 steps=50 pause=20\n}}\n"
    with Desk(script=script, sim_args=["--record", record], program_args=False) as desk:
        desk.start_program()
        wait_for(lambda: strip_state(desk.client_capture(desk.main)) == "ONLINE", 20,
                 what="ONLINE")
        program, xserver = desk.program.pid, desk.procs[0].pid
        next_at, last = 0, False
        while True:
            while recorded(record) < next_at:
                time.sleep(1)
            sent0, cpu0, x0 = recorded(record), cpu_seconds(program), cpu_seconds(xserver)
            time.sleep(seconds)
            sent1, cpu1, x1 = recorded(record), cpu_seconds(program), cpu_seconds(xserver)
            readings = max(sent1 - sent0, 1)
            print(f"readings {sent0:5}-{sent1:5}: kalvendo {(cpu1 - cpu0) * 1000 / readings:.2f}"
                  f" ms/reading, Xvfb {(x1 - x0) * 1000 / readings:.2f} ms/reading, "
                  f"RSS {rss_mib(program):.1f} MiB", flush=True)
            if last:
                return
            # The last window ends short of `through`, well before the log is full.
            next_at = (sent1 // every + 1) * every
            if next_at > through - 2 * readings:
                next_at, last = through - 2 * readings, True


def cases(args):
    for pause_ms, pace in ((100, "100 ms"), (20, "fastest")):
        if args.pace and args.pace != pace.split()[0]:
            continue
        for graph_open in (False, True):
            if args.graph and args.graph != ("open" if graph_open else "closed"):
                continue
            yield pause_ms, pace, graph_open


def compare(args, this, other):
    """Both builds in turns, case by case; the medians of each and the other's ratios."""
    def median(values):
        values = sorted(values)
        middle = len(values) // 2
        return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2

    for pause_ms, pace, graph_open in cases(args):
        runs = {this: [], other: []}
        for round_ in range(args.rounds):
            for exe in (this, other) if round_ % 2 == 0 else (other, this):
                deskrig.KALVENDO = exe
                runs[exe].append(run_case(pause_ms, graph_open, args.seconds, args.warmup))
                r = runs[exe][-1]
                print(f"  round {round_ + 1} {os.path.relpath(exe)}: {r['program_ms']:.2f} ms, "
                      f"Xvfb {r['x_ms']:.2f} ms, peak RSS {r['peak_mib']:.1f} MiB", flush=True)
        summary = {}
        for exe, results in runs.items():
            summary[exe] = (median([r["program_ms"] for r in results]),
                            median([r["x_ms"] for r in results]),
                            max(r["peak_mib"] for r in results))
        print(f"pace {pace:7} graph {'open  ' if graph_open else 'closed'}, medians of "
              f"{args.rounds} rounds:")
        for exe in (this, other):
            ms, x_ms, peak = summary[exe]
            print(f"  {os.path.relpath(exe)}: kalvendo {ms:.2f} ms/reading, Xvfb {x_ms:.2f} "
                  f"ms/reading, peak RSS {peak:.1f} MiB")
        ratios = [o / t if t else float("nan") for o, t in zip(summary[other], summary[this])]
        print(f"  other / this: kalvendo {ratios[0]:.2f}, Xvfb {ratios[1]:.2f}, "
              f"peak RSS {ratios[2]:.2f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--warmup", type=float, default=3)
    parser.add_argument("--pace", choices=("100", "fastest"), help="only this pace")
    parser.add_argument("--graph", choices=("closed", "open"), help="only this case")
    parser.add_argument("--through", type=int, metavar="N",
                        help="instead: the fastest pace up to N readings, a line every 5000")
    parser.add_argument("--compare", metavar="OTHER", help="another build's kalvendo, in turns")
    parser.add_argument("--rounds", type=int, default=3, help="turns of each build (--compare)")
    parser.add_argument("--kalvendo", default=os.environ.get("KALVENDO_EXE", "build/bin/kalvendo"))
    parser.add_argument("--metersim", default=os.environ.get(
        "METERSIM_EXE", "build/tools/metersim/kalvendo-metersim"))
    args = parser.parse_args()
    deskrig.KALVENDO = os.path.abspath(args.kalvendo)
    deskrig.METERSIM = os.path.abspath(args.metersim)
    if args.through:
        run_growth(args.through, args.seconds)
        return
    if args.compare:
        compare(args, deskrig.KALVENDO, os.path.abspath(args.compare))
        return
    for pause_ms, pace, graph_open in cases(args):
        r = run_case(pause_ms, graph_open, args.seconds, args.warmup)
        print(f"pace {pace:7} graph {'open  ' if graph_open else 'closed'}: "
              f"{r['readings_per_s']:5.1f} readings/s, kalvendo {r['program_ms']:.2f} ms"
              f"/reading ({r['program_share']:.1f} % of a core), Xvfb {r['x_ms']:.2f} "
              f"ms/reading, first painted window {r['startup_s']:.2f} s, "
              f"RSS {r['rss_mib']:.1f} MiB, peak {r['peak_mib']:.1f} MiB", flush=True)


if __name__ == "__main__":
    main()
