// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturebutton.h"

#include "accessibility.h"

#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget *parent) : QAbstractButton(parent)
{
    // Tab focus only: a mouse click does not move the focus here, which keeps the focus mark to
    // keyboard use.
    setFocusPolicy(Qt::TabFocus);
    pressOnEnter(this);
}

void PictureButton::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void PictureButton::setBoxed(bool boxed)
{
    m_boxed = boxed;
    update();
}

QSize PictureButton::sizeHint() const
{
    const int frame = m_boxed ? 2 : 0;
    // The pixmap's logical size plus two for the box: a 64×64-pixel pixmap at device ratio 2,
    // boxed, asks for 34×34.
    return m_pixmap.deviceIndependentSize().toSize() + QSize(frame, frame);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect area = rect();
    if (m_boxed) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    if (!m_pixmap.isNull()) {
        const QSize size = m_pixmap.deviceIndependentSize().toSize();
        // As a picture label shows it: centred in a box, else at the left, centred upright.
        const int x = m_boxed ? area.x() + (area.width() - size.width()) / 2 : area.x();
        const int y = area.y() + (area.height() - size.height()) / 2;
        p.drawPixmap(x, y, m_pixmap);
    }
    if (hasFocus())
        drawFocusMark(p, rect().adjusted(2, 2, -2, -2));
}

void PictureButton::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position());
    // The base handler still runs, so the button keeps tracking whether a held press is over it.
    QAbstractButton::mouseMoveEvent(event);
}
