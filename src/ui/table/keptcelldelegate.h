// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QStyledItemDelegate>

// The reading table's cells, each look drawn once and copied after. A cell's text is laid
// out and shaped twice with each paint (once to place it, once to draw it), which is most
// of the work of the new row a reading adds. Most cells of that row repeat one drawn
// before: the function and the unit nearly always, the stamp within a second, a steady
// value. A plain cell (text only, on the view's plain background, painted into the
// window's backing store without a transformation beyond a whole-pixel move) is drawn as
// the view draws it, onto that background, into an image of its own; the image is kept by
// everything the drawing depends on and copied into place. Any other cell is drawn as a
// QStyledItemDelegate draws it.
class KeptCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KeptCellDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    // Everything a plain cell's drawing depends on.
    struct Look {
        QString text;
        QFont font;
        QSize size;
        qint64 palette = 0;
        quintptr style = 0;
        uint state = 0, features = 0, alignment = 0, renderHints = 0;
        int elide = 0, direction = 0, format = 0;
        bool decorationSelected = false;
        QRgb background = 0, pen = 0;
        bool operator==(const Look &) const = default;
    };
    friend size_t qHash(const Look &look, size_t seed) noexcept;

    mutable QCache<Look, QImage> m_kept;
};
