#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kalvendo-log in a lab, measured: meters on pseudo-terminals fed by this script at the
meter's fastest pace (a frame's 33 ms on the line and the 40 ms pause the frames are told
apart by), a real Mosquitto broker on loopback and a subscriber.

    bench/lab_publish.py [--seconds N] [--away N] [--meters N] [--plain OTHER]
                         [--logger EXE] [--metersim EXE] [--cases eight,away,one,alarms]

eight  --meters meters (8) into one process publishing to the broker: the process's
       processor use as a percentage of one core, its peak memory, and from the moment a
       frame's last byte is on the line to the subscriber, median and 99th percentile,
       beside the same to the line on standard output, which the run writes first (both
       include the quiet the framing waits for before it takes a frame)
away   the same meters, the way to the broker cut for --away seconds (600) and restored:
       readings lost, the process's peak memory, and the time from the way's return until
       the subscriber has every reading
one    one meter, no broker: processor use and peak memory, with --plain OTHER taking turns
       with this build (--rounds times) for a comparison
alarms one meter, no broker, with ten alarms against none, taking turns (--rounds times):
       processor use of each and their ratio

Prints one line per case. The frames are written whole, so a frame's arrival is the moment
this script wrote it.
"""

import argparse
import json
import os
import pty
import select
import signal
import statistics
import subprocess
import sys
import threading
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "build")
sys.path.insert(0, os.path.join(HERE, "..", "tests", "apps", "kalvendo-log"))

from labrig import Lab, wait_for  # noqa: E402

import paho.mqtt.client as mqtt  # noqa: E402

FRAME_PERIOD = 0.073  # 33 ms on the line at 2400 baud, then 40 ms of quiet


def one_frame(metersim):
    """The bytes of one reading, as the simulator sends them."""
    with Lab() as lab:
        script = lab.path("one.script")
        with open(script, "w") as f:
            f.write("reading func=2 range=1 value=12.345 pause=100\npause 30000\n")
        record = lab.path("one.sent")
        sim = lab.spawn([metersim, "--wait-open", "--script", script, "--record", record],
                        stdout=subprocess.PIPE, text=True)
        device = sim.stdout.readline().strip()
        fd = os.open(device, os.O_RDONLY | os.O_NOCTTY)
        wait_for(lambda: os.path.exists(record) and open(record).read().strip(), 10,
                 what="the simulator's frame")
        os.close(fd)
        return bytes.fromhex(open(record).read().splitlines()[0])


class Meters:
    """Pseudo-terminals this script writes frames to, one a meter, each at the fastest pace;
    the meters take turns spread over the period. Records when each frame was written."""

    def __init__(self, count, frame):
        self.frame = frame
        self.masters, self.devices = [], []
        for _ in range(count):
            master, slave = pty.openpty()
            tty.setraw(slave)
            self.devices.append(os.ttyname(slave))
            os.close(slave)
            self.masters.append(master)
        self.written = [[] for _ in range(count)]  # monotonic time of each frame, per meter
        self.running = False
        self.thread = None

    def opened(self):
        """Whether the logger holds every meter's line open: a master whose slave nobody has
        open reports a hang-up."""
        poller = select.poll()
        for fd in self.masters:
            poller.register(fd, select.POLLHUP)
        return not poller.poll(0)

    def start(self):
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def stop(self):
        self.running = False
        if self.thread:
            self.thread.join()

    def _run(self):
        count = len(self.masters)
        start = time.monotonic()
        tick = 0
        while self.running:
            for i, fd in enumerate(self.masters):
                due = start + tick * FRAME_PERIOD + i * FRAME_PERIOD / count
                delay = due - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                os.write(fd, self.frame)
                self.written[i].append(time.monotonic())
            tick += 1

    def total(self):
        return sum(len(w) for w in self.written)

    def close(self):
        for fd in self.masters:
            os.close(fd)


class TimedSubscriber:
    """Every reading that arrives, with the monotonic time it arrived."""

    def __init__(self, port):
        self.arrived = {}  # (meter, nr) -> time
        self.duplicates = 0
        self.lock = threading.Lock()
        self.client = mqtt.Client(client_id=f"bench-subscriber-{os.getpid()}", clean_session=True)
        self.client.on_message = self._message
        subscribed = threading.Event()
        self.client.on_subscribe = lambda *a: subscribed.set()
        self.client.on_connect = lambda c, u, f, rc: c.subscribe("kalvendo/+/reading", qos=1)
        self.client.connect("127.0.0.1", port)
        self.client.loop_start()
        if not subscribed.wait(10):
            raise RuntimeError("the subscriber could not subscribe")

    def _message(self, client, userdata, message):
        now = time.monotonic()
        reading = json.loads(message.payload)
        key = (reading["meter"], reading["nr"])
        with self.lock:
            if key in self.arrived:
                self.duplicates += 1
            else:
                self.arrived[key] = now

    def count(self):
        with self.lock:
            return len(self.arrived)

    def close(self):
        self.client.loop_stop()
        self.client.disconnect()


class LineReader:
    """The jsonl lines of the logger's standard output, with the time each was read."""

    def __init__(self, stream):
        self.arrived = {}
        self.thread = threading.Thread(target=self._run, args=(stream,), daemon=True)
        self.thread.start()

    def _run(self, stream):
        for line in stream:
            reading = json.loads(line)
            self.arrived[(reading.get("meter", "meter"), reading["nr"])] = time.monotonic()


