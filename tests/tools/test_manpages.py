#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each program's --help against its manual page, and the project's one version number in
--version, the manual pages, NEWS and the AppStream metadata. A small page that leaves out
one option and names one --help does not know shows that the comparison finds faults."""
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ET

OPTION_SECTIONS = {"OPTIONS", "OPTIONEN"}
# An option word: -h, -?, --help, --no-line-time; not a hyphen inside a word or a number.
OPTION = re.compile(r"(?<![\w-])(--[A-Za-z][\w-]*|-[A-Za-z?])(?![\w-])")


def programs():
    """(name, binary, configured page) for each program the build made."""
    man_dir = os.environ["KALVENDO_MAN_DIR"]
    out = []
    for entry in os.environ["KALVENDO_PROGRAMS"].split(","):
        name, binary = entry.split("=", 1)
        out.append((name, binary, os.path.join(man_dir, name + ".1")))
    return out


def run(binary, *args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([binary, *args], capture_output=True, text=True, env=env, timeout=60)


def help_options(help_text):
    """The options --help lists: the words before the description on each option line."""
    found = set()
    for line in help_text.splitlines():
        if not re.match(r"^ {1,8}-", line):
            continue
        synopsis = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]
        found.update(OPTION.findall(synopsis))
    return found


def render(page):
    """The page as man shows it, in plain text, lines long enough not to break options."""
    result = subprocess.run(
        ["groff", "-k", "-man", "-Tutf8", "-P-cbou", "-rLL=300n", "-rHY=0", page],
        capture_output=True, check=True)
    text = result.stdout.decode("utf-8")
    # groff draws "\-" as a minus sign and "-" as a hyphen.
    return text.replace("\u2212", "-").replace("\u2010", "-")


def section(text, names):
    """The body of the first section whose heading is one of names."""
    body, inside = [], False
    for line in text.splitlines():
        if line and not line[0].isspace():
            if inside:
                break
            inside = line.strip() in names
        elif inside:
            body.append(line)
    return "\n".join(body)


def tagged_options(source):
    """The options that the OPTIONS section's .TP tags name, from the roff source."""
    found, inside, tag_next = set(), False, False
    for line in source.splitlines():
        if line.startswith(".SH"):
            inside = line[3:].strip().strip('"') in OPTION_SECTIONS
        elif inside and line.startswith(".TP"):
            tag_next = True
        elif inside and tag_next:
            tag_next = False
            words = line.replace("\\-", "-").replace("\\fB", " ").replace("\\fR", " ")
            found.update(OPTION.findall(words))
    return found


def disagreements(help_text, page):
    """What --help and the page's options section say differently, one line each."""
    with open(page, encoding="utf-8") as f:
        source = f.read()
    listed = help_options(help_text)
    described = set(OPTION.findall(section(render(page), OPTION_SECTIONS)))
    tagged = tagged_options(source)
    problems = []
    if not listed:
        problems.append("--help lists no option")
    problems += [f"{o}: in --help, not in the manual page's options" for o in sorted(listed - described)]
    problems += [f"{o}: in the manual page's options, not in --help" for o in sorted(tagged - listed)]
    return problems


class ManPages(unittest.TestCase):
    def test_help_and_manual_page_agree(self):
        for name, binary, page in programs():
            with self.subTest(program=name):
                result = run(binary, "--help")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(disagreements(result.stdout, page), [])

    def test_groff_finds_no_fault_in_the_pages(self):
        for name, _, page in programs():
            with self.subTest(program=name):
                result = subprocess.run(["groff", "-k", "-man", "-wmac", "-ww", "-z", page],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")

    def test_one_version_everywhere(self):
        version = os.environ["KALVENDO_VERSION"]
        for name, binary, page in programs():
            with self.subTest(program=name):
                result = run(binary, "--version")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), f"{name} {version}")
                with open(page, encoding="utf-8") as f:
                    th = next(line for line in f if line.startswith(".TH "))
                self.assertIn(f'"Kalvendo {version}"', th)
        with open(os.environ["KALVENDO_NEWS"], encoding="utf-8") as f:
            self.assertRegex(f.readline(), rf"^kalvendo \({re.escape(version)}\) ")
        releases = ET.parse(os.environ["KALVENDO_METAINFO"]).getroot().find("releases")
        self.assertEqual(releases[0].get("version"), version)

    def test_a_missing_or_extra_option_is_found(self):
        help_text = (
            "Usage: prog [options]\n"
            "  -h, --help        show this\n"
            "  --port DEVICE     open DEVICE; see --count\n"
            "  --no-line-time    no line time\n"
            "                    --count goes on a line of its own here\n")
        page = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"fixture-{os.getpid()}.1")
        with open(page, "w", encoding="utf-8") as f:
            f.write('.TH PROG 1\n.SH NAME\nprog \\- fixture\n.SH OPTIONS\n'
                    '.TP\n.BR \\-h ", " \\-\\-help\nShow this.\n'
                    '.TP\n.B \\-\\-no\\-line\\-time\nNo line time.\n'
                    '.TP\n.BI \\-\\-speed " x"\nUnknown to --help.\n'
                    '.SH EXAMPLES\nprog \\-\\-port /dev/ttyUSB0\n')
        try:
            self.assertEqual(help_options(help_text), {"-h", "--help", "--port", "--no-line-time"})
            self.assertEqual(disagreements(help_text, page), [
                "--port: in --help, not in the manual page's options",
                "--speed: in the manual page's options, not in --help",
            ])
        finally:
            os.remove(page)


if __name__ == "__main__":
    unittest.main()
