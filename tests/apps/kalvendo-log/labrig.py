# SPDX-License-Identifier: GPL-3.0-or-later
"""A lab on one machine: a real Mosquitto broker started with a configuration of the test's
own, certificates made with openssl, a relay that can cut the way to the broker, a
subscriber, meter simulators on pseudo-terminals and kalvendo-log itself."""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import sys
import threading
import time

import paho.mqtt.client as mqtt

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import waiting  # noqa: E402

LOGGER = os.environ.get("KALVENDO_LOG_EXE", "kalvendo-log")
KALVENDO = os.environ.get("KALVENDO_EXE", "kalvendo")
METERSIM = os.environ.get("METERSIM_EXE", "kalvendo-metersim")


def wait_for(condition, timeout=20.0, step=0.05, what="condition"):
    """A broker and several processes take longer to settle than one window."""
    return waiting.wait_for(condition, timeout, step, what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def readings_script(count, pause=40, func=2, start=0):
    """`count` readings of DC volts, 0.001 V apart, each with a pause after it."""
    return "".join(f"reading func={func} range=1 value={(start + i) / 1000:.3f} pause={pause}\n"
                   for i in range(count))


class Lab:
    """Owns every process it starts and the folder they share; stops them all at the end."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kalvendo-lab-")
        os.chmod(self.dir, 0o755)  # the broker may drop to its own user
        self.procs = []
        self.broker = None
        self.broker_port = None
        self.relay = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.relay:
            self.relay.stop()
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def path(self, name):
        return os.path.join(self.dir, name)

    def spawn(self, args, **kw):
        proc = subprocess.Popen(args, start_new_session=True, **kw)
        self.procs.append(proc)
        return proc

    # --- the broker -------------------------------------------------------------------
    def start_broker(self, extra="", port=None, tls=False):
        self.broker_port = port or self.broker_port or free_port()
        lines = [f"listener {self.broker_port} 127.0.0.1", "persistence false", "user root"]
        if tls:
            lines += [f"cafile {self.path('ca.crt')}", f"certfile {self.path('server.crt')}",
                      f"keyfile {self.path('server.key')}"]
        lines.append(extra or "allow_anonymous true")
        config = self.path("mosquitto.conf")
        with open(config, "w") as f:
            f.write("\n".join(lines) + "\n")
        self.broker = self.spawn(["mosquitto", "-c", config], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        wait_for(lambda: self._listening(self.broker_port), 10, what="the broker to listen")
        return self.broker_port

    def stop_broker(self, how=signal.SIGTERM):
        self.broker.send_signal(how)
        self.broker.wait()

    @staticmethod
    def _listening(port):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return True
        except OSError:
            return False

    def password_file(self, user, password):
        path = self.path("passwords")
        subprocess.run(["mosquitto_passwd", "-b", "-c", path, user, password], check=True)
        os.chmod(path, 0o644)
        acl = self.path("acl")
        with open(acl, "w") as f:
            f.write(f"user {user}\ntopic readwrite kalvendo/#\n")
        os.chmod(acl, 0o644)
        return f"allow_anonymous false\npassword_file {path}\nacl_file {acl}"

    def make_certificates(self):
        """A CA of the test's own and a server certificate for 127.0.0.1 signed by it, and a
        second CA that signed nothing here."""
        def run(*args):
            subprocess.run(["openssl", *args], check=True, capture_output=True)

        for ca in ("ca", "other-ca"):
            run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-subj", f"/CN=Kalvendo test {ca}", "-keyout", self.path(f"{ca}.key"),
                "-out", self.path(f"{ca}.crt"))
        run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
            "-keyout", self.path("server.key"), "-out", self.path("server.csr"))
        with open(self.path("san.ext"), "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\n")
        run("x509", "-req", "-in", self.path("server.csr"), "-CA", self.path("ca.crt"),
            "-CAkey", self.path("ca.key"), "-CAcreateserial", "-days", "2",
            "-extfile", self.path("san.ext"), "-out", self.path("server.crt"))
        for name in ("ca.crt", "other-ca.crt", "server.crt", "server.key"):
            os.chmod(self.path(name), 0o644)

    # --- the way to it ----------------------------------------------------------------
    def start_relay(self):
        self.relay = Relay(self.broker_port)
        return self.relay.port

    # --- meters -----------------------------------------------------------------------
    def simulator(self, script, name="sim"):
        path = self.path(name + ".script")
        with open(path, "w") as f:
            f.write(script)
        record = self.path(name + ".sent")
        proc = self.spawn([METERSIM, "--wait-open", "--script", path, "--record", record],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = proc.stdout.readline().strip()
        proc.stdout.close()
        proc.record = record
        if not port:
            raise RuntimeError("the simulator gave no port")
        return port, proc

    @staticmethod
    def sent(sim):
        try:
            with open(sim.record) as f:
                return sum(1 for _ in f)
        except FileNotFoundError:
            return 0

    # --- the logger -------------------------------------------------------------------
    def logger(self, args, env=None, program=None, **kw):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment.update(LC_ALL="de_DE.UTF-8", TZ="Europe/Berlin",
                           XDG_CACHE_HOME=self.path("cache"))
        environment.update(env or {})
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        return self.spawn([program or LOGGER] + args, env=environment, **kw)


class Relay:
    """A TCP relay from a port of its own to the broker, which can cut every connection
    through it and refuse new ones for a while: the broker going away, as the logger sees
    it, while the broker itself and the subscriber's session stay."""

    def __init__(self, target):
        self.target = target
        self.open = True
        self.pairs = []
        self.lock = threading.Lock()
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(16)
        self.server.settimeout(0.1)
        self.port = self.server.getsockname()[1]
        self.running = True
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while self.running:
            try:
                client, _ = self.server.accept()
            except OSError:
                continue
            if not self.open:
                self._reset(client)
                continue
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target))
            except OSError:
                self._reset(client)
                continue
            with self.lock:
                self.pairs.append((client, upstream))
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    @staticmethod
    def _reset(s):
        # An abrupt end, as a killed broker's kernel answers: RST, not FIN.
        try:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            s.close()
        except OSError:
            pass

    def cut(self):
        """Every connection goes at once, and new ones are refused."""
        self.open = False
        with self.lock:
            pairs, self.pairs = self.pairs, []
        for client, upstream in pairs:
            self._reset(client)
            self._reset(upstream)

    def restore(self):
        self.open = True

    def stop(self):
        self.running = False
        self.cut()
        self.server.close()


