// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

class QPainter;
class QRegion;

// The program's pictures, drawn as SVG and rendered at the size a control shows them.
// name is the file name without ".svg", e.g. "conn_1".
QPixmap picture(const QString &name, QSize size);

// Draws a panel's background picture at the panel's origin, into `area` alone (a paint
// event's region), one rectangle of it at a time. Clipped to one rectangle, Qt copies the
// picture line by line; clipped to several, it blends the picture span by span and hands
// the spans of a tall area to its thread pool, waking other threads at every repaint.
void drawBackground(QPainter &p, const QString &name, QSize size, const QRegion &area);
