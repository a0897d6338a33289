# SPDX-License-Identifier: GPL-3.0-or-later
"""kalvendo-log in a lab: readings published through a real Mosquitto broker, with a login,
over TLS, while the broker goes away and comes back, from several meters at once; and the
windowed program publishing beside its window."""

import json
import os
import signal
import subprocess
import time
import unittest

from labrig import KALVENDO, Lab, Subscriber, readings_script, wait_for

PASSWORD = "s3cret-Kalvendo"


def published(line, run):
    """The message a jsonl line of a plain run is published as."""
    return '{"meter":"meter",' + line[1:-1] + ',"run":"' + run + '"}'


def nrs(messages):
    return [m["nr"] for m in messages]


class Publishing(unittest.TestCase):
    def test_every_reading_arrives_once_in_order_as_its_json_line(self):
        with Lab() as lab:
            port = lab.start_broker()
            subscriber = Subscriber(port)
            device, _ = lab.simulator(readings_script(40) + "pause 30000\n")
            logger = lab.logger(["--port", device, "--format", "jsonl", "--count", "40",
                                 "--mqtt", f"mqtt://127.0.0.1:{port}",
                                 "--spool", lab.path("spool")], text=True)
            out, err = logger.communicate(timeout=60)
            self.assertEqual(logger.returncode, 0, err)
            lines = out.splitlines()
            self.assertEqual(len(lines), 40)
            wait_for(lambda: len(subscriber.payloads()) >= 40, what="40 messages")
            payloads = subscriber.payloads()
            run = json.loads(payloads[0])["run"]
            self.assertEqual(payloads, [published(line, run) for line in lines])
            # The status is retained: online while the port was open, offline at the end.
            status = wait_for(lambda: subscriber.last("kalvendo/meter/status"), what="status")
            wait_for(lambda: subscriber.last("kalvendo/meter/status")[0] == "offline", 5,
                     what="offline")
            self.assertIn(("online", False), [(p, r) for t, p, r in subscriber.messages
                                               if t == "kalvendo/meter/status"])
            self.assertTrue(status)
            late = Subscriber(port, topic="kalvendo/meter/status")
            wait_for(lambda: late.messages, 5, what="the retained status")
            self.assertEqual(late.messages[0][1:], ("offline", True))

    def test_home_assistant_finds_the_meter_by_a_retained_discovery_message(self):
        with Lab() as lab:
            port = lab.start_broker()
            device, _ = lab.simulator(readings_script(5) + "pause 30000\n")
            logger = lab.logger(["--port", device, "--count", "5", "--ha-discovery",
                                 "--mqtt", f"mqtt://127.0.0.1:{port}", "--mqtt-topic", "lab/bench",
                                 "--spool", lab.path("spool"), "--output", lab.path("out.csv")],
                                text=True)
            _, err = logger.communicate(timeout=60)
            self.assertEqual(logger.returncode, 0, err)
            late = Subscriber(port, topic="homeassistant/#")
            wait_for(lambda: late.messages, 5, what="the retained discovery message")
            topic, payload, retained = late.messages[0]
            self.assertEqual(topic, "homeassistant/sensor/lab_bench_meter/config")
            self.assertTrue(retained)
            config = json.loads(payload)
            self.assertEqual(config["state_topic"], "lab/bench/meter/reading")
            self.assertEqual(config["availability_topic"], "lab/bench/meter/status")
            self.assertEqual(config["unit_of_measurement"], "V")


class Alarms(unittest.TestCase):
    def test_an_alarm_is_published_retained_as_it_is_raised_and_cleared(self):
        with Lab() as lab:
            port = lab.start_broker()
            subscriber = Subscriber(port, topic="kalvendo/+/alarm/#")
            script = "".join(f"reading func=2 range=1 value={v} pause=40\n" for v in (4, 6, 4))
            device, _ = lab.simulator(script + "pause 30000\n")
            logger = lab.logger(["--port", device, "--count", "3", "--alarm", "hoch: above 5V",
                                 "--mqtt", f"mqtt://127.0.0.1:{port}",
                                 "--spool", lab.path("spool")], text=True)
            _, err = logger.communicate(timeout=60)
            self.assertEqual(logger.returncode, 0, err)
            wait_for(lambda: len(subscriber.messages) >= 2, what="the raise and the clear")
            states = [(t, json.loads(p), r) for t, p, r in subscriber.messages]
            self.assertEqual([(t, m["state"], m["value"], m["unit"], m["condition"])
                              for t, m, _ in states],
                             [("kalvendo/meter/alarm/hoch", "raised", 6, "V", "above 5V"),
                              ("kalvendo/meter/alarm/hoch", "cleared", 4, "V", "above 5V")])
            self.assertTrue(states[0][1]["time"].startswith("20"))
            # A consumer that comes later finds the alarm's last state.
            late = Subscriber(port, topic="kalvendo/meter/alarm/hoch")
            wait_for(lambda: late.messages, 5, what="the retained state")
            self.assertEqual(json.loads(late.messages[0][1])["state"], "cleared")
            self.assertTrue(late.messages[0][2])