class Subscriber:
    """Everything that arrives under a topic filter, in order, with the retained flag."""

    def __init__(self, port, topic="kalvendo/#", tls_ca=None, user=None, password=None):
        self.messages = []
        self.lock = threading.Lock()
        self.client = mqtt.Client(client_id=f"lab-subscriber-{os.getpid()}", clean_session=True)
        if user:
            self.client.username_pw_set(user, password)
        if tls_ca:
            self.client.tls_set(ca_certs=tls_ca)
        self.client.on_message = self._message
        subscribed = threading.Event()
        self.client.on_subscribe = lambda *a: subscribed.set()
        self.client.on_connect = lambda c, u, f, rc: c.subscribe(topic, qos=1)
        self.client.connect("127.0.0.1", port)
        self.client.loop_start()
        if not subscribed.wait(10):
            raise RuntimeError("the subscriber could not subscribe")

    def _message(self, client, userdata, message):
        with self.lock:
            self.messages.append((message.topic, message.payload.decode(), message.retain))

    def payloads(self, suffix="/reading"):
        with self.lock:
            return [p for t, p, _ in self.messages if t.endswith(suffix)]

    def readings(self):
        return [json.loads(p) for p in self.payloads()]

    def last(self, topic):
        with self.lock:
            found = [(p, r) for t, p, r in self.messages if t == topic]
        return found[-1] if found else None

    def close(self):
        self.client.loop_stop()
        self.client.disconnect()
