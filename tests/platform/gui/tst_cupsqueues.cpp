// SPDX-License-Identifier: GPL-3.0-or-later
// Both printouts through CUPS queues of a server of the test's own (run_with_cupsd.py):
// where the text lands on a sheet printed to the edge and on one with a margin on every
// side, read back from the documents as submitted; and that every refusal and every
// failure of a queue reaches the user with the printout's message, once.
#include "fakeclock.h"
#include "fakedialogs.h"
#include "logfixture.h"

#include "core/print/graphprint.h"
#include "core/print/tableprint.h"
#include "core/time/localeforms.h"
#include "platform/gui/qtprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Word {
    QString text;
    double x, y;
};

// The first few words of the first page with their top-left corners, in points.
QList<Word> wordsOf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext() && words.size() < 12;) {
        const auto m = it.next();
        words << Word{m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    return words;
}

// The newest document the server kept.
QString newestSubmitted()
{
    const QDir spool(qEnvironmentVariable("CUPS_SPOOL"));
    const QStringList files = spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : spool.filePath(files.first());
}

void useQueue(const char *name)
{
    qputenv("PRINTER", name);
}

struct Log {
    GVarMod vars;
    LocaleForms forms{QLocale(QLocale::German, QLocale::Germany)};
    FakeClock clock;
    Log()
    {
        for (int i = 0; i < 37; ++i)
            addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("1.234"),
                QStringLiteral("V"), QStringLiteral("14.05.2012\\07:03:31"), 1.234 * i);
        vars.followLive();
    }
    GraphCaptions captions() const
    {
        std::array<QString, 17> yLabels;
        for (int k = 0; k < 17; ++k)
            yLabels[std::size_t(k)] = QString::number(400 - 50 * k);
        return {yLabels, {"1", "50", "100"}, forms.clockText(clock.now())};
    }
    bool print(bool graph, Printer &printer, MessageBox &messages)
    {
        return graph ? printGraph(printer, vars, captions(), messages)
                     : printTable(printer, vars, forms, clock, messages);
    }
};

} // namespace

class TestCupsQueues : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void positionsFromThePrintableCorner_data();
    void positionsFromThePrintableCorner();
    void refusalsAndFailuresAreTold_data();
    void refusalsAndFailuresAreTold();
};

void TestCupsQueues::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("CUPS_SERVER"), "run through run_with_cupsd.py");
}

void TestCupsQueues::positionsFromThePrintableCorner_data()
{
    QTest::addColumn<bool>("graph");
    QTest::addColumn<QByteArray>("queue");
    QTest::addColumn<QPointF>("corner"); // where the printable area starts, in points
    // The margins queue: 18 left, 36 top on the portrait sheet; the graph's landscape
    // sheet has the portrait's bottom (30) on its left and its left (18) on top.
    QTest::newRow("table, printed to the edge") << false << QByteArray("pdf") << QPointF(0, 0);
    QTest::newRow("table, margins") << false << QByteArray("margins") << QPointF(18, 36);
    QTest::newRow("graph, printed to the edge") << true << QByteArray("pdf") << QPointF(0, 0);
    QTest::newRow("graph, margins") << true << QByteArray("margins") << QPointF(30, 18);
}

void TestCupsQueues::positionsFromThePrintableCorner()
{
    QFETCH(bool, graph);
    QFETCH(QByteArray, queue);
    QFETCH(QPointF, corner);
    Log log;
    FakeMessageBox messages;
    QTemporaryDir dir;

    // Where each text lies measured from the printable corner: the same drawing into a
    // file, whose origin is the sheet's corner.
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    QtPrinter file = QtPrinter::toPdfFile(reference);
    QVERIFY(log.print(graph, file, messages));
    const QList<Word> expected = wordsOf(reference);
    QVERIFY(expected.size() >= 5);

    useQueue(queue.constData());
    const QString before = newestSubmitted();
    QtPrinter printer;
    QVERIFY(log.print(graph, printer, messages));
    QVERIFY(messages.asked.isEmpty());
    QString submitted;
    QTRY_VERIFY((submitted = newestSubmitted()) != before && !submitted.isEmpty());
    // For a look at the pages as submitted (pdftoppm renders them).
    if (const QString keep = qEnvironmentVariable("KALVENDO_KEEP_PRINTS"); !keep.isEmpty())
        QFile::copy(submitted,
            QDir(keep).filePath(
                QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf")));
    const QList<Word> printed = wordsOf(submitted);
    QCOMPARE(printed.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(printed[i].text, expected[i].text);
        QVERIFY2(qAbs(printed[i].x - expected[i].x - corner.x()) < 0.5
                && qAbs(printed[i].y - expected[i].y - corner.y()) < 0.5,
            qPrintable(QStringLiteral("%1 at %2,%3, expected %4,%5")
                           .arg(printed[i].text)
                           .arg(printed[i].x)
                           .arg(printed[i].y)
                           .arg(expected[i].x + corner.x())
                           .arg(expected[i].y + corner.y())));
    }
}

void TestCupsQueues::refusalsAndFailuresAreTold_data()
{
    QTest::addColumn<bool>("graph");
    QTest::addColumn<QByteArray>("queue");
    QTest::addColumn<bool>("refusedAtOnce"); // or only once the queue has tried
    QTest::addColumn<QString>("message");
    for (const bool graph : {false, true}) {
        const QString message = graph ? "printer error!" : "druck Fehler Bericht!";
        const char *what = graph ? "graph" : "table";
        QTest::addRow("%s, rejecting jobs", what)
            << graph << QByteArray("rejecting") << true << message;
        QTest::addRow("%s, stopped", what) << graph << QByteArray("stopped") << true << message;
        QTest::addRow("%s, failing backend", what)
            << graph << QByteArray("failing") << false << message;
    }
}

void TestCupsQueues::refusalsAndFailuresAreTold()
{
    QFETCH(bool, graph);
    QFETCH(QByteArray, queue);
    QFETCH(bool, refusedAtOnce);
    QFETCH(QString, message);
    if (queue == "failing") // a queue that failed before is stopped: start it again
        QProcess::execute(QStringLiteral("cupsenable"), {QStringLiteral("failing")});
    Log log;
    FakeMessageBox messages;
    useQueue(queue.constData());
    QtPrinter printer;
    QCOMPARE(log.print(graph, printer, messages), !refusedAtOnce);
    if (!refusedAtOnce)
        QTRY_COMPARE_WITH_TIMEOUT(messages.asked.size(), 1, 30000);
    QCOMPARE(messages.asked, QStringList{message});
    QTest::qWait(1500); // and only once
    QCOMPARE(messages.asked.size(), 1);
}

QTEST_MAIN(TestCupsQueues)
#include "tst_cupsqueues.moc"
