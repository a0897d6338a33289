// SPDX-License-Identifier: GPL-3.0-or-later
#include "portbox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWheelEvent>

PortBox::PortBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_pickArmed) {
            m_pickArmed = false;
            emit picked(index);
        }
    });
}

void PortBox::setPortText(const QString &name)
{
    const int entry = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0)
        setCurrentIndex(entry);
    setEditText(name);
}

void PortBox::armPick()
{
    m_pickArmed = true;
    // The activation, if any, comes while this event is handled; whatever comes later
    // (a focus change, Enter) is no pick.
    QTimer::singleShot(0, this, [this] { m_pickArmed = false; });
}

void PortBox::showPopup()
{
    // A click on an entry, or Enter or Space on it, picks it; the list's own handling
    // closes it and then reports the activation.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    QComboBox::showPopup();
}

bool PortBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() || watched == view()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            armPick();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
                || key == Qt::Key_Select)
                armPick();
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void PortBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Not handed on: the box would report the text as picked when it matches an entry.
        event->accept();
        emit enterPressed();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!(event->modifiers() & Qt::AltModifier))
            armPick();
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
    m_pickArmed = false;
}

void PortBox::wheelEvent(QWheelEvent *event)
{
    // A notch over the closed box would step the entry and report it as picked.
    event->ignore();
}
