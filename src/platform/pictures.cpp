// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.h"

#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QSvgRenderer>

// Q_INIT_RESOURCE is called from a plain function at global scope, as Qt requires outside any
// namespace.
static void initPictureResources()
{
    Q_INIT_RESOURCE(pictures);
}

QPixmap picture(const QString &name, QSize size)
{
    static bool initialised = false;
    if (!initialised) {
        // The resources are registered on the first call only.
        initPictureResources();
        initialised = true;
    }
    static QHash<QString, QPixmap> cache;
    // Example key: "conn_1@32x32". Each name and size is rendered once and kept for the rest of
    // the process.
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(size.width()).arg(size.height());
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // A missing or invalid SVG gives a transparent pixmap, which is cached like any other.
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
    }
    cache.insert(key, pixmap);
    return pixmap;
}

void drawBackground(QPainter &p, const QPixmap &picture, const QRegion &area)
{
    // The pixmap is drawn at the origin once per rectangle of the region, clipped to it. Clipping
    // is switched off afterwards.
    for (const QRect &rect : area) {
        p.setClipRect(rect);
        p.drawPixmap(0, 0, picture);
    }
    p.setClipping(false);
}
