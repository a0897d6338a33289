// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAbstractButton;
class QPainter;
class QRect;
class QWidget;

// What a screen reader says of a control: its name and, where a key works it, how.
void describe(QWidget *control, const QString &name, const QString &description = {});

// Enter and Return press the button as Space does. Qt's push buttons take Enter only in
// dialogs and tool buttons never; keyboard users expect it of every button.
void pressOnEnter(QAbstractButton *button);

// The keyboard focus on a picture or a chart: a one-pixel dotted frame along the inside of
// rect, in black, drawn over what is there and filling nothing, so that the control keeps
// its look (the style's own mark tints the whole control).
void drawFocusMark(QPainter &painter, const QRect &rect);

// Ties a box that has no caption on screen to a caption that is never shown. Screen
// readers name a combo box by the label it is tied to (its own name is its text), so
// this is how such a box gets a name.
void tieToUnseenCaption(QWidget *box, const QString &caption);

// Gives the program's windows, panels and charts the roles a screen reader expects (a
// window, a pane, a chart) instead of Qt's "filler" for a plain widget. The windows and panels are
// told apart by their object names; call once, before the first window is shown.
void installAccessibleRoles();
