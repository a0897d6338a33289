// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "fakedialogs.h"
#include "logfixture.h"

#include "core/files/logfiles.h"
#include "core/files/saveflow.h"
#include "core/time/localeforms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Two fixed timestamps one second apart, with a backslash between date and time; the expected rows
// below show the exports copy them byte for byte.
const QString kStamp1 = QStringLiteral("14.05.2012\\07:03:31");
const QString kStamp2 = QStringLiteral("14.05.2012\\07:03:32");

// Returns a marker instead of an empty array when the file can't be opened, so a comparison with
// expected bytes fails visibly rather than matching an empty result.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Creates or truncates the file; used to put an old file in place before a save has to replace it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Splits on LF only, so each piece keeps its CR, and drops the empty piece after a final LF so the
// count equals the number of lines; "a\r\nb\r\n" gives "a\r" and "b\r".
QList<QByteArray> lines(const QByteArray &bytes)
{
    QList<QByteArray> out = bytes.split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Bundles a German locale, a fake clock, fake dialogs and a log of two "DC Spannung" records
// shared by most tests.
struct Rig {
    GVarMod vars;
    FakeClock clock;
    LocaleForms forms{QLocale(QLocale::German, QLocale::Germany)};
    FakeMessageBox messages;
    FakeFileDialog dialog;
    // Built from the four members above; members are initialised in declaration order, so this one
    // must stay declared after them.
    LogFileServices services{vars, clock, forms, messages};

    Rig()
    {
        addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("12.345"),
            QStringLiteral("V"), kStamp1);
        addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("12.351"),
            QStringLiteral("V"), kStamp2);
    }
};

} // namespace

// Checks the exact bytes of the text report and the tab export, and how the save flow asks for a
// name, replaces files and reports failures.
class TestLogFiles : public QObject {
    Q_OBJECT
private slots:
    void textReportBytesExact();
    void tabExportBytesExact();
    void oneRecordGivesThreeAndTwoLines();
    void overloadRecord();
    void onlyRecordsUpToTheCount();
    void fullLogLastLines();
    void saveFlowAsksAndWrites();
    void cancelWritesNothing();
    void nameWithoutExtensionAndReplace();
    void failedWriteKeepsOldFileAndSaysSo_data();
    void failedWriteKeepsOldFileAndSaysSo();
    void fileSizeLimitKeepsOldFile();
};

void TestLogFiles::textReportBytesExact()
{
    Rig rig;
    // The first line is the title followed directly by the clock's date and time in German form,
    // then an empty line, then one line per record: number after a space, then name, value, unit
    // and timestamp with no separators.
    const QByteArray bytes = textReportBytes(
        rig.vars, QStringLiteral("Kalvendo Daten Logger"), rig.forms, rig.clock.now());
    QCOMPARE(bytes,
        QByteArray("Kalvendo Daten Logger14.05.201207:03:31\r\n"
                   "\r\n"
                   " 1 DC Spannung12.345V14.05.2012\\07:03:31\r\n"
                   " 2 DC Spannung12.351V14.05.2012\\07:03:32\r\n"));
    // lines() left the CR on the third line; adding the LF back lets the hex comparison pin every
    // byte, the line ending included.
    const QByteArray line = lines(bytes).at(2) + '\n';
    QCOMPARE(line.toHex(' '),
        QByteArray("20 31 20 44 43 20 53 70 61 6e 6e 75 6e 67 31 32 2e 33 34 35 56 "
                   "31 34 2e 30 35 2e 32 30 31 32 5c 30 37 3a 30 33 3a 33 31 0d 0a"));
}

void TestLogFiles::tabExportBytesExact()
{
    Rig rig;
    const QByteArray bytes = tabExportBytes(rig.vars);
    // The header is compared as hex so its exact bytes, the non-ASCII one among them, don't depend
    // on how the source file is encoded.
    const QByteArray header = lines(bytes).at(0) + '\n';
    QCOMPARE(header.toHex(' '),
        QByteArray("4e 4f 2e 09 46 75 6e 6b 09 44 61 74 65 6e 09 47 65 72 e4 74 09 "
                   "5a 65 69 74 0d 0a"));
    // After the header each record is one tab-separated row: number from 1, name, value, unit and
    // timestamp, ended by CR LF.
    QCOMPARE(bytes.mid(header.size()),
        QByteArray("1\tDC Spannung\t12.345\tV\t14.05.2012\\07:03:31\r\n"
                   "2\tDC Spannung\t12.351\tV\t14.05.2012\\07:03:32\r\n"));
}

