// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "fakedialogs.h"
#include "logfixture.h"
#include "recordingprinter.h"

#include "core/print/tableprint.h"
#include "core/time/localeforms.h"
#include "platform/gui/qtprinter.h"

#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stamp in the form LocaleForms::stamp gives in German: short date, one backslash, long time. The
// C++ literal's doubled backslash is a single character.
const QString kStamp = QStringLiteral("14.05.2012\\07:03:31");
// X positions of the five columns, from left to right, in the printer's units. The headings and
// every row cell of a column share the same x. The PDF check below reads these units as twips.
constexpr int kColumnX[] = {1100, 2100, 5100, 6600, 7600};

// Everything printTable takes: the variables holding the log, a fake clock, German locale forms, a
// message box that records what it was asked, and a printer that records each call.
struct Rig {
    GVarMod vars;
    FakeClock clock;
    LocaleForms forms{QLocale(QLocale::German, QLocale::Germany)};
    FakeMessageBox messages;
    RecordingPrinter printer;

    // Fills the log with records numbered 1 to records. Record i has the value text "i.000", and
    // all records share one function name, unit and stamp. Rig(0) leaves the log empty for a test
    // to add its own records.
    explicit Rig(int records)
    {
        const QString func = QStringLiteral("DC Spannung");
        const QString unit = QStringLiteral("V");
        for (int i = 1; i <= records; ++i)
            addRecord(vars, func, QString::number(i) + QStringLiteral(".000"), unit, kStamp);
    }

    // Returns printTable's result; what was drawn, and any refusal, stays in printer and messages
    // for the checks.
    bool print() { return printTable(printer, vars, forms, clock, messages); }
};

// Groups the recorded texts by their 1-based page number, one list per page, keeping the order of
// drawing. Each text's page must lie between 1 and printer.pages.
QList<QList<RecordingPrinter::Text>> byPage(const RecordingPrinter &printer)
{
    QList<QList<RecordingPrinter::Text>> pages(printer.pages);
    for (const RecordingPrinter::Text &t : printer.texts)
        pages[t.page - 1] << t;
    return pages;
}

// Runs a tool and returns its standard output. A failed start, no end within 60 s, or a nonzero
// exit instead returns a marker holding standard error, so the caller's check fails and shows why.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestTablePrint : public QObject {
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void longTextsAreNotCut();
    void failureGivesUpTheDocument_data();
    void failureGivesUpTheDocument();
    void pdfThroughQtPrinter();
    void qtPrinterAbortLeavesNoFile();
    void qtPrinterRefusals();
};

void TestTablePrint::pages_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rowsOnLast");
    // A full page holds 36 rows. The 36th row ends its page, so 36 records give a second page with
    // only the title, headings and footer. For 50000 records: 1388 full pages hold 49968 rows, and
    // the 32 left over make page 1389.
    QTest::newRow("1") << 1 << 1 << 1;
    QTest::newRow("35") << 35 << 1 << 35;
    QTest::newRow("36: heading-only second page") << 36 << 2 << 0;
    QTest::newRow("37") << 37 << 2 << 1;
    QTest::newRow("50000") << 50000 << 1389 << 32;
}