def thread_seconds(pid):
    """The scheduler's exact account of a process's threads, in seconds, by thread name."""
    seconds = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                seconds[name] = seconds.get(name, 0.0) + int(f.read().split()[0]) / 1e9
        except FileNotFoundError:
            pass
    return seconds


def cpu_seconds(pid):
    return sum(thread_seconds(pid).values())


def wake_cost_us():
    """What one wake of a sleeping thread costs this machine: a thread that looks at a
    pseudo-terminal every 10 ms, as the line's reader does while frames come."""
    master, slave = pty.openpty()
    poller = select.poll()
    poller.register(slave, select.POLLIN)
    start = time.thread_time()
    for _ in range(300):
        poller.poll(10)
    cost = (time.thread_time() - start) / 300 * 1e6
    os.close(master)
    os.close(slave)
    return cost


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def names(count):
    return [f"m{i + 1}" for i in range(count)]


def start_logger(lab, exe, meters, extra, plain=False):
    """kalvendo-log on the meters: named m1, m2, ... with --meter; plain, one meter on --port
    as any build takes it."""
    args = []
    if plain:
        args = ["--port", meters.devices[0]]
    else:
        for name, device in zip(names(len(meters.devices)), meters.devices):
            args += ["--meter", f"{name}={device}"]
    logger = lab.logger(args + ["--format", "jsonl", "--quiet"] + extra, program=exe,
                        stderr=subprocess.DEVNULL, text=True)
    wait_for(meters.opened, 10, what="the logger to open every line")
    return logger


def latencies(written, arrived, meter_names):
    out = []
    for name, times in zip(meter_names, written):
        for nr, t in enumerate(times, start=1):
            if (name, nr) in arrived:
                out.append((arrived[(name, nr)] - t) * 1000)
    return out


def case_eight(args, frame):
    with Lab() as lab:
        port = lab.start_broker()
        subscriber = TimedSubscriber(port)
        meters = Meters(args.meters, frame)
        logger = start_logger(lab, args.logger, meters,
                              ["--mqtt", f"mqtt://127.0.0.1:{port}", "--spool", lab.path("spool")])
        lines = LineReader(logger.stdout)
        meters.start()
        time.sleep(3)  # settled
        cpu0, t0 = thread_seconds(logger.pid), time.monotonic()
        time.sleep(args.seconds)
        cpu1, t1 = thread_seconds(logger.pid), time.monotonic()
        meters.stop()
        total = meters.total()
        wait_for_progress(subscriber.count, lambda: total, 10)
        by_thread = {name: 100 * (cpu1[name] - cpu0.get(name, 0.0)) / (t1 - t0) for name in cpu1}
        peak = peak_mib(logger.pid)
        logger.send_signal(signal.SIGTERM)
        logger.wait(10)
        meter_names = names(args.meters)
        to_broker = latencies(meters.written, subscriber.arrived, meter_names)
        to_file = latencies(meters.written, lines.arrived, meter_names)
        print(f"eight: {args.meters} meters, {total} readings over {t1 - t0 + 3:.0f} s, "
              f"processor {sum(by_thread.values()):.2f} % of a core ("
              f"{', '.join(f'{n} {p:.2f}' for n, p in sorted(by_thread.items()))}), "
              f"peak {peak:.1f} MiB; frame to subscriber median "
              f"{statistics.median(to_broker):.1f} ms, p99 {percentile(to_broker, 99):.1f} ms; "
              f"frame to standard output median {statistics.median(to_file):.1f} ms, "
              f"p99 {percentile(to_file, 99):.1f} ms; lost {total - subscriber.count()}, "
              f"sent twice {subscriber.duplicates}", flush=True)
        subscriber.close()
        meters.close()


def wait_for_progress(count, goal, still=30):
    """Waits until count() reaches goal(), or has not grown for `still` seconds."""
    last, since = count(), time.monotonic()
    while count() < goal():
        time.sleep(0.02)
        if count() != last:
            last, since = count(), time.monotonic()
        elif time.monotonic() - since > still:
            return False
    return True


