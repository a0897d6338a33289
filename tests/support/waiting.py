# SPDX-License-Identifier: GPL-3.0-or-later
"""Waiting in the Python rigs: for what the test can see, never for a fixed time."""

import time


def wait_for(condition, timeout=10.0, step=0.05, what="condition"):
    """Returns condition()'s first true value; fails the test after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(step)
