// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The signals that end a run: SIGINT (Ctrl+C), SIGTERM (a stop from the system, systemd or
// a logout) and SIGHUP (a closed terminal). They are taken as events of the main loop, so
// that the port is closed as a normal end closes it, and a line or a dialog is never cut in
// the middle. Call before any thread starts: every thread inherits the block, and none of
// them is picked to take the signal. Returns a signalfd to watch, or -1.
int blockEndingSignals();

// Takes one signal that waits on the signalfd: its number, or 0 when none waits.
int takeEndingSignal(int signalFd);
