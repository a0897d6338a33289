// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.h"

#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QSvgRenderer>

static void initPictureResources()
{
    // Q_INIT_RESOURCE has to be called from the global namespace, so it sits outside the anonymous
    // namespace.
    Q_INIT_RESOURCE(pictures);
}

namespace {

QString pictureKey(const QString &name, QSize size)
{
    // Each size of a picture gets its own entry, e.g. "conn_1@32x24" and "conn_1@16x12".
    return QStringLiteral("%1@%2x%3").arg(name).arg(size.width()).arg(size.height());
}

QImage rendered(const QString &name, QSize size)
{
    // The resources are registered once, on the first render, before any ":/pictures/" path is
    // read.
    static bool initialised = false;
    if (!initialised) {
        initPictureResources();
        initialised = true;
    }
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A missing or unreadable SVG gives a fully transparent image of the requested size rather
    // than a null one.
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
    }
    return image;
}

bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        // Reading scan lines as QRgb relies on the 32-bit format that rendered() produces.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

QPixmap picture(const QString &name, QSize size)
{
    // Entries stay for the life of the program; each new name and size pair adds one.
    static QHash<QString, QPixmap> cache;
    const QString key = pictureKey(name, size);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QPixmap pixmap = QPixmap::fromImage(rendered(name, size));
    cache.insert(key, pixmap);
    return pixmap;
}

void drawBackground(QPainter &p, const QString &name, QSize size, const QRegion &area)
{
    // Kept as an image of its own, not as a picture(): a background without a see-through
    // pixel is kept opaque, so that drawing it copies its lines instead of blending them.
    static QHash<QString, QImage> kept;
    const QString key = pictureKey(name, size);
    auto it = kept.find(key);
    if (it == kept.end()) {
        QImage image = rendered(name, size);
        // Only when all pixels have alpha 255 is the image converted; a single see-through pixel
        // keeps it blended.
        if (allOpaque(image))
            image.convertTo(QImage::Format_RGB32);
        it = kept.insert(key, image);
    }
    for (const QRect &rect : area) {
        p.setClipRect(rect);
        p.drawImage(0, 0, *it);
    }
    // Clipping is switched off so later drawing with p is not confined to the last rectangle.
    p.setClipping(false);
}
