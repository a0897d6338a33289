# SPDX-License-Identifier: GPL-3.0-or-later
"""The accessibility tree of the program on the desk, as a screen reader sees it (AT-SPI
over the desk's private session bus)."""

import os
import time

_registry = None


def connect(desk):
    """Points this process at the desk's bus; pyatspi is loaded only then. libatspi keeps
    the first bus it finds for the life of the process, so one process serves one desk
    with accessibility."""
    global _registry
    address = desk.env["DBUS_SESSION_BUS_ADDRESS"]
    if _registry is not None and os.environ.get("DBUS_SESSION_BUS_ADDRESS") != address:
        raise RuntimeError("AT-SPI is bound to an earlier desk's bus: run this test in a "
                           "process of its own")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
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
    """The control with the keyboard focus in the active window. Qt marks a table's current
    cell focused even while the table itself is not, so cells do not count."""
    pyatspi = _registry
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    active = [w for w in windows if w is not None and has_state(w, pyatspi.STATE_ACTIVE)]
    for window in active or windows:
        for node in walk(window):
            if has_state(node, pyatspi.STATE_FOCUSED) \
                    and node.getRole() != pyatspi.ROLE_TABLE_CELL:
                return node
    return None


def role(node):
    return node.getRoleName()


def describe(node):
    return f"{role(node)} {node.name!r}" if node is not None else "nothing"


def spoken_name(node):
    """What a screen reader names a control by: the label it is tied to (a combo box's own
    name is its text), else its name."""
    pyatspi = _registry
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets():
            return relation.getTarget(0).name
    return node.name


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def find(app, role_name, name):
    for node in walk(app):
        if role(node) == role_name and spoken_name(node) == name:
            return node
    return None