void TestTablePrint::pages()
{
    QFETCH(int, records);
    QFETCH(int, pages);
    QFETCH(int, rowsOnLast);
    Rig rig(records);

    QVERIFY(rig.print());
    QVERIFY(rig.printer.ended);
    QVERIFY(!rig.printer.aborted);
    QVERIFY(rig.messages.asked.isEmpty());
    QCOMPARE(rig.printer.pages, pages);

    // Every page is set to A4 portrait before anything is printed on it.
    for (int p = 1; p <= pages; ++p) {
        // The flags are OR'd over all settings recorded for the page, so size and orientation may
        // come from separate calls.
        bool a4 = false, portrait = false;
        for (const auto &l : rig.printer.layouts) {
            if (l.page == p) {
                a4 |= l.size == Printer::PaperSize::A4;
                portrait |= l.orientation == Printer::Orientation::Portrait;
            }
        }
        QVERIFY2(a4 && portrait, qPrintable(QStringLiteral("page %1").arg(p)));
    }

    const QStringList headings{"Nr.", "Funk", "Daten", "Gerät", "Zeit"};
    const auto onPages = byPage(rig.printer);
    // Counts records across pages, so the rows on page 2 continue the numbering and the total can
    // be checked at the end.
    int record = 0;
    for (int p = 1; p <= pages; ++p) {
        const auto &texts = onPages[p - 1];
        const int rows = p < pages ? 36 : rowsOnLast;
        const QString where = QStringLiteral("page %1").arg(p);
        // Title, five headings, five cells per row and the footer: 187 texts on a full page, 7 on
        // a heading-only page.
        QCOMPARE(texts.size(), 1 + 5 + 5 * rows + 1);

        const auto &title = texts[0];
        QCOMPARE(title.text, QStringLiteral("Kalvendo Report"));
        QCOMPARE(QPoint(title.x, title.y), QPoint(2200, 400));
        QCOMPARE(title.family, QStringLiteral("Arial"));
        QCOMPARE(title.points, 24.0);
        QVERIFY(title.bold);
        for (int c = 0; c < 5; ++c) {
            const auto &h = texts[1 + c];
            QCOMPARE(h.text, headings[c]);
            QCOMPARE(QPoint(h.x, h.y), QPoint(kColumnX[c], 1200));
            QCOMPARE(h.points, 15.0);
            QVERIFY(h.bold);
        }
        for (int k = 1; k <= rows; ++k) {
            ++record;
            // The log is looked up with the 1-based record number.
            const ReadingRecord &r = rig.vars.log[record];
            // Only the number cell is padded, with one space on each side; the other cells must
            // equal the stored text.
            const QString cells[]
                = {u' ' + QString::number(record) + u' ', r.funcName, r.valueText, r.unit, r.stamp};
            for (int c = 0; c < 5; ++c) {
                // Six texts come before the rows, so row k, column c is at 6 + 5(k-1) + c; row 2,
                // column 0 is index 11.
                const auto &t = texts[6 + 5 * (k - 1) + c];
                // Rows are 400 apart below the headings at 1200: row 1 at 1600, row 36 at 15600,
                // above the footer at 16000. One combined test per cell lets a mismatch name page,
                // row, column, text and position in a single message.
                if (t.text != cells[c] || t.x != kColumnX[c] || t.y != 1200 + 400 * k
                    || t.points != 12.0 || t.bold || t.family != QLatin1String("Arial"))
                    QFAIL(qPrintable(QStringLiteral("%1 row %2 column %3: '%4' at %5,%6")
                                         .arg(where)
                                         .arg(k)
                                         .arg(c)
                                         .arg(t.text)
                                         .arg(t.x)
                                         .arg(t.y)));
            }
        }
        const auto &footer = texts.last();
        // Three spaces separate the page number from the date, which is in the German short form.
        QCOMPARE(footer.text, QStringLiteral("Seite %1   (14.05.2012)").arg(p));
        // Half of 11906, less 2000: x = 3953.
        QCOMPARE(QPoint(footer.x, footer.y), QPoint(11906 / 2 - 2000, 16000));
        // The footer keeps the font of the text before it.
        QCOMPARE(footer.points, rows > 0 ? 12.0 : 15.0);
        // With rows, the last text before the footer is a plain 12-point cell; on a heading-only
        // page it is the bold 15-point "Zeit" heading.
        QCOMPARE(footer.bold, rows == 0);
    }
    QCOMPARE(record, records);
}

void TestTablePrint::longTextsAreNotCut()
{
    Rig rig(0);
    const QString longName
        = QStringLiteral("Eine Funktion mit einem sehr langen Namen, der weit reicht");
    // The only record, so texts[7] and texts[8] are its function and value cells, after the title,
    // five headings and the number cell.
    addRecord(rig.vars, longName, QStringLiteral(".OL"), QStringLiteral("kOhm"), kStamp);
    QVERIFY(rig.print());
    QCOMPARE(rig.printer.texts[7].text, longName);
    QCOMPARE(rig.printer.texts[8].text, QStringLiteral(".OL"));
}

void TestTablePrint::failureGivesUpTheDocument_data()
{
    QTest::addColumn<QString>("operation");
    // Each row names an entry of the printer's log and which occurrence of it refuses. With 40
    // records, page 1 carries 1+5+180+1 = 187 texts, so text 200 falls on page 2; text 10 is row
    // 1's unit cell.
    QTest::addColumn<int>("occurrence"); // which one of that kind refuses, from 1
    QTest::newRow("no printer: the first setting") << "paper" << 1;
    QTest::newRow("a row's text") << "text" << 10;
    QTest::newRow("the page width") << "width" << 1;
    QTest::newRow("the page break") << "newPage" << 1;
    QTest::newRow("a text on the second page") << "text" << 200;
    QTest::newRow("ending the document") << "end" << 1;
}

void TestTablePrint::failureGivesUpTheDocument()
{
    QFETCH(QString, operation);
    QFETCH(int, occurrence);
    // A run that succeeds, used to find the log index of the chosen occurrence. The failing run
    // must record the same sequence up to that point.
    Rig dry(40);
    QVERIFY(dry.print());
    int failAt = -1;
    for (int i = 0, seen = 0; i < dry.printer.log.size(); ++i) {
        if (dry.printer.log[i] == operation && ++seen == occurrence) {
            failAt = i;
            break;
        }
    }
    QVERIFY(failAt >= 0);

    Rig rig(40);
    rig.printer.failAt = failAt;
    QVERIFY(!rig.print());
    QCOMPARE(rig.messages.asked, QStringList{QStringLiteral("druck Fehler Bericht!")});
    QVERIFY(rig.printer.aborted);
    QVERIFY(!rig.printer.ended);
    QCOMPARE(rig.printer.afterFailure, 0); // nothing more was tried after the refusal
    // The log holds the refused call and one abort, nothing more.
    QCOMPARE(rig.printer.log.size(), failAt + 2);
    QCOMPARE(rig.printer.log.last(), QLatin1String("abort"));
}