class Login(unittest.TestCase):
    def test_a_password_and_an_acl(self):
        with Lab() as lab:
            port = lab.start_broker(lab.password_file("bench", PASSWORD))
            subscriber = Subscriber(port, user="bench", password=PASSWORD)
            device, _ = lab.simulator(readings_script(10) + "pause 30000\n")
            secret = lab.path("password")
            with open(secret, "w") as f:
                f.write(PASSWORD + "\n")
            os.chmod(secret, 0o644)
            logger = lab.logger(["--port", device, "--count", "10", "--mqtt",
                                 f"mqtt://127.0.0.1:{port}", "--mqtt-user", "bench",
                                 "--mqtt-password-file", secret, "--spool", lab.path("spool")],
                                text=True)
            out, err = logger.communicate(timeout=60)
            self.assertEqual(logger.returncode, 0, err)
            self.assertIn("auch für andere Benutzer lesbar", err)
            wait_for(lambda: len(subscriber.payloads()) >= 10, what="10 messages")
            self.assertEqual(nrs(subscriber.readings()), list(range(1, 11)))

    def test_a_wrong_password_ends_the_run_without_showing_it(self):
        with Lab() as lab:
            port = lab.start_broker(lab.password_file("bench", PASSWORD))
            device, _ = lab.simulator(readings_script(10) + "pause 30000\n")
            wrong = "not-" + PASSWORD
            logger = lab.logger(["--port", device, "--mqtt", f"mqtt://127.0.0.1:{port}",
                                 "--mqtt-user", "bench", "--spool", lab.path("spool")],
                                env={"KALVENDO_MQTT_PASSWORD": wrong}, text=True)
            out, err = logger.communicate(timeout=30)
            self.assertEqual(logger.returncode, 1)
            self.assertIn("lehnt die Anmeldung ab", err)
            self.assertNotIn(wrong, err + out)

    def test_tls_checked_against_the_brokers_ca(self):
        with Lab() as lab:
            lab.make_certificates()
            port = lab.start_broker(tls=True)
            subscriber = Subscriber(port, tls_ca=lab.path("ca.crt"))
            device, _ = lab.simulator(readings_script(10) + "pause 30000\n")
            logger = lab.logger(["--port", device, "--count", "10", "--mqtt",
                                 f"mqtts://127.0.0.1:{port}", "--mqtt-cafile", lab.path("ca.crt"),
                                 "--spool", lab.path("spool")], text=True)
            out, err = logger.communicate(timeout=60)
            self.assertEqual(logger.returncode, 0, err)
            wait_for(lambda: len(subscriber.payloads()) >= 10, what="10 messages over TLS")
            self.assertEqual(nrs(subscriber.readings()), list(range(1, 11)))

    def test_a_ca_that_did_not_sign_the_broker_ends_the_run(self):
        with Lab() as lab:
            lab.make_certificates()
            port = lab.start_broker(tls=True)
            device, _ = lab.simulator(readings_script(10) + "pause 30000\n")
            logger = lab.logger(["--port", device, "--mqtt", f"mqtts://127.0.0.1:{port}",
                                 "--mqtt-cafile", lab.path("other-ca.crt"),
                                 "--spool", lab.path("spool")], text=True)
            out, err = logger.communicate(timeout=30)
            self.assertEqual(logger.returncode, 1)
            self.assertIn("Zertifikat", err)


