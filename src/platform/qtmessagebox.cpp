/*
 * Shows a text in a modal Qt message box titled Kalvendo, without an icon, and holds the
 * ModalGate's scope open for exactly as long as the box runs.
 */
#include "qtmessagebox.h"

#include "meterlink/modalgate.h"

#include <QMessageBox>

namespace {

int run(
    ModalGate &modal, QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kalvendo"), text, buttons, parent);
    // The scope is opened after the box is built and lives until exec() returns, so the gate
    // covers the whole time the box waits for an answer.
    ModalGate::Scope open(modal);
    return box.exec();
}

} // namespace

bool QtMessageBox::askYesNo(const QString &text)
{
    // Any answer other than Yes, such as closing the box, counts as No.
    return run(m_modal, m_parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBox::tell(const QString &text)
{
    run(m_modal, m_parent, text, QMessageBox::Ok);
}
