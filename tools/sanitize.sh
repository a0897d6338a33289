#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# whole test suite in that build. The long pseudo-terminal soak and the desk tests run only
# in the normal build (labels "soak" and "desk").
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SAN_BUILD_DIR:-build-asan}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALVENDO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-2}"
export QT_QPA_PLATFORM=offscreen
# Leaks of the system's font and GUI libraries at exit are not ours to mend.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The desk tests drive the real program on an X server, where the system's keyboard
# library trips the strict string checks; they run in the normal build.
ctest --test-dir "$build_dir" --output-on-failure -j 2 -LE 'soak|desk'
