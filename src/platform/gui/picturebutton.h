// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A picture that acts as a button, like the picture controls the forms were drawn with:
// it shows a pixmap (in a one-pixel box, if asked) and reports clicks, presses, releases
// and pointer movements. It is a real button besides: Tab reaches it, Space and Enter
// press it, a screen reader finds it by its name with a "press" action, and while it has
// the keyboard focus a dotted mark shows inside its edge. A click of the mouse does not
// take the focus, so the mark appears only for the keyboard and the look stays the
// pictures' own.
class PictureButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }
    // A one-pixel black box around the picture, the picture centred in it.
    void setBoxed(bool boxed);

    QSize sizeHint() const override;

signals:
    void moved(QPointF position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPixmap m_pixmap;
    bool m_boxed = false;
};
