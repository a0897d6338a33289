# SPDX-License-Identifier: GPL-3.0-or-later
"""The desk: the real kalvendo binary on an X server with a window manager, fed by the
meter simulator over a pseudo-terminal, driven through XTest and looked at as the user
sees it: a capture of the X screen, the title bar's text, the accessibility tree.

Each Desk starts its own Xvfb (on a display number the server picks itself), openbox, a
private D-Bus session bus with its own runtime folder, the simulator and the program, and
stops all of them, whatever the test did.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import sys
import time

from PIL import Image, ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waiting import wait_for  # noqa: E402,F401  (the desk tests take it from here)

KALVENDO = os.environ.get("KALVENDO_EXE", "kalvendo")
METERSIM = os.environ.get("METERSIM_EXE", "kalvendo-metersim")
SHOTS = os.environ.get("DESK_SHOTS")  # a folder to keep the captures in, for people to look at

# Where the main window's controls stand, in its client coordinates, as the forms place them:
# the connection strip on top, the readout below it at the left, the table at the right.
PORT_BOX_TEXT = (50, 23)  # the port box's edit field
PORT_BOX_ARROW = (120, 23)  # its arrow, which opens the list
PORT_LIST_ENTRY = (50, 45)  # the first entry of the opened list
CONNECT_BUTTON = (186, 23)
MIN_BOX = (120, 289)  # the MIN box, which takes the focus
MAGNIFIER = (473, 397)  # the readout's magnifier: the graph window
CHART_INNER = (42, 338)  # the readout chart's drawing area, 405 x 245
FIRST_PAGE = (130, 314)  # the chart's "Erste Seite" button
LIVE_PAGE = (258, 314)  # its "Neueste Messwerte" button
TOOLBAR_SAVE = (549, 84)  # the table's save button
TABLE = (516, 120, 900, 600)  # the table's rows, without its scroll bar
FIRST_ROW_TOP = 123  # the grid line above the table's first row
ROW_HEIGHT = 17
NR_COLUMN = (518, 556)  # the reading numbers' column


def holds(condition, seconds, step=0.05, what="condition"):
    """That nothing happens is seen only over a while: the condition must hold at every look
    for so many seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            raise AssertionError(f"no longer {what}")
        time.sleep(step)


def settled(capture, seconds=0.5, timeout=20.0):
    """Waits until what capture() returns (bytes of a region of the screen) has stayed the same
    for `seconds`: the repaints asked for are done. Returns the last capture."""
    deadline = time.monotonic() + timeout
    last, since = None, time.monotonic()
    while True:
        now = capture()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return now
        if time.monotonic() > deadline:
            raise AssertionError(f"the screen did not settle within {timeout} s")
        time.sleep(0.05)


