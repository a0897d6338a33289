// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWidget>

void describe(QWidget *control, const QString &name, const QString &description)
{
    control->setAccessibleName(name);
    // An empty description leaves any description the control already had in place rather than
    // clearing it.
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

namespace {

class EnterPresses final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter arrives with KeypadModifier set, so only that flag is masked out; with
        // Shift, Ctrl or any other modifier the key passes on untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // A held key sends auto-repeats, which are swallowed without clicking, so holding Enter
        // presses the button once.
        if (!key->isAutoRepeat())
            static_cast<QAbstractButton *>(watched)->animateClick();
        // The key is consumed even when it only repeats, so neither the button nor a dialog's
        // default button also acts on it.
        return true;
    }
};

} // namespace

void pressOnEnter(QAbstractButton *button)
{
    // The filter is a child of the button and is destroyed with it; eventFilter casts watched to a
    // button, which holds because it is installed only here.
    button->installEventFilter(new EnterPresses(button));
}

void drawFocusMark(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen outlines width plus one pixels, so shrinking by one keeps the frame inside
    // rect: a 20×10 rect at 0,0 is framed from x 0 to 19 and y 0 to 9.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void tieToUnseenCaption(QWidget *box, const QString &caption)
{
    // The label is a hidden sibling of the box; only the buddy link carries the caption to the
    // screen reader.
    auto *label = new QLabel(caption, box->parentWidget());
    label->setBuddy(box);
    label->hide();
}

namespace {

// Returning nullptr leaves the widget to Qt's default interface; the class-name argument is not
// used.
QAccessibleInterface *roleFor(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // Both charts (the readout's and the graph window's) are trend charts.
    if (widget->inherits("TrendChart"))
        return new QAccessibleWidget(widget, QAccessible::Chart);
    const QString name = widget->objectName();
    // Object names must match exactly, so renaming a form's object name drops its role.
    if (name == QLatin1String("MainForm") || name == QLatin1String("GraphForm"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (name == QLatin1String("ConnectForm") || name == QLatin1String("ShowForm")
        || name == QLatin1String("DataForm"))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    return nullptr;
}

} // namespace

void installAccessibleRoles()
{
    QAccessible::installFactory(roleFor);
}
