// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QLabel>

#include <functional>

// The reading in the meter's large digits: a QLabel that shows exactly what a QLabel shows,
// for less work. Glyphs this large are too big for Qt's glyph cache, so a label's text
// drawing fills every glyph's outline anew with each reading, about half of all the
// instructions a reading costs. Here the text is drawn as a QLabel draws it, but onto a
// recorder that keeps the outlines instead of filling them; each glyph's outline is then
// filled once into an image, kept by the outline's exact points and its place on the
// device, and copied to the screen from there.
//
// The outlines are fetched anew at each paint, the same way as the label's own drawing
// fetches them, because the font's hinting does not always give a glyph the same outline:
// it depends on what else the program drew before. A kept image is used only for exactly
// the outline it was filled from, so the pixels are those the label's drawing gives.
class ValueLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Filled {
        QImage image;
        QPoint offset; // where it goes on the label
    };
    // The kept fill of the glyph `key` names; `outline` builds its outline, when it is
    // filled for the first time.
    const Filled &filled(const QByteArray &key, const std::function<QPainterPath()> &outline,
        QPoint toDevice, const QBrush &brush, bool antialiased);

    // By the glyph's points, its device offset, the brush; the least used goes first.
    QCache<QByteArray, Filled> m_filled;
};