void TestLogFiles::oneRecordGivesThreeAndTwoLines()
{
    GVarMod vars;
    // A value with a leading zero and a unit with a non-ASCII letter, both of which must pass
    // through unchanged.
    addRecord(vars, QStringLiteral("Frequenz"), QStringLiteral("01234"), QStringLiteral("Gerät"),
        kStamp1);
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray report = textReportBytes(vars, QStringLiteral("T"), forms, FakeClock().now());
    // Title line, empty line and one record make three lines; three CR LF pairs show that every
    // line, the last included, ends that way.
    QCOMPARE(lines(report).size(), 3);
    QCOMPARE(report.count("\r\n"), 3);
    // The unit's ä comes out as the single byte 0xE4, not as a multi-byte sequence.
    QVERIFY(report.endsWith(QByteArray(" 1 Frequenz01234Ger\xE4t14.05.2012\\07:03:31\r\n")));
    const QByteArray tab = tabExportBytes(vars);
    QCOMPARE(lines(tab).size(), 2);
    // The export begins directly with its header, with no UTF-8 byte order mark.
    QVERIFY(!tab.startsWith("\xEF\xBB\xBF"));
}

void TestLogFiles::overloadRecord()
{
    GVarMod vars;
    // Two ordinary records first, so the overload record lands as record 3.
    for (int i = 0; i < 2; ++i)
        addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("1.000"), QStringLiteral("V"),
            kStamp1);
    addRecord(
        vars, QStringLiteral("Widerstand"), QStringLiteral(".OL"), QStringLiteral("kOhm"), kStamp2);
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray report = textReportBytes(vars, QStringLiteral("T"), forms, FakeClock().now());
    // Index 4 is record 3 after the title and the empty line; the CR stays because lines() splits
    // on LF. The overload text ".OL" is written as given.
    QCOMPARE(lines(report).at(4), QByteArray(" 3 Widerstand.OLkOhm14.05.2012\\07:03:32\r"));
    // Index 3 is record 3 after the single header row.
    QCOMPARE(lines(tabExportBytes(vars)).at(3),
        QByteArray("3\tWiderstand\t.OL\tkOhm\t14.05.2012\\07:03:32\r"));
}

void TestLogFiles::onlyRecordsUpToTheCount()
{
    Rig rig;
    for (int i = 0; i < 5; ++i)
        addRecord(
            rig.vars, QStringLiteral("old"), QStringLiteral("0"), QStringLiteral("V"), kStamp1);
    // Seven records (two from the Rig, five "old") are cleared before three new ones, so a report
    // that still held old rows would have more than 2 + 3 lines.
    rig.vars.clearLog();
    for (int i = 0; i < 3; ++i)
        addRecord(
            rig.vars, QStringLiteral("neu"), QStringLiteral("1"), QStringLiteral("V"), kStamp2);
    const QByteArray report
        = textReportBytes(rig.vars, QStringLiteral("T"), rig.forms, rig.clock.now());
    QCOMPARE(lines(report).size(), 2 + 3);
    QVERIFY(!report.contains("old"));
    QCOMPARE(lines(tabExportBytes(rig.vars)).size(), 1 + 3);
}

void TestLogFiles::fullLogLastLines()
{
    GVarMod vars;
    // Fills the log until it reports full; the size checks below fix that at 50000 records.
    while (!vars.isFull())
        addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("1.234"), QStringLiteral("V"),
            kStamp1);
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    const QList<QByteArray> report
        = lines(textReportBytes(vars, QStringLiteral("T"), forms, FakeClock().now()));
    QCOMPARE(report.size(), 2 + 50000);
    QVERIFY(report.last().startsWith(QByteArray::fromHex("20353030303020")));
    const QList<QByteArray> tab = lines(tabExportBytes(vars));
    QCOMPARE(tab.size(), 1 + 50000);
    QVERIFY(tab.last().startsWith(QByteArray::fromHex("3530303030 09")));
}

void TestLogFiles::saveFlowAsksAndWrites()
{
    QTemporaryDir dir;
    Rig rig;
    // The fake dialog hands out these answers in order, one per save: the text report gets
    // log.txt, the tab export log.xls.
    rig.dialog.answers = {dir.filePath("log.txt"), dir.filePath("log.xls")};
    QCOMPARE(saveTextReport(rig.services, rig.dialog, QStringLiteral("Kalvendo Report")),
        SaveResult::Saved);
    QCOMPARE(saveTabExport(rig.services, rig.dialog), SaveResult::Saved);
    // Each save opens the dialog once, both with the title Save, each with its own filter.
    QCOMPARE(rig.dialog.titles, (QStringList{"Save", "Save"}));
    QCOMPARE(
        rig.dialog.filters, (QStringList{"text files (*.txt)|*.txt", "xls files (*.xls)|*.xls"}));
    QVERIFY(readAll(dir.filePath("log.txt"))
                .startsWith("Kalvendo Report14.05.201207:03:31\r\n\r\n 1 "));
    // The file holds exactly what tabExportBytes builds, so the save flow adds nothing around it.
    QCOMPARE(readAll(dir.filePath("log.xls")), tabExportBytes(rig.vars));
    QVERIFY(rig.messages.asked.isEmpty());
}