class BrokerAway(unittest.TestCase):
    def test_a_broker_not_there_at_start_is_waited_for(self):
        with Lab() as lab:
            port = lab.start_broker()
            lab.stop_broker()
            device, sim = lab.simulator(readings_script(30) + "pause 30000\n")
            logger = lab.logger(["--port", device, "--mqtt", f"mqtt://127.0.0.1:{port}",
                                 "--spool", lab.path("spool")],
                                stdout=subprocess.DEVNULL, text=True)
            # The readings spool while nobody takes them.
            wait_for(lambda: lab.sent(sim) >= 30, what="the readings sent")
            self.assertIsNone(logger.poll())
            lab.start_broker(port=port)
            subscriber = Subscriber(port)
            wait_for(lambda: len(set(nrs(subscriber.readings()))) >= 30, 30,
                     what="every reading once the broker is there")
            logger.send_signal(signal.SIGTERM)
            self.assertEqual(logger.wait(10), 0)
            self.assertEqual(nrs(subscriber.readings())[:30], list(range(1, 31)))

    def test_cut_for_five_seconds_and_again_during_the_resend_loses_nothing(self):
        with Lab() as lab:
            port = lab.start_broker()
            relay = lab.start_relay()
            subscriber = Subscriber(port)
            device, sim = lab.simulator(readings_script(400, pause=40) + "pause 30000\n")
            logger = lab.logger(["--port", device, "--mqtt", f"mqtt://127.0.0.1:{relay}",
                                 "--spool", lab.path("spool")], stdout=subprocess.DEVNULL)
            wait_for(lambda: len(subscriber.payloads()) >= 20, what="the first readings")
            lab.relay.cut()  # in the middle of the burst
            time.sleep(5)
            lab.relay.restore()
            # As soon as the resend is under way, cut once more, abruptly.
            before = len(subscriber.payloads())
            wait_for(lambda: len(subscriber.payloads()) > before + 5, 30, step=0.01,
                     what="the resend")
            lab.relay.cut()
            time.sleep(2)
            lab.relay.restore()
            wait_for(lambda: lab.sent(sim) >= 400, 60, what="all 400 readings sent")
            wait_for(lambda: set(nrs(subscriber.readings())) >= set(range(1, 401)), 60,
                     what="every reading at the subscriber")
            logger.send_signal(signal.SIGTERM)
            logger.wait(10)
            got = nrs(subscriber.readings())
            # In order: a reading sent again comes before any later one, and none is missing.
            first_seen = sorted(set(got), key=got.index)
            self.assertEqual(first_seen, list(range(1, 401)))
            runs = {m["run"] for m in subscriber.readings()}
            self.assertEqual(len(runs), 1)

    def test_a_killed_logger_leaves_its_spool_to_the_next_run(self):
        with Lab() as lab:
            port = lab.start_broker()
            relay = lab.start_relay()
            lab.relay.cut()  # the broker is away for the whole first run
            subscriber = Subscriber(port)
            device, sim = lab.simulator(readings_script(200, pause=40) + "pause 30000\n")
            logger = lab.logger(["--port", device, "--mqtt", f"mqtt://127.0.0.1:{relay}",
                                 "--spool", lab.path("spool")], stdout=subprocess.DEVNULL)
            wait_for(lambda: lab.sent(sim) >= 50, what="50 readings")
            # What had arrived more than a second before the kill is in the spool on disk.
            safe = lab.sent(sim)
            time.sleep(1.5)
            logger.kill()
            logger.wait()
            lab.relay.restore()
            again, _ = lab.simulator(readings_script(5, start=900) + "pause 30000\n", "again")
            second = lab.logger(["--port", again, "--count", "5", "--mqtt",
                                 f"mqtt://127.0.0.1:{relay}", "--spool", lab.path("spool")],
                                stdout=subprocess.DEVNULL)
            second.wait(60)
            readings = subscriber.readings()
            first_run = [m for m in readings if m["value"] < 0.9]
            self.assertGreaterEqual(len({m["nr"] for m in first_run}), safe)
            self.assertEqual(sorted({m["nr"] for m in first_run})[:safe], list(range(1, safe + 1)))
            # Sent first, before the second run's own readings.
            self.assertLess(readings.index(first_run[0]),
                            min(i for i, m in enumerate(readings) if m["value"] >= 0.9))


