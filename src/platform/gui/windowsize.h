// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class QWidget;

// Whether the program draws on a Wayland compositor. There Qt draws the title bar itself,
// with a maximize button even on a fixed-size window, and a compositor that maximizes a
// window of fixed size ends the program for a buffer of the wrong size.
bool onWayland();

// Keeps a window at its client size in the normal state. On X11 the size is fixed; on
// Wayland the window has no maximum size, so that it may take the maximized state (its
// contents stay at their places), and it returns to its size in the normal state.
void keepClientSize(QWidget *window, QSize size);

// Lifts the maximum size that Qt's own fixed-size windows (message boxes) set on
// themselves, on Wayland only. Call it after the window has sized itself.
void allowMaximizedOnWayland(QWidget *window);

// Places a window in the middle of the available area of its screen, but never with its
// top-left corner (the title bar's, as move() places a window's frame) off that area: a
// window larger than the screen, as a large scale factor makes it, shows its title bar and
// its top first.
void placeOnScreen(QWidget *window);
