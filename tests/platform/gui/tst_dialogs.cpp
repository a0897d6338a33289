// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box and file dialog, driven through their own event loops.
#include "core/dialogs/modalgate.h"
#include "platform/gui/qtfiledialog.h"
#include "platform/gui/qtmessagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

// Runs check on the modal dialog once it is up, from inside its event loop.
template <typename Dialog> void whenOpen(std::function<void(Dialog *)> check)
{
    // The check is posted rather than run at once because the caller blocks in the dialog's exec
    // right after registering it; by the time the zero timer fires, that loop is running.
    QTimer::singleShot(0, [check] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // The dialog may not be shown yet, so the whole lookup is posted again every 10 ms,
            // with no limit on retries.
            QTimer::singleShot(10, [check] { whenOpen<Dialog>(check); });
            return;
        }
        check(dialog);
    });
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void messageBoxIsGermanWithoutIcon();
    void saveDialogAsksNothingAndRemembers();
    void filterFromDescriptionAndPattern_data();
    void filterFromDescriptionAndPattern();
};

void TestDialogs::initTestCase()
{
    // The translator is parented to the test object; loading Qt's German base translations is what
    // makes the standard buttons read Ja and Nein, so a failed load fails the run.
    auto *translator = new QTranslator(this);
    QVERIFY(translator->load(
        QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QApplication::installTranslator(translator);
}

void TestDialogs::messageBoxIsGermanWithoutIcon()
{
    ModalGate modal;
    QtMessageBox messages(modal);
    bool seen = false;
    // The locals captured by reference stay valid because askYesNo does not return until this
    // lambda has clicked a button.
    whenOpen<QMessageBox>([&](QMessageBox *box) {
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("Kalvendo"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->text(), QStringLiteral("Möchten Sie abspeichern?"));
        // The ampersand marks a keyboard mnemonic and is removed before comparing.
        QCOMPARE(box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ja"));
        QCOMPARE(box->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Nein"));
        QVERIFY(modal.isOpen()); // readings are not logged meanwhile
        box->button(QMessageBox::Yes)->click();
    });
    QVERIFY(messages.askYesNo(QStringLiteral("Möchten Sie abspeichern?")));
    // seen shows that the lambda found the box and ran, not only that askYesNo returned true.
    QVERIFY(seen);
    // The gate closes again once the dialog has returned.
    QVERIFY(!modal.isOpen());
}

void TestDialogs::saveDialogAsksNothingAndRemembers()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("messung.txt");
    ModalGate modal;
    QtFileDialog dialog(modal);
    whenOpen<QFileDialog>([&](QFileDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Save"));
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(d->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(d->defaultSuffix(), QString());
        // The description|pattern filter passed to askSaveFileName reaches the dialog in Qt's
        // form.
        QCOMPARE(d->nameFilters(), QStringList{"text files (*.txt)"});
        QVERIFY(modal.isOpen());
        d->selectFile(name);
        // accept is called through the meta-object, which accepts with the file selected above.
        QMetaObject::invokeMethod(d, "accept");
    });
    QCOMPARE(
        dialog.askSaveFileName(QStringLiteral("Save"), QStringLiteral("text files (*.txt)|*.txt")),
        name);

    // The next time the dialog offers the name chosen last; cancel gives an empty name.
    QString offered;
    // The second call uses a different filter and still offers the name chosen by the first call.
    whenOpen<QFileDialog>([&](QFileDialog *d) {
        offered = d->selectedFiles().value(0);
        // Rejecting makes askSaveFileName return an empty name.
        d->reject();
    });
    QCOMPARE(
        dialog.askSaveFileName(QStringLiteral("Save"), QStringLiteral("xls files (*.xls)|*.xls")),
        QString());
    QCOMPARE(offered, name);
    QVERIFY(!modal.isOpen());
}

void TestDialogs::filterFromDescriptionAndPattern_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("text") << "text files (*.txt)|*.txt"
                          << "text files (*.txt)";
    QTest::newRow("xls") << "xls files (*.xls)|*.xls"
                         << "xls files (*.xls)";
    // When the description does not contain the pattern, the pattern is appended in parentheses.
    QTest::newRow("pattern not in the description") << "Berichte|*.txt"
                                                    << "Berichte (*.txt)";
    // Each description|pattern pair becomes one Qt entry, and the entries are joined with ";;".
    QTest::newRow("two entries") << "a (*.a)|*.a|b|*.b"
                                 << "a (*.a);;b (*.b)";
}

void TestDialogs::filterFromDescriptionAndPattern()
{
    QFETCH(QString, filter);
    // QTEST compares the result with the "qt" column of the current row.
    QTEST(QtFileDialog::qtFilter(filter), "qt");
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