def case_away(args, frame):
    with Lab() as lab:
        # The subscriber is slower than the resend: the broker keeps all that waits for it.
        broker_port = lab.start_broker("allow_anonymous true\nmax_queued_messages 0")
        relay_port = lab.start_relay()
        subscriber = TimedSubscriber(broker_port)
        meters = Meters(args.meters, frame)
        logger = start_logger(lab, args.logger, meters,
                              ["--mqtt", f"mqtt://127.0.0.1:{relay_port}",
                               "--spool", lab.path("spool"), "--output", "/dev/null"])
        meters.start()
        time.sleep(3)
        lab.relay.cut()
        cut_at = time.monotonic()
        time.sleep(args.away)
        lab.relay.restore()
        back_at = time.monotonic()
        wait_for_progress(subscriber.count, lambda: meters.total() - 2 * args.meters)
        drained_at = time.monotonic()
        meters.stop()
        total = meters.total()
        wait_for_progress(subscriber.count, lambda: total, 10)
        peak = peak_mib(logger.pid)
        logger.send_signal(signal.SIGTERM)
        logger.wait(10)
        spooled = sum(1 for times in meters.written for t in times if cut_at <= t < back_at)
        print(f"away: {args.meters} meters, the broker away {back_at - cut_at:.0f} s "
              f"({spooled} readings spooled meanwhile), {total} readings in all, lost "
              f"{total - subscriber.count()}, sent twice {subscriber.duplicates}, peak "
              f"{peak:.1f} MiB, drained {drained_at - back_at:.1f} s after its return",
              flush=True)
        subscriber.close()
        meters.close()


# Every kind of condition, with and without a delay and a hysteresis; the readings (12.345 V)
# meet some of them.
TEN_ALARMS = ["a1: above 15V", "a2: below 10V", "a3: outside 11V..14V", "a4: inside 0V..1V",
              "a5: overload", "a6: silent 5s", "a7: above 12V for 2s",
              "a8: below 13V hysteresis 0.5V", "a9: above 1kOhm", "a10: inside 12V..13V for 500ms"]


def run_one(exe, frame, seconds, extra=()):
    with Lab() as lab:
        meters = Meters(1, frame)
        logger = start_logger(lab, exe, meters, list(extra), plain=True)
        lines = LineReader(logger.stdout)
        meters.start()
        time.sleep(3)
        cpu0, t0 = cpu_seconds(logger.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, t1 = cpu_seconds(logger.pid), time.monotonic()
        meters.stop()
        time.sleep(0.5)
        peak = peak_mib(logger.pid)
        logger.send_signal(signal.SIGTERM)
        logger.wait(10)
        lost = meters.total() - len(lines.arrived)
        meters.close()
        return 100 * (cpu1 - cpu0) / (t1 - t0), peak, lost


def case_one(args, frame):
    builds = [("this", args.logger)] + ([("other", args.plain)] if args.plain else [])
    results = {name: [] for name, _ in builds}
    for round_ in range(args.rounds):
        for name, exe in builds[round_ % 2:] + builds[:round_ % 2]:
            results[name].append(run_one(exe, frame, args.seconds))
    for name, exe in builds:
        cpu = statistics.median(r[0] for r in results[name])
        peak = statistics.median(r[1] for r in results[name])
        lost = sum(r[2] for r in results[name])
        print(f"one ({name} build, {exe}): processor {cpu:.2f} % of a core (median of "
              f"{args.rounds}: {', '.join(f'{r[0]:.2f}' for r in results[name])}), peak "
              f"{peak:.1f} MiB, lost {lost}", flush=True)


def case_alarms(args, frame):
    extra = [a for alarm in TEN_ALARMS for a in ("--alarm", alarm)]
    kinds = [("ten alarms", extra), ("none", [])]
    results = {name: [] for name, _ in kinds}
    for round_ in range(args.rounds):
        for name, given in kinds[round_ % 2:] + kinds[:round_ % 2]:
            results[name].append(run_one(args.logger, frame, args.seconds, given)[0])
    cpu = {name: statistics.median(values) for name, values in results.items()}
    print(f"alarms: one meter, processor {cpu['ten alarms']:.2f} % of a core with ten alarms, "
          f"{cpu['none']:.2f} % with none (medians of {args.rounds}: "
          f"{', '.join(f'{v:.2f}' for v in results['ten alarms'])} against "
          f"{', '.join(f'{v:.2f}' for v in results['none'])}); ratio "
          f"{cpu['ten alarms'] / cpu['none']:.2f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--away", type=float, default=600)
    parser.add_argument("--meters", type=int, default=8)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--plain", help="another kalvendo-log for the case one")
    parser.add_argument("--logger", default=os.path.join(BUILD, "bin", "kalvendo-log"))
    parser.add_argument("--metersim",
                        default=os.path.join(BUILD, "tools", "metersim", "kalvendo-metersim"))
    parser.add_argument("--cases", default="eight,away,one,alarms")
    args = parser.parse_args()
    args.logger = os.path.abspath(args.logger)
    frame = one_frame(args.metersim)
    print(f"a thread's wake costs {wake_cost_us():.0f} us of processor time here", flush=True)
    for case in args.cases.split(","):
        {"eight": case_eight, "away": case_away, "one": case_one,
         "alarms": case_alarms}[case](args, frame)


if __name__ == "__main__":
    main()
