#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line at the top of every source and script file of the repository that
# lacks it: C++ sources and headers, shell and Python scripts, CMake files, .ci/run and
# any other file that starts with a #! line. It goes after a #! line and after a Python
# coding line, which must stay within the first two lines. Running it again changes nothing.
#   tools/add-spdx.sh           add the line where it is missing
#   tools/add-spdx.sh --check   list the files without it; fails when there is any
set -euo pipefail
cd "$(dirname "$0")/.."

mode=add
case "${1:-}" in
    "") ;;
    --check) mode=check ;;
    *) echo "usage: tools/add-spdx.sh [--check]" >&2; exit 2 ;;
esac

licence="SPDX-License-Identifier: GPL-3.0-or-later"

# The comment that carries the line in a file, or nothing for a file that is no source.
comment_for() {
    local path=$1 first
    case "$path" in
        *.cpp | *.h) echo "//"; return ;;
        *.sh | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt | .ci/*) echo "#"; return ;;
    esac
    IFS= read -r first <"$path" || true
    case "$first" in
        '#!'*sh* | '#!'*python* | '#!'*perl*) echo "#" ;;
    esac
}

has_licence() {
    head -n 10 "$1" | grep -q 'SPDX-License-Identifier:'
}

add_licence() {
    local path=$1 comment=$2 tmp
    tmp=$(mktemp)
    awk -v line="$comment $licence" '
        function put() { if (!done) { print line; done = 1 } }
        NR == 1 && /^#!/ { print; next }
        NR <= 2 && /^#.*coding[:=]/ { print; next }
        { put(); print }
        END { put() }
    ' "$path" >"$tmp"
    # Written through the old file, so that its mode (an executable script) stays.
    cat "$tmp" >"$path"
    rm -f "$tmp"
}

# Tracked files and new ones that are not ignored; build folders are ignored.
missing=()
while IFS= read -r -d '' path; do
    [ -f "$path" ] && [ ! -L "$path" ] || continue
    comment=$(comment_for "$path")
    [ -n "$comment" ] || continue
    has_licence "$path" && continue
    if [ "$mode" = check ]; then
        missing+=("$path")
    else
        add_licence "$path" "$comment"
        echo "licence line added: $path"
    fi
done < <(git ls-files -z --cached --others --exclude-standard)

if [ "$mode" = check ]; then
    if [ ${#missing[@]} -gt 0 ]; then
        echo "files without an SPDX-License-Identifier line (tools/add-spdx.sh adds it):" >&2
        printf '  %s\n' "${missing[@]}" >&2
        exit 1
    fi
    echo "licence lines: every source and script file has one"
fi