void TestTablePrint::pdfThroughQtPrinter()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    // 37 records give two pages, with row 37 alone on the second.
    Rig rig(37);
    QtPrinter printer = QtPrinter::toPdfFile(pdf);
    QVERIFY(printTable(printer, rig.vars, rig.forms, rig.clock, rig.messages));
    QVERIFY(rig.messages.asked.isEmpty());

    // Needs the pdfinfo and pdftotext tools. Without them, run returns its marker and the check
    // fails showing it.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info));

    const QString text
        = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QCOMPARE(text.count(QStringLiteral("Kalvendo Report")), 2);
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral(
                 "37\\s+DC Spannung\\s+37\\.000\\s+V\\s+14\\.05\\.2012\\\\07:03:31"))),
        qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Seite 2\\s+\\(14\\.05\\.2012\\)"))));

    // Placement, in points from the sheet's corner: a file is printed to the edge, so the
    // printable area starts at the corner (no margins of Qt's own); a twip is 1/20 pt, and
    // a text hangs from its position.
    const QString boxes = run(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), pdf, QStringLiteral("-")});
    // Returns xMin and yMin of the first word box whose text is exactly word, or (-1,-1) so the
    // distance checks fail.
    auto wordAt = [&](const QString &word) -> QPointF {
        const QRegularExpression re(
            QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>%1<").arg(word));
        const auto m = re.match(boxes);
        return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble())
                            : QPointF(-1, -1);
    };
    const QPointF title = wordAt(QStringLiteral("Kalvendo"));
    // 2200/20 = 110 pt across and 400/20 = 20 pt down; y gets more room because the box top lies
    // above the text's position.
    QVERIFY2(qAbs(title.x() - 2200 / 20.0) < 2 && qAbs(title.y() - 400 / 20.0) < 6,
        qPrintable(QStringLiteral("%1,%2").arg(title.x()).arg(title.y())));
    const QPointF footer = wordAt(QStringLiteral("Seite"));
    // (5950 - 2000)/20 = 197.5 pt across, 16000/20 = 800 pt down.
    QVERIFY2(
        qAbs(footer.x() - (11900 / 2 - 2000) / 20.0) < 2 && qAbs(footer.y() - 16000 / 20.0) < 4,
        qPrintable(QStringLiteral("%1,%2").arg(footer.x()).arg(footer.y())));
}

void TestTablePrint::qtPrinterAbortLeavesNoFile()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("half.pdf"));
    QtPrinter printer = QtPrinter::toPdfFile(pdf);
    QVERIFY(printer.setPaperSize(Printer::PaperSize::A4));
    QVERIFY(printer.setCurrentPosition(1000, 1000));
    QVERIFY(printer.printText(QStringLiteral("Seite eins")));
    QVERIFY(printer.newPage());
    QVERIFY(printer.printText(QStringLiteral("Seite zwei")));
    printer.abort();
    // The two pages drawn so far leave no file behind.
    QVERIFY(!QFile::exists(pdf));

    // The next document is a job of its own.
    QVERIFY(printer.printText(QStringLiteral("neu")));
    // The new job holds only "neu", so the file has one page.
    QVERIFY(printer.endDocument());
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdf})
                .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    // A job given up before it drew anything leaves the earlier document alone.
    QVERIFY(printer.setPaperSize(Printer::PaperSize::A4));
    printer.abort();
    // Nothing was drawn, so the earlier one-page file stays.
    QVERIFY(QFile::exists(pdf));
}

void TestTablePrint::qtPrinterRefusals()
{
    Rig rig(3);
    {
        // The block ends this printer before the default-printer part below.
        QtPrinter printer = QtPrinter::toPdfFile(QStringLiteral("/nonexistent-folder/table.pdf"));
        QVERIFY(!printTable(printer, rig.vars, rig.forms, rig.clock, rig.messages));
        QCOMPARE(rig.messages.asked, QStringList{QStringLiteral("druck Fehler Bericht!")});
    }
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer; the printout would go to it");
    // Cleared so the message check below sees only the second failure.
    rig.messages.asked.clear();
    QtPrinter printer;
    // Without a printer, both the paper setting and the page width report failure, and printTable
    // gives up with the message.
    QVERIFY(!printer.setPaperSize(Printer::PaperSize::A4));
    QVERIFY(!printer.pageWidth());
    QVERIFY(!printTable(printer, rig.vars, rig.forms, rig.clock, rig.messages));
    QCOMPARE(rig.messages.asked, QStringList{QStringLiteral("druck Fehler Bericht!")});
}

QTEST_MAIN(TestTablePrint)
#include "tst_tableprint.moc"