class Meters(unittest.TestCase):
    def test_three_meters_one_pulled_and_plugged_in_again(self):
        with Lab() as lab:
            port = lab.start_broker()
            subscriber = Subscriber(port)
            volt, volt_sim = lab.simulator(readings_script(60, pause=50) + "pause 30000\n", "volt")
            amp, _ = lab.simulator(readings_script(60, pause=50, func=16) +
                                         "pause 30000\n", "amp")
            # The third meter's cable is pulled after 10 readings; its bridge comes back later
            # under another node.
            ohm, _ = lab.simulator(readings_script(10, pause=50, func=10) + "hangup\n", "ohm")
            sysfs = FakeSysfs(lab.path("sys"))
            sysfs.plug(os.path.basename(ohm), "1-1.2")
            logger = lab.logger(["--meter", f"volt={volt}", "--meter", f"amp={amp}",
                                 "--meter", f"ohm={ohm}", "--format", "jsonl", "--mqtt",
                                 f"mqtt://127.0.0.1:{port}", "--spool", lab.path("spool")],
                                env={"KALVENDO_SYSFS_ROOT": sysfs.root,
                                     "KALVENDO_DEV_ROOT": "/dev/pts"}, text=True)
            wait_for(lambda: lab.sent(volt_sim) >= 20, what="readings")
            sysfs.unplug(os.path.basename(ohm))
            back, _ = lab.simulator(readings_script(10, pause=50, func=10, start=500) +
                                    "pause 30000\n", "back")
            sysfs.plug(os.path.basename(back), "1-1.2")
            wait_for(lambda: len([m for m in subscriber.readings() if m["meter"] == "volt"]) >= 60
                     and len([m for m in subscriber.readings() if m["meter"] == "amp"]) >= 60,
                     30, what="the other meters' readings")
            wait_for(lambda: len([m for m in subscriber.readings() if m["meter"] == "ohm"]) >= 20,
                     30, what="the third meter back")
            logger.send_signal(signal.SIGTERM)
            out, err = logger.communicate(timeout=10)
            self.assertEqual(logger.returncode, 0, err)
            lines = [json.loads(line) for line in out.splitlines()]
            by_meter = {name: [m for m in lines if m["meter"] == name]
                        for name in ("volt", "amp", "ohm")}
            self.assertEqual(len(lines), sum(len(v) for v in by_meter.values()))
            # The others lost nothing while one was away; each counts its own readings.
            self.assertEqual(nrs(by_meter["volt"]), list(range(1, 61)))
            self.assertEqual(nrs(by_meter["amp"]), list(range(1, 61)))
            self.assertEqual(nrs(by_meter["ohm"]), list(range(1, 21)))
            self.assertTrue(all(m["function"] == "DC Spannung" for m in by_meter["volt"]))
            self.assertTrue(all(m["function"] == "DC Strom" for m in by_meter["amp"]))
            self.assertTrue(all(m["function"] == "Widerstand" for m in by_meter["ohm"]))
            self.assertIn("zurück", err)
            topics = {t for t, _, _ in subscriber.messages}
            self.assertLessEqual({"kalvendo/volt/reading", "kalvendo/amp/reading",
                                  "kalvendo/ohm/reading", "kalvendo/ohm/status"}, topics)


class Window(unittest.TestCase):
    def test_the_window_publishes_beside_its_window(self):
        with Lab() as lab:
            port = lab.start_broker()
            subscriber = Subscriber(port)
            device, sim = lab.simulator(readings_script(20) + "pause 30000\n")
            window = lab.logger(["--port", device, "--mqtt", f"mqtt://127.0.0.1:{port}",
                                 "--spool", lab.path("spool")],
                                env={"QT_QPA_PLATFORM": "offscreen"}, program=KALVENDO)
            wait_for(lambda: len(subscriber.payloads()) >= 20, 30, what="the window's readings")
            window.send_signal(signal.SIGTERM)
            window.wait(10)
            self.assertEqual(nrs(subscriber.readings())[:20], list(range(1, 21)))
            self.assertEqual(subscriber.readings()[0]["function"], "DC Spannung")


class FakeSysfs:
    """A sysfs tree where a pseudo-terminal's name is a USB bridge's tty, so that the logger
    waits for it as for a bridge when it goes."""

    def __init__(self, root):
        self.root = root
        os.makedirs(root)

    def plug(self, tty, usb_port, serial="0001"):
        usb = os.path.join(self.root, "devices/pci0000:00/usb1", usb_port)
        port = os.path.join(usb, usb_port + ":1.0", tty)
        os.makedirs(port, exist_ok=True)  # a pseudo-terminal's number comes round again
        for name, value in (("idVendor", "10c4"), ("idProduct", "ea60"), ("serial", serial)):
            with open(os.path.join(usb, name), "w") as f:
                f.write(value + "\n")
        entry = os.path.join(self.root, "class/tty", tty)
        os.makedirs(entry)
        os.symlink(port, os.path.join(entry, "device"))

    def unplug(self, tty):
        import shutil
        shutil.rmtree(os.path.join(self.root, "class/tty", tty))


if __name__ == "__main__":
    unittest.main()
