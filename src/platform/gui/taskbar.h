// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Keeps a shown top-level window out of the task bar without tying it to another window
// (a tool window would stay above its owner). On X11 this asks the window manager for
// _NET_WM_STATE_SKIP_TASKBAR; other window systems have no such entry to avoid.
void keepOutOfTaskbar(QWidget *window);
