// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

// `widget` painted into a fresh image: only `area`, or the whole widget.
inline QImage paintedArea(QWidget &widget, const QRegion &area)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta); // a colour none of the panels use
    widget.render(&image, area.boundingRect().topLeft(), area); // where it lies
    return image;
}

// Whether `area` (one rectangle or several), repainted alone, shows what a repaint of the
// whole widget shows there.
inline bool paintsLikeWhole(QWidget &widget, const QRegion &area)
{
    const QImage part = paintedArea(widget, area);
    const QImage whole = paintedArea(widget, QRegion(widget.rect()));
    for (const QRect &r : area)
        if (part.copy(r) != whole.copy(r))
            return false;
    return true;
}

// Whether every small area of `within`, repainted alone, shows what a repaint of the whole
// widget shows there. A widget that leaves out what lies outside the area being repainted
// must never leave out a pixel inside it. Returns the first area that differs, or an empty
// rectangle.
inline QRect firstAreaUnlikeWhole(QWidget &widget, const QRect &within, QSize tile)
{
    const QImage whole = paintedArea(widget, QRegion(widget.rect()));
    for (int y = within.top(); y <= within.bottom(); y += tile.height())
        for (int x = within.left(); x <= within.right(); x += tile.width()) {
            const QRect area = QRect(QPoint(x, y), tile) & within;
            if (paintedArea(widget, QRegion(area)).copy(area) != whole.copy(area))
                return area;
        }
    return {};
}

inline QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
