#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks it without a container: its contents, lintian (no
# error, no warning; the info tags it leaves are shown), the desktop entry, the AppStream
# metadata, the hardening of the binaries, that the program unpacked into a scratch root
# starts, and that every source and script file carries its licence line.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    >/dev/null
cmake --build "$build_dir" -j "${JOBS:-2}"
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build_dir"/kalvendo_*.deb | head -n 1)
echo "package: $deb"
ddeb=$(ls -t "$build_dir"/kalvendo-dbgsym_*.ddeb 2>/dev/null | head -n 1 || true)
if [ -z "$ddeb" ]; then
    echo "no debug symbol package (kalvendo-dbgsym) beside the package" >&2
    exit 1
fi
echo "debug symbols: $ddeb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Section\):/  \1:/p'

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/kalvendo ./usr/bin/kalvendo-metersim \
            ./usr/share/applications/kalvendo.desktop \
            ./usr/share/icons/hicolor/scalable/apps/kalvendo.svg \
            ./usr/share/icons/hicolor/48x48/apps/kalvendo.png \
            ./usr/share/icons/hicolor/256x256/apps/kalvendo.png \
            ./usr/lib/udev/rules.d/70-kalvendo.rules \
            ./usr/bin/kalvendo-log \
            ./usr/share/man/man1/kalvendo.1.gz \
            ./usr/share/man/man1/kalvendo-metersim.1.gz \
            ./usr/share/man/man1/kalvendo-log.1.gz \
            ./usr/share/metainfo/org.kalvendo.Kalvendo.metainfo.xml \
            ./usr/share/doc/kalvendo/copyright \
            ./usr/share/doc/kalvendo/changelog.gz \
            ./usr/share/doc/kalvendo/LICENSE; do
    if ! grep -qx "$path" <<<"$contents"; then
        echo "missing from the package: $path" >&2
        exit 1
    fi
done
echo "contents: all expected files present"
debug_files=$(dpkg-deb --contents "$ddeb" | awk '{print $6}')
if ! grep -q '^\./usr/lib/debug/\.build-id/.*\.debug$' <<<"$debug_files"; then
    echo "the debug symbol package holds no debug files" >&2
    exit 1
fi

# Errors and warnings fail; the info tags are printed for a look. Lintian prints nothing
# for a package it has nothing to say about.
echo "lintian:"
lintian --display-info --fail-on error,warning "$deb" "$ddeb"
echo "lintian: no error, no warning"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/kalvendo.desktop"
echo "desktop entry: valid"
appstreamcli validate --strict --no-net \
    "$root/usr/share/metainfo/org.kalvendo.Kalvendo.metainfo.xml"
# Hardening. Debian 12 builds its C start files (crt1.o) without the CET marks, so no
# program linked there can show control-flow protection. hardening-check sees
# fortification only where the compiler turned a call into its checked form, which it
# does when it knows the size of the destination; the window program has no such call
# (its copies go through Qt's containers, its reads fill buffers of the size they name),
# so for it the flag is read from the compiler's command lines, which must all carry it.
hardening-check --nocfprotection "$root"/usr/bin/kalvendo-metersim "$root"/usr/bin/kalvendo-log
hardening-check --nocfprotection --nofortify "$root"/usr/bin/kalvendo
python3 - "$build_dir/compile_commands.json" <<'PY'
import json
import sys

flags = ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong")
with open(sys.argv[1], encoding="utf-8") as f:
    commands = json.load(f)
unhardened = [c["file"] for c in commands if not all(flag in c["command"] for flag in flags)]
if not commands or unhardened:
    sys.exit("compiled without " + " ".join(flags) + ":\n  " + "\n  ".join(unhardened))
print(f"compiler flags: {len(commands)} sources built with " + " ".join(flags))
PY
for program in kalvendo kalvendo-metersim kalvendo-log; do
    if ! file "$root/usr/bin/$program" | grep -q ', stripped'; then
        echo "$program is not stripped in the package" >&2
        exit 1
    fi
done
grep -q 'TAG+="uaccess"' "$root/usr/lib/udev/rules.d/70-kalvendo.rules"
file "$root/usr/share/icons/hicolor/48x48/apps/kalvendo.png" | grep -q '48 x 48'
QT_QPA_PLATFORM=offscreen "$root/usr/bin/kalvendo" --version
tools/add-spdx.sh --check
echo "package checks passed"