void TestLogFiles::cancelWritesNothing()
{
    QTemporaryDir dir;
    Rig rig;
    // No answer is queued, so each save ends Cancelled, nothing appears in the folder and no
    // message is shown.
    QCOMPARE(saveTextReport(rig.services, rig.dialog, QStringLiteral("T")), SaveResult::Cancelled);
    QCOMPARE(saveTabExport(rig.services, rig.dialog), SaveResult::Cancelled);
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(rig.messages.asked.isEmpty());
}

void TestLogFiles::nameWithoutExtensionAndReplace()
{
    QTemporaryDir dir;
    Rig rig;
    const QString plain = dir.filePath("messung");
    // The old file is 100000 bytes, far longer than the export, so any leftover tail would break
    // the equality below.
    writeFile(plain, QByteArray(100000, 'x'));
    rig.dialog.answers = {plain};
    QCOMPARE(saveTabExport(rig.services, rig.dialog), SaveResult::Saved);
    QCOMPARE(readAll(plain), tabExportBytes(rig.vars)); // replaced, nothing of the old left
    // A name without extension is used as given: no ".xls" is added and no other file appears
    // beside it.
    QVERIFY(!QFile::exists(plain + ".xls"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"messung"});
}

void TestLogFiles::failedWriteKeepsOldFileAndSaysSo_data()
{
    QTest::addColumn<QString>("target");
    // A folder that does not exist, an existing directory, and a device on which writes fail for
    // lack of space.
    QTest::newRow("missing folder") << "missing/log.txt";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("device node") << "/dev/full";
}

void TestLogFiles::failedWriteKeepsOldFileAndSaysSo()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("folder");
    // The device path is used as it stands; the other targets are placed inside the temporary
    // folder.
    const QString path = target.startsWith('/') ? target : dir.filePath(target);
    // Taken before the save so the checks afterwards show the target is unchanged, whatever kind
    // of entry it was.
    const QFileInfo before(path);
    Rig rig;
    rig.dialog.answers = {path};
    QCOMPARE(saveTextReport(rig.services, rig.dialog, QStringLiteral("T")), SaveResult::Failed);
    // Exactly one message, starting with the German failure text and naming the path with native
    // separators.
    QCOMPARE(rig.messages.asked.size(), 1);
    QVERIFY(rig.messages.asked.first().startsWith("Die Datei konnte nicht gespeichert werden"));
    QVERIFY(rig.messages.asked.first().contains(QDir::toNativeSeparators(path)));
    const QFileInfo after(path);
    QCOMPARE(after.exists(), before.exists());
    QCOMPARE(after.isDir(), before.isDir());
    if (target == "/dev/full")
        QVERIFY(!after.isFile()); // still the device, not a file renamed over it
    // No file, hidden ones included, may remain in the temporary folder; the directory "folder"
    // isn't listed under QDir::Files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestLogFiles::fileSizeLimitKeepsOldFile()
{
    // Root may write into read-only folders; a file size limit fails a write for anyone.
    QTemporaryDir dir;
    const QString path = dir.filePath("old.txt");
    writeFile(path, "the report of yesterday\r\n");
    GVarMod vars;
    // Each record line is at least 41 bytes (" 1 " 3, name 11, value 5, unit 1, stamp 19, CR LF
    // 2), so 2000 of them far exceed the 4096-byte limit set below.
    for (int i = 0; i < 2000; ++i)
        addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("1.234"), QStringLiteral("V"),
            kStamp1);
    FakeClock clock;
    LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    FakeMessageBox messages;
    FakeFileDialog dialog;
    dialog.answers = {path};

    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it makes
    // the write return an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 4096;
    // Only the soft limit is lowered, so the old value can be set back afterwards.
    QVERIFY(setrlimit(RLIMIT_FSIZE, &tight) == 0);
    const SaveResult result
        = saveTextReport({vars, clock, forms, messages}, dialog, QStringLiteral("T"));
    // Limit and handler are restored before any QCOMPARE, since a failing check returns at once
    // and would otherwise leave them in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(result, SaveResult::Failed);
    QCOMPARE(readAll(path), QByteArray("the report of yesterday\r\n"));
    QCOMPARE(messages.asked.size(), 1);
    // Only the old file remains, with no partial or temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
}

// Creates a QCoreApplication without GUI and runs each private slot as a test.
QTEST_GUILESS_MAIN(TestLogFiles)
#include "tst_logfiles.moc"
