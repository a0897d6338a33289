# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a program on a headless Weston of its own: its own runtime folder and socket, an
output large enough for the main window, and nothing left running afterwards."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def main():
    runtime = tempfile.mkdtemp(prefix="kalvendo-weston-")
    os.chmod(runtime, 0o700)
    socket = "wayland-kalvendo"
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    env.update(XDG_RUNTIME_DIR=runtime)
    weston = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", f"--socket={socket}", "--idle-time=0",
         "--width=1280", "--height=1024"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        deadline = time.monotonic() + 15
        while not os.path.exists(os.path.join(runtime, socket)):
            if weston.poll() is not None or time.monotonic() > deadline:
                print("weston did not start", file=sys.stderr)
                return 1
            time.sleep(0.05)
        # A headless Weston has no seat, and Qt 6.4's Wayland text input then fails on the
        # missing input device when it draws a caret: type through the compose module.
        env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland", QT_IM_MODULE="compose")
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        os.killpg(weston.pid, signal.SIGTERM)
        try:
            weston.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(weston.pid, signal.SIGKILL)
            weston.wait()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
