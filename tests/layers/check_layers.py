#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the #include lines of src/ against the layers the build defines.

Each library's members come from its one source list in the CMakeLists.txt files under
src/. A source may include headers of its own library and of the libraries below it, and
of the Qt modules its layer links; the forms may not include each other in a cycle.

    check_layers.py SRC_DIR QT_INCLUDE_DIR

prints one line per violation and exits 1 when there is any.
"""
import os
import re
import sys

# What each library may include: the libraries (itself included) and the Qt modules.
LAYERS = {
    "kalvendo_core": (["kalvendo_core"], ["QtCore"]),
    "kalvendo_platform_serial": (
        ["kalvendo_core", "kalvendo_platform_serial"],
        ["QtCore", "QtSerialPort"],
    ),
    "kalvendo_platform_gui": (
        ["kalvendo_core", "kalvendo_platform_gui"],
        ["QtCore", "QtGui", "QtWidgets", "QtSvg", "QtPrintSupport"],
    ),
    "kalvendo_forms": (
        ["kalvendo_core", "kalvendo_platform_serial", "kalvendo_platform_gui", "kalvendo_forms"],
        None,  # any Qt module
    ),
    # The headless logger: the core and the serial line, never a window.
    "kalvendo-log": (
        ["kalvendo_core", "kalvendo_platform_serial", "kalvendo-log"],
        ["QtCore"],
    ),
}
FORMS = "kalvendo_forms"

TARGET = re.compile(r"\b(add_library|qt_add_executable|add_executable)\s*\(\s*([\w-]+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def source_lists(src):
    """Maps each file under src (relative path) to the target whose list names it."""
    members, errors = {}, []
    for folder, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        text = read(os.path.join(folder, "CMakeLists.txt"))
        text = re.sub(r"#.*", "", text)
        for _, target, body in TARGET.findall(text):
            for word in body.split():
                if not word.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.normpath(os.path.join(folder, word)), src)
                if path in members:
                    errors.append(f"{path}: listed by both {members[path]} and {target}")
                members[path] = target
    return members, errors


def qt_headers(qt_include):
    """Maps each Qt header name (QString, qstring.h) to its module (QtCore)."""
    headers = {}
    for module in os.listdir(qt_include):
        folder = os.path.join(qt_include, module)
        if module.startswith("Qt") and os.path.isdir(folder):
            for name in os.listdir(folder):
                headers.setdefault(name, module)
                headers[f"{module}/{name}"] = module
    return headers


def resolve(src, including, name):
    """The src-relative path a quoted include names, or None."""
    root = os.path.abspath(src)
    for base in (os.path.dirname(os.path.join(root, including)), root):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path) and os.path.commonpath([path, root]) == root:
            return os.path.relpath(path, root)
    return None


def form_module(path):
    """Files of one form share a module: showform.h, showform.cpp, showform_chart.cpp."""
    folder, name = os.path.split(os.path.splitext(path)[0])
    return os.path.join(folder, name.split("_")[0])


def find_cycles(edges):
    """Strongly connected groups of more than one module (Tarjan)."""
    index, low, stack, on_stack, cycles = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for succ in edges.get(node, ()):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                cycles.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return cycles


def check(src, qt_include):
    members, errors = source_lists(src)
    qt = qt_headers(qt_include)
    edges = {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), src)
            target = members.get(path)
            if target is None:
                errors.append(f"{path}: in no library's source list")
                continue
            libraries, modules = LAYERS.get(target, (None, None))
            text = read(os.path.join(src, path))
            for kind, header in INCLUDE.findall(text):
                if kind == '"':
                    found = resolve(src, path, header)
                    if found is None:
                        errors.append(f"{path}: includes \"{header}\", which is no file of src/")
                        continue
                    used = members.get(found)
                    if libraries is not None and used not in libraries:
                        errors.append(f"{path} ({target}) includes {found} ({used})")
                    if target == FORMS and used == FORMS and form_module(found) != form_module(path):
                        edges.setdefault(form_module(path), set()).add(form_module(found))
                elif modules is not None and header in qt and qt[header] not in modules:
                    errors.append(f"{path} ({target}) includes <{header}> ({qt[header]})")
    for group in find_cycles(edges):
        errors.append("forms include each other in a cycle: " + " -> ".join(group))
    return errors


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    errors = check(argv[1], argv[2])
    for line in errors:
        print(line)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
