// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtmessagebox.h"

#include "windowsize.h"

#include "core/dialogs/modalgate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

// A question ("Möchten Sie abspeichern?") is answered by "Ja" or "Nein" only. Qt takes
// Escape and the close button for "Nein", and "Nein" may throw the log away: there they
// do nothing.
class KalvendoBox final : public QMessageBox {
public:
    KalvendoBox(const QString &text, StandardButtons buttons, QWidget *parent)
        : QMessageBox(NoIcon, QStringLiteral("Kalvendo"), text, buttons, parent),
          m_question(buttons.testFlag(No))
    {
    }

protected:
    bool event(QEvent *e) override
    {
        const bool handled = QMessageBox::event(e);
        // QMessageBox fixes its size again whenever it is shown or its text changes.
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest)
            allowMaximizedOnWayland(this);
        return handled;
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (m_question && e->matches(QKeySequence::Cancel)) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        if (m_question) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    bool m_question;
};

int run(
    ModalGate &modal, QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    KalvendoBox box(text, buttons, parent);
    ModalGate::Scope open(modal);
    return box.exec();
}

} // namespace

bool QtMessageBox::askYesNo(const QString &text)
{
    return run(m_modal, m_parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBox::tell(const QString &text)
{
    run(m_modal, m_parent, text, QMessageBox::Ok);
}