class Desk:
    def __init__(self, script=None, sim_args=(), program_args=None, accessibility=False,
                 extra_env=None):
        self.script = script
        self.sim_args = list(sim_args)
        self.program_args = program_args
        self.accessibility = accessibility
        self.extra_env = dict(extra_env or {})
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="kalvendo-desk-")
        self.env = None
        self.program = None
        self.port = None

    # --- servers -------------------------------------------------------------------
    def _spawn(self, args, env=None, **kw):
        proc = subprocess.Popen(args, env=env or self.env, start_new_session=True, **kw)
        self.procs.append(proc)
        return proc

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"], env=dict(os.environ),
                    pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(DISPLAY=self.display, XDG_RUNTIME_DIR=runtime, HOME=self.tmp,
                   LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8", TZ="Europe/Berlin",
                   QT_QPA_PLATFORM="xcb", NO_AT_BRIDGE="0")
        env.update(self.extra_env)
        self.env = env

    def _start_window_manager(self):
        self._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        wait_for(lambda: "window id" in self._run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
            what="openbox to manage the screen")

    def _start_bus(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", f"--print-address={write_fd}"],
                    pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            address = f.readline().strip()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_ACCESSIBILITY"] = "1"

    def _start_simulator(self):
        args = [METERSIM, "--wait-open"] + self.sim_args
        if self.script:
            path = os.path.join(self.tmp, "desk.script")
            with open(path, "w") as f:
                f.write(self.script)
            args += ["--script", path]
        self.sim = self._spawn(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
        self.port = self.sim.stdout.readline().strip()
        self.sim.stdout.close()
        if not self.port:
            raise RuntimeError("the simulator gave no port")

    def start_program(self, args=None, exe=None, env=None):
        if args is None:
            args = ["--port", self.port] if self.port else []
        with open(os.path.join(self.tmp, "kalvendo.err"), "w") as err:
            self.program = self._spawn([exe or KALVENDO] + args, env=dict(self.env, **(env or {})),
                                       stdout=subprocess.DEVNULL, stderr=err)
        self.main = self.find_window("Kalvendo")
        return self.main

    def __enter__(self):
        try:
            self._start_x()
            self._start_window_manager()
            if self.accessibility:
                self._start_bus()
            if self.script is not None or self.sim_args:
                self._start_simulator()
            if self.program_args is not False:
                self.start_program(self.program_args)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    # --- the X side ----------------------------------------------------------------
    def _run(self, args, check=True):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args[0]} failed: {result.stderr.strip()}")
        return result.stdout

    def windows(self, title):
        """Visible windows with exactly this title (Qt keeps hidden helper windows too)."""
        out = self._run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                        check=False)
        return [int(w) for w in out.split()]

    def find_window(self, title, timeout=15.0):
        return wait_for(lambda: (self.windows(title) or [None])[-1], timeout,
                        what=f"a window titled {title!r}")

    def geometry(self, window):
        """The client area on the screen: x, y, width, height."""
        out = self._run(["xwininfo", "-id", str(window)])
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def title_bar(self, window):
        """What the window manager shows: _NET_WM_NAME as set on the window (empty for a
        window that has gone meanwhile)."""
        out = self._run(["xprop", "-id", str(window), "_NET_WM_NAME"], check=False)
        _, _, value = out.partition(" = ")
        value = value.strip()
        return value[1:-1] if value.startswith('"') else value

    def capture(self, name=None):
        image = ImageGrab.grab(xdisplay=self.display).convert("RGB")
        if SHOTS and name:
            os.makedirs(SHOTS, exist_ok=True)
            image.save(os.path.join(SHOTS, name + ".png"))
        return image

    def client_capture(self, window, name=None):
        x, y, w, h = self.geometry(window)
        return self.capture(name).crop((x, y, x + w, y + h))

    # --- input through XTest -------------------------------------------------------
    def click(self, window, x, y, button=1):
        self.move(window, x, y)
        self._run(["xdotool", "click", str(button)])

    def move(self, window, x, y):
        wx, wy, _, _ = self.geometry(window)
        # xdotool's --sync waits for a motion that never comes when the pointer is there.
        self._run(["xdotool", "mousemove", str(wx + x), str(wy + y)])
        time.sleep(0.1)

    def keys(self, *keys):
        self._run(["xdotool", "key", "--delay", "40"] + list(keys))

    def type_text(self, text):
        self._run(["xdotool", "type", "--delay", "30", text])

    def active_window(self):
        out = self._run(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else None

    def activate(self, window):
        """Gives the window the focus, as a click on its title bar would, and waits until the
        window manager has."""
        self._run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        wait_for(lambda: self.active_window() == window, 5, what=f"window {window} active")

    def program_alive(self):
        return self.program is not None and self.program.poll() is None

    # --- what the main window shows ------------------------------------------------
    def online(self):
        return strip_state(self.client_capture(self.main)) == "ONLINE"

    def rows_shown(self, image=None):
        """How many of the table's rows from the top show a reading number."""
        image = image or self.client_capture(self.main)
        rows = 0
        while FIRST_ROW_TOP + (rows + 1) * ROW_HEIGHT <= TABLE[3]:
            top = FIRST_ROW_TOP + rows * ROW_HEIGHT
            box = (NR_COLUMN[0], top + 2, NR_COLUMN[1], top + ROW_HEIGHT - 1)
            if count_pixels(image, box, lambda p: dark(p, 100)) < 4:
                break
            rows += 1
        return rows

    def wait_for_readings(self, rows=1, timeout=20.0):
        """Waits until the table shows readings in its first `rows` rows."""
        wait_for(lambda: self.rows_shown() >= rows, timeout, what=f"{rows} readings in the table")

    def list_open(self):
        """Whether the port box's list is open: its entries' light ground over the readout's
        grey display."""
        image = self.client_capture(self.main)
        return count_pixels(image, (45, 110, 85, 160), lambda p: min(p) >= 200) > 1200


# --- what the screen shows -----------------------------------------------------------
def is_colour(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def count_pixels(image, box, predicate):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(image.getpixel((x, y))))


def dark(pixel, limit=60):
    return max(pixel) <= limit


def strip_state(image):
    """ONLINE (yellow caption) or OFFLINE (red caption) as the strip shows it, by colour."""
    box = (664, 6, 800, 36)  # Label1 at 9960, 120 twips in the client area
    yellow = count_pixels(image, box, lambda p: is_colour(p, (255, 255, 0), 60))
    red = count_pixels(image, box, lambda p: is_colour(p, (255, 0, 0), 60))
    if yellow > 30 and red < 5:
        return "ONLINE"
    if red > 30 and yellow < 5:
        return "OFFLINE"
    return f"unclear (yellow {yellow}, red {red})"
