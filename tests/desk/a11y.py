# SPDX-License-Identifier: GPL-3.0-or-later
"""The accessibility tree of the program on the desk, as a screen reader sees it (AT-SPI
over the desk's private session bus)."""

import os
import time

_registry = None


def connect(desk):
    """Points this process at the desk's bus; pyatspi is loaded only then."""
    global _registry
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = desk.env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["DISPLAY"] = desk.display
    import pyatspi
    _registry = pyatspi
    return pyatspi


def application(name="kalvendo", timeout=15.0):
    pyatspi = _registry
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    raise AssertionError(f"no application {name!r} on the accessibility bus")


def walk(node, depth=0, limit=12):
    if node is None or depth > limit:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1, limit)


def has_state(node, state):
    return node.getState().contains(state)


def focused(app):
    pyatspi = _registry
    for node in walk(app):
        if has_state(node, pyatspi.STATE_FOCUSED):
            return node
    return None


def role(node):
    return node.getRoleName()


def describe(node):
    return f"{role(node)} {node.name!r}" if node is not None else "nothing"
