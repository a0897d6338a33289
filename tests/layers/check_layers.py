#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the #include lines of src/ against its layers.

A folder whose CMakeLists.txt builds a target (a library or a program) is a layer, and
every source below it belongs to that target, which lists it in its one source list. What
a layer may include follows from what its target links: its own headers, those of the
project's libraries it links (and they link), and the Qt modules among all of those. The
first subfolder of a layer is a feature; the features of one layer never include each
other in a circle.

    check_layers.py SRC_DIR QT_INCLUDE_DIR [QT_CMAKE_DIR]

QT_CMAKE_DIR, the folder of Qt's CMake packages, tells which Qt modules each module
brings along (Widgets brings Gui and Core).

prints one line per violation and exits 1 when there is any.
"""
import os
import re
import sys

TARGET = re.compile(r"\b(add_library|qt_add_executable|add_executable)\s*\(\s*([\w-]+)([^)]*)\)", re.S)
LINKS = re.compile(r"\btarget_link_libraries\s*\(\s*([\w-]+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
QT_TARGET = re.compile(r"^Qt6::(\w+)$")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Layer:
    def __init__(self, folder, target):
        self.folder = folder  # relative to src, "" for src itself
        self.target = target
        self.sources = set()
        self.links = set()


def find_layers(src):
    """The layers by folder, and the faults of their CMakeLists."""
    layers, errors = {}, []
    for folder, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        rel = os.path.relpath(folder, src)
        rel = "" if rel == "." else rel
        text = re.sub(r"#.*", "", read(os.path.join(folder, "CMakeLists.txt")))
        targets = TARGET.findall(text)
        if not targets:
            continue
        if len(targets) > 1:
            names = ", ".join(t for _, t, _ in targets)
            errors.append(f"{rel or '.'}/CMakeLists.txt builds more than one target: {names}")
        _, target, body = targets[0]
        layer = Layer(rel, target)
        for word in body.split():
            if not word.endswith((".h", ".cpp")):
                continue
            path = os.path.normpath(os.path.join(rel, word))
            if layer_folder_of(path, [rel]) != rel or path.startswith(".."):
                errors.append(f"{path}: listed by {target}, whose folder it is not in")
            layer.sources.add(path)
        for name, body in LINKS.findall(text):
            if name == target:
                layer.links.update(w for w in body.split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE"))
        layers[rel] = layer
    return layers, errors


def layer_folder_of(path, folders):
    """The nearest folder among `folders` that holds path."""
    best = None
    for folder in folders:
        if folder == "" or path == folder or path.startswith(folder + os.sep):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def qt_module_deps(qt_cmake):
    """Maps each Qt module (QtWidgets) to the modules it links (QtCore, QtGui), as Qt's
    CMake packages declare them."""
    deps = {}
    if not qt_cmake or not os.path.isdir(qt_cmake):
        return deps
    declared = re.compile(r'set\(__qt_(\w+)_target_deps "([^"]*)"\)')
    for package in os.listdir(qt_cmake):
        path = os.path.join(qt_cmake, package, package + "Dependencies.cmake")
        if not package.startswith("Qt6") or not os.path.isfile(path):
            continue
        for module, body in declared.findall(read(path)):
            names = re.findall(r"Qt6(\w+)\\?;", body + ";")
            deps["Qt" + module] = {"Qt" + n for n in names}
    return deps


def closure(layers, qt_deps):
    """For each layer: the targets it may use (itself and what it links, transitively) and
    the Qt modules among them, with the modules those bring along."""
    by_target = {layer.target: layer for layer in layers.values()}
    allowed = {}
    for layer in layers.values():
        targets, modules, todo = set(), set(), [layer.target]
        while todo:
            name = todo.pop()
            if name in targets:
                continue
            targets.add(name)
            for link in by_target[name].links:
                if link in by_target:
                    todo.append(link)
                elif QT_TARGET.match(link):
                    modules.add("Qt" + QT_TARGET.match(link).group(1))
        todo = list(modules)
        while todo:
            for dep in qt_deps.get(todo.pop(), ()):
                if dep not in modules:
                    modules.add(dep)
                    todo.append(dep)
        allowed[layer.target] = (targets, modules)
    return allowed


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


def feature_of(path, layer_folder):
    """The first subfolder of the layer that holds path; the layer itself for its own files."""
    inner = os.path.relpath(path, layer_folder) if layer_folder else path
    parts = inner.split(os.sep)
    return os.path.join(layer_folder, parts[0]) if len(parts) > 1 else layer_folder


def find_cycles(edges):
    """Strongly connected groups of more than one node (Tarjan)."""
    index, low, stack, on_stack, cycles = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(edges.get(node, ())):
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


def check(src, qt_include, qt_cmake=None):
    layers, errors = find_layers(src)
    allowed = closure(layers, qt_module_deps(qt_cmake))
    qt = qt_headers(qt_include)
    folders = list(layers)
    edges = {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), src)
            home = layer_folder_of(path, folders)
            if home is None or path not in layers[home].sources:
                errors.append(f"{path}: in no library's source list")
                continue
            layer = layers[home]
            targets, modules = allowed[layer.target]
            for kind, header in INCLUDE.findall(read(os.path.join(src, path))):
                if kind == '"':
                    found = resolve(src, path, header)
                    if found is None:
                        errors.append(f"{path}: includes \"{header}\", which is no file of src/")
                        continue
                    used_folder = layer_folder_of(found, folders)
                    used = layers[used_folder].target if used_folder is not None else None
                    if used not in targets:
                        errors.append(f"{path} ({layer.target}) includes {found} ({used})")
                    elif used_folder == home:
                        a, b = feature_of(path, home), feature_of(found, home)
                        if a != b:
                            edges.setdefault(a, set()).add(b)
                elif header in qt and qt[header] not in modules:
                    errors.append(f"{path} ({layer.target}) includes <{header}> ({qt[header]})")
    for group in find_cycles(edges):
        errors.append("features include each other in a circle: " + " -> ".join(group))
    return errors


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    errors = check(*argv[1:])
    for line in errors:
        print(line)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
