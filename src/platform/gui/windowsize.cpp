// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowsize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Gives a Wayland window its size back whenever it is in the normal state: after it left
// the maximized state, or when the user dragged its border.
class NormalSizeKeeper final : public QObject {
public:
    // The keeper is parented to the window, so it is deleted with it; m_size is the client size it
    // restores.
    NormalSizeKeeper(QWidget *window, QSize size) : QObject(window), m_window(window), m_size(size)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The check waits for a zero-delay timer, so it sees the state and size the window has
        // once the event is handled.
        if (watched == m_window
            && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize))
            QTimer::singleShot(0, this, [this] {
                // The resize raises another Resize event, which then finds the sizes equal and
                // stops.
                if (m_window->windowState() == Qt::WindowNoState && m_window->size() != m_size)
                    m_window->resize(m_size);
            });
        // Returning false lets every event reach the window as usual.
        return false;
    }

private:
    QWidget *m_window;
    QSize m_size;
};

} // namespace

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void keepClientSize(QWidget *window, QSize size)
{
    if (!onWayland()) {
        window->setFixedSize(size);
        return;
    }
    // The minimum keeps the user from dragging the window smaller; the keeper takes back any
    // enlargement in the normal state.
    window->setMinimumSize(size);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size);
    window->installEventFilter(new NormalSizeKeeper(window, size));
}

void allowMaximizedOnWayland(QWidget *window)
{
    if (onWayland())
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void placeOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint centred = area.center() - window->rect().center();
    // Example: area 0,0 1920x1040 and a window 2400 wide: the centre x is 959 - 1199 = -240, which
    // is clamped to 0.
    window->move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}
