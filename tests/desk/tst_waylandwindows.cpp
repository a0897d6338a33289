// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program on a Wayland compositor, taken to the maximized state and
// back: the compositor asks for a buffer of its size, and a window that cannot give one
// ends the program with a protocol error. Runs on a headless Weston (run_on_weston.py).
#include "mainrig.h"

#include "core/dialogs/modalgate.h"
#include "platform/gui/qtfiledialog.h"
#include "platform/gui/qtmessagebox.h"
#include "ui/graph/graphform.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Maximized as the title bar's button would ask, then normal again.
void maximizeAndBack(QWidget *window, std::optional<QSize> normalSize)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWindow *handle = window->windowHandle();
    handle->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(handle->windowStates() & Qt::WindowMaximized);
    QTest::qWait(400); // frames drawn at the maximized size reach the compositor
    QVERIFY(window->width() > 0);
    handle->setWindowStates(Qt::WindowNoState);
    QTRY_VERIFY(!(handle->windowStates() & Qt::WindowMaximized));
    if (normalSize)
        QTRY_COMPARE(window->size(), *normalSize);
}

// Runs check on the modal window that comes up next, then closes it.
void onNextModal(std::function<void(QWidget *)> check)
{
    QTimer::singleShot(0, [check] {
        QWidget *modal = nullptr;
        QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
        check(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

} // namespace

class TestWaylandWindows : public QObject {
    Q_OBJECT
private slots:
    void onWayland() { QVERIFY(QGuiApplication::platformName().startsWith("wayland")); }
    void mainWindowAndGraphWindow();
    void messageBoxAndSaveDialog();
};

void TestWaylandWindows::mainWindowAndGraphWindow()
{
    MainRig rig;
    MainForm &form = rig.load();
    maximizeAndBack(&form, MainForm::clientSize);
    form.openGraphForm();
    maximizeAndBack(form.graphForm(), GraphForm::clientSize);
    QCOMPARE(form.size(), MainForm::clientSize);
}

void TestWaylandWindows::messageBoxAndSaveDialog()
{
    MainRig rig;
    MainForm &form = rig.load();
    ModalGate modal;
    QtMessageBox messages(modal, &form);
    bool boxSeen = false;
    onNextModal([&](QWidget *box) {
        maximizeAndBack(box, std::nullopt);
        boxSeen = true;
    });
    messages.tell(QStringLiteral("Ein Hinweis"));
    QVERIFY(boxSeen);

    QtFileDialog files(modal, &form);
    bool dialogSeen = false;
    onNextModal([&](QWidget *dialog) {
        maximizeAndBack(dialog, std::nullopt);
        dialogSeen = true;
    });
    files.askSaveFileName(QStringLiteral("Save"), QStringLiteral("Text (*.txt)|*.txt"));
    QVERIFY(dialogSeen);
}

QTEST_MAIN(TestWaylandWindows)
#include "tst_waylandwindows.moc"
