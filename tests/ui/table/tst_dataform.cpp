// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "fakedialogs.h"
#include "fakeserialcomm.h"
#include "formcontrols.h"
#include "pipelinerig.h"
#include "recordingprinter.h"
#include "recordingviews.h"
#include "testframes.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/limitflow.h"
#include "core/pipeline/readingpipeline.h"
#include "core/time/localeforms.h"
#include "ui/table/dataform.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// DC voltage, 50.000V range.
QByteArray dcVolts(std::array<int, 5> digits)
{
    // Only the five digits vary. In the table below, {1, 2, 3, 4, 5} shows as 12.345 and {0, 0, 5,
    // 0, 0} as 00.500.
    return meterFrame(1, 2, 0, digits);
}

// The table panel fed by the real pipeline, with recording partners.
struct Rig : PipelineRig {
    // One file dialog is shared by the table panel and, in limitResetWritesFUN, by the limit flow.
    // Its answers are queued per test, and its titles and filters are recorded.
    FakeFileDialog dialog;
    FakeMessageBox messages;
    RecordingPrinter printer;
    // Collects, in order, "chart redraw" from the chart, "resync" from the form's callback and
    // "dialog" from the dialog hook. It is declared before chart and form because members are
    // built in declaration order and those two refer to it.
    CallLog log;
    RecordingChart chart{log, QStringLiteral("chart")};
    // The last argument is the resync callback; logging it lets tests see whether, and after what,
    // the panel asks for the line to be resynchronised.
    DataForm form{vars, page, clock, forms, dialog, messages, printer,
        [this] { log.calls << QStringLiteral("resync"); }};

    // Form_Load runs before the pipeline gets the form, so readings never reach an unloaded grid.
    // The two null views keep readings out of the other panels.
    Rig()
    {
        form.Form_Load();
        pipeline.setViews({&form, nullptr, nullptr});
        chart.follow(page, vars);
        // Logging "dialog" while the dialog is open shows whether the resync comes after it.
        dialog.whileOpen = [this] { log.calls << QStringLiteral("dialog"); };
    }

    // Each reading moves the line clock 250 ms and the wall clock one second. The layout test's
    // start is 07:03:31, so readings one to three are stamped 07:03:32, 33 and 34.
    void send(const QByteArray &bytes)
    {
        now += 250;
        clock.current = clock.current.addSecs(1);
        comm.deliver(bytes, now);
        comm.lineIdle(now + 30); // the pause after it, seen
    }

    // Reads the five cells of grid row r by TextMatrix; row 0 is the header.
    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << form.TextMatrix(r, c);
        return cells;
    }

    int count(const QString &call) const { return int(log.calls.count(call)); }
};

// The grid keeps one empty row below the readings, so Rows is readings + 2: with three readings,
// 5.
const QStringList kEmptyRow{"", "", "", "", ""};

} // namespace

class TestDataForm : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void threeReadingsNewestOnTop();
    void scrolledTableKeepsItsRowsInView();
    void newRowsOnScreenEqualTheTableDrawnWhole();
    void columnsFitTheirLongestTexts_data();
    void columnsFitTheirLongestTexts();
    void newEmptiesTheTable();
    void limitResetWritesFUN();
    void emptyLogToolbarDoesNothing_data();
    void emptyLogToolbarDoesNothing();
    void trailingSteps_data();
    void trailingSteps();
};

// The empty panel at load: placement, toolbar, grid font, clock label and a grid with only the
// header and the empty row.
void TestDataForm::layout()
{
    Rig rig;
    QCOMPARE(rig.form.geometry(), QRect(500, 40, 438, 600));
    QCOMPARE(control<QToolBar>(&rig.form, "Toolbar1")->geometry(), QRect(16, 32, 94, 26));
    rig.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
    QStringList keys;
    for (QAction *a : control<QToolBar>(&rig.form, "Toolbar1")->actions()) {
        keys << a->data().toString();
        QVERIFY(!a->icon().isNull());
        // All four fit; none is hidden behind an overflow button.
        QVERIFY(control<QToolBar>(&rig.form, "Toolbar1")->widgetForAction(a)->isVisible());
    }
    QCOMPARE(keys, (QStringList{"new", "save", "to_xls", "print"}));
    QCOMPARE(control<ReadingGrid>(&rig.form, "MSFlexGrid1")->geometry(), QRect(16, 64, 401, 505));
    QCOMPARE(control<ReadingGrid>(&rig.form, "MSFlexGrid1")->font().pointSizeF(), 9.75);
    QCOMPARE(control<QLabel>(&rig.form, "Label1")->text(), QStringLiteral("14.05.2012 07:03:31"));
    // The integer division gives 8720 / 15 = 581.
    QCOMPARE(control<QLabel>(&rig.form, "Label1")->y(), (8640 + 80) / 15);
    QCOMPARE(rig.form.Rows(), 2);
    QCOMPARE(rig.row(0), (QStringList{"Nr.", "Funk", "Daten", "Gerät", "Zeit"}));
    QCOMPARE(rig.row(1), kEmptyRow);
}

// Row 1 always holds the newest reading and the current index stays on it.
void TestDataForm::threeReadingsNewestOnTop()
{
    Rig rig;
    rig.send(dcVolts({1, 2, 3, 4, 5}));
    rig.send(meterFrame(2, 7, 0, {0, 0, 1, 2, 3})); // frequency with a range it does not have
    rig.send(dcVolts({0, 0, 5, 0, 0}));

    QCOMPARE(rig.form.Rows(), 5);
    QCOMPARE(control<QLabel>(&rig.form, "Label4")->text(), QStringLiteral("3"));
    QCOMPARE(rig.row(1), (QStringList{"3", "DC Spannung", "00.500", "V", "14.05.2012\\07:03:34"}));
    // The unknown range leaves function and unit empty in the table and in the log.
    QCOMPARE(
        rig.row(2), (QStringList{"2", "", rig.vars.log[2].valueText, "", "14.05.2012\\07:03:33"}));
    QCOMPARE(rig.vars.log[2].funcName, QString());
    QCOMPARE(rig.vars.log[2].unit, QString());
    QCOMPARE(rig.row(3), (QStringList{"1", "DC Spannung", "12.345", "V", "14.05.2012\\07:03:32"}));
    QCOMPARE(rig.row(4), kEmptyRow);
    QCOMPARE(control<ReadingGrid>(&rig.form, "MSFlexGrid1")->currentIndex().row(), 0);

    // The view shows the same cells as the grid's text.
    const QAbstractItemModel *model = control<ReadingGrid>(&rig.form, "MSFlexGrid1")->model();
    // The model has no header row, so it counts 4 where Rows counts 5: three readings and the
    // empty row.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("00.500"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Funk"));
}

// "new" empties the log and the grid but keeps the count label until the next reading. It redraws
// the chart without resynchronising the line.
void TestDataForm::newEmptiesTheTable()
{
    Rig rig;
    for (int i = 0; i < 3; ++i)
        rig.send(dcVolts({0, 0, 0, 0, i}));
    rig.log.calls.clear();
    rig.form.toolbarButton(QStringLiteral("new"))->trigger();

    QCOMPARE(rig.vars.recordCount, 0);
    QCOMPARE(rig.form.Rows(), 2);
    QCOMPARE(rig.row(0)[1], QStringLiteral("Funk"));
    QCOMPARE(rig.row(1), kEmptyRow);
    QCOMPARE(control<QLabel>(&rig.form, "Label4")->text(),
        QStringLiteral("3")); // until the next reading
    QCOMPARE(rig.log.calls, QStringList{QStringLiteral("chart redraw")});
    // A threshold of 8 is unchanged, so reception was never paused.
    QCOMPARE(rig.comm.RThreshold(), 8); // reception goes on

    rig.send(dcVolts({0, 0, 0, 0, 7}));
    QCOMPARE(control<QLabel>(&rig.form, "Label4")->text(), QStringLiteral("1"));
    QCOMPARE(rig.form.Rows(), 3);
    // After "new" the numbering starts again at 1.
    QCOMPARE(rig.row(1).mid(0, 3), (QStringList{"1", "DC Spannung", "00.007"}));
}

// With no answer queued the message box answers No. The limit flow still empties the table, heads
// column 1 with FUN, shows 0 and asks for one resync.
void TestDataForm::limitResetWritesFUN()
{
    Rig rig;
    rig.send(dcVolts({0, 0, 0, 0, 1}));
    rig.send(dcVolts({0, 0, 0, 0, 2}));
    int resyncs = 0;
    LogLimitFlow limit({rig.vars, rig.clock, rig.forms, rig.messages, rig.dialog, rig.form,
        rig.page, rig.comm, [&resyncs] { ++resyncs; }});
    limit.runLimitFlow(); // answered No

    QCOMPARE(rig.form.Rows(), 2);
    QCOMPARE(rig.row(0), (QStringList{"Nr.", "FUN", "Daten", "Gerät", "Zeit"}));
    QCOMPARE(control<QLabel>(&rig.form, "Label4")->text(), QStringLiteral("0"));
    QCOMPARE(resyncs, 1);

    rig.form.Toolbar1_ButtonClick(QStringLiteral("new"));
    // "new" restores the usual Funk heading.
    QCOMPARE(rig.row(0)[1], QStringLiteral("Funk"));
}

// A negative records value sends its absolute value and then presses "new", so the grid had rows
// but the log is empty. The "open" row has two readings and still nothing happens, since no button
// answers to that key.
void TestDataForm::emptyLogToolbarDoesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("records");
    QTest::newRow("save") << "save" << 0;
    QTest::newRow("to_xls") << "to_xls" << 0;
    QTest::newRow("print") << "print" << 0;
    QTest::newRow("save after new") << "save" << -2;
    QTest::newRow("a key without a button") << "open" << 2;
}

// On an empty log, or with an unknown key, no partner is called and the grid keeps its rows.
void TestDataForm::emptyLogToolbarDoesNothing()
{
    QFETCH(QString, key);
    QFETCH(int, records);
    Rig rig;
    for (int i = 0; i < std::abs(records); ++i)
        rig.send(dcVolts({0, 0, 0, 0, i}));
    if (records < 0)
        rig.form.Toolbar1_ButtonClick(QStringLiteral("new"));
    rig.log.calls.clear();
    const int rows = rig.form.Rows();

    rig.form.Toolbar1_ButtonClick(key);
    QVERIFY(rig.dialog.titles.isEmpty());
    QCOMPARE(rig.printer.operations, 0);
    QVERIFY(rig.messages.asked.isEmpty());
    QVERIFY(rig.log.calls.isEmpty()); // no resynchronisation, no redraw
    QCOMPARE(rig.comm.RThreshold(), 8);
    QCOMPARE(rig.form.Rows(), rows);
}

// An empty filter marks the print rows. A printerFailsAt of -1 means the printer never fails; 3
// makes it fail at that operation.
void TestDataForm::trailingSteps_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("giveName");
    QTest::addColumn<int>("printerFailsAt");
    QTest::addColumn<QString>("filter");
    QTest::newRow("save cancelled") << "save" << false << -1 << "text files (*.txt)|*.txt";
    QTest::newRow("to_xls cancelled") << "to_xls" << false << -1 << "xls files (*.xls)|*.xls";
    QTest::newRow("save written") << "save" << true << -1 << "text files (*.txt)|*.txt";
    QTest::newRow("to_xls written") << "to_xls" << true << -1 << "xls files (*.xls)|*.xls";
    QTest::newRow("print") << "print" << false << -1 << "";
    QTest::newRow("print failing") << "print" << false << 3 << "";
}

// Each step on a one-reading log ends with exactly one resync, after the dialog when there is one,
// and never changes the log.
void TestDataForm::trailingSteps()
{
    QFETCH(QString, key);
    QFETCH(bool, giveName);
    QFETCH(int, printerFailsAt);
    QFETCH(QString, filter);
    Rig rig;
    rig.send(dcVolts({1, 2, 3, 4, 5}));
    rig.log.calls.clear();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log"));
    if (giveName)
        rig.dialog.answers << file;
    rig.printer.failAt = printerFailsAt;

    rig.form.toolbarButton(key)->trigger();

    if (filter.isEmpty()) {
        QVERIFY(rig.dialog.titles.isEmpty());
        QCOMPARE(rig.log.calls, QStringList{QStringLiteral("resync")});
        QCOMPARE(rig.printer.ended, printerFailsAt < 0);
        QCOMPARE(rig.printer.aborted, printerFailsAt >= 0);
        // A finished print puts 12 texts on page 1; an aborted one puts none there and raises one
        // message.
        QCOMPARE(rig.printer.textsOn(1).size(), printerFailsAt < 0 ? 12 : 0);
        QCOMPARE(rig.messages.asked.size(), printerFailsAt < 0 ? 0 : 1);
    } else {
        QCOMPARE(rig.dialog.filters, QStringList{filter});
        QCOMPARE(rig.log.calls, (QStringList{"dialog", "resync"}));
        QCOMPARE(QFile::exists(file), giveName);
        QFile f(file);
        if (giveName && f.open(QIODevice::ReadOnly)) {
            // Only the first line is checked: the save form begins with its title and stamp, and
            // the xls form begins with its column headings.
            const QByteArray first = f.readLine();
            QVERIFY2(
                first.startsWith(
                    key == QLatin1String("save") ? "Kalvendo Daten Logger14.05.2012" : "NO.\tFunk"),
                first.constData());
        }
    }
    QCOMPARE(rig.vars.recordCount, 1); // the log stays as it is
}

// New readings go in at the top, so a view scrolled away from the top must keep the same top row
// while they arrive.
void TestDataForm::scrolledTableKeepsItsRowsInView()
{
    Rig r;
    r.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.form));
    QTableView *grid = control<ReadingGrid>(&r.form, "MSFlexGrid1");
    for (int i = 0; i < 100; ++i)
        r.send(dcVolts({0, 0, 0, i / 10, i % 10}));
    const auto topRecord
        = [grid] { return grid->indexAt(QPoint(5, 2)).siblingAtColumn(0).data().toString(); };
    // After 100 readings the newest, number 100, is at the top.
    QCOMPARE(topRecord(), QStringLiteral("100")); // at the top: the newest on top

    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum()); // the oldest
    QCoreApplication::processEvents();
    const QString before = topRecord();
    // The check shows that the scroll moved the view well away from the newest rows.
    QVERIFY(before.toInt() < 80);
    for (int i = 0; i < 5; ++i)
        r.send(dcVolts({0, 0, 1, 0, i}));
    QCoreApplication::processEvents();
    QCOMPARE(topRecord(), before);

    grid->verticalScrollBar()->setValue(0);
    r.send(dcVolts({0, 0, 2, 0, 0}));
    QCoreApplication::processEvents();
    // 100 + 5 + 1 = 106: back at the top, the view follows the newest reading again.
    QCOMPARE(topRecord(), QStringLiteral("106"));
}

void TestDataForm::newRowsOnScreenEqualTheTableDrawnWhole()
{
    // At the top only the new row is painted and the rows on screen move down; the window
    // must show what a drawing of the whole view shows, through the first rows, past a
    // full view, with two readings between repaints, scrolled down and after "new".
    Rig r;
    r.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.form));
    QTableView *grid = control<ReadingGrid>(&r.form, "MSFlexGrid1");
    QWidget *view = grid->viewport();
    QWidget *bar = grid->verticalScrollBar();
    // The rows and the scroll bar as the window shows them, side by side.
    const auto onScreen = [&] {
        QTest::qWait(5);
        const auto shown = [&](QWidget *part) {
            const QPoint corner = part->mapTo(&r.form, QPoint(0, 0));
            return r.form.screen()
                ->grabWindow(r.form.winId(), corner.x(), corner.y(), part->width(), part->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        return std::pair{shown(view), shown(bar)};
    };
    // Each part renders itself whole into an image. Converting both images to one format makes the
    // comparison depend on pixels only.
    const auto drawnWhole = [&] {
        const auto whole = [](QWidget *part) {
            return part->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        return std::pair{whole(view), whole(bar)};
    };
    // In this order: the screen settles first, then the whole drawing of that state.
    const auto screenIsWhole = [&] {
        const auto shown = onScreen();
        return shown == drawnWhole();
    };
    // repaintEach waits after every reading so that each paints alone; the last step sends two
    // readings before any repaint.
    const struct Step {
        const char *what;
        int readings;
        bool repaintEach;
    } steps[] = {{"first", 1, true}, {"a few", 4, true}, {"past a full view", 40, true},
        {"two between repaints", 2, false}};
    int n = 0;
    for (const Step &step : steps) {
        for (int i = 0; i < step.readings; ++i) {
            ++n;
            // Other functions now and then, so that the rows differ in width and text.
            r.send(meterFrame(1, n % 3 == 0 ? 3 : 2, 0, {0, n / 100 % 10, n / 10 % 10, n % 10, 0}));
            if (step.repaintEach)
                QTest::qWait(5);
        }
        QVERIFY2(screenIsWhole(), step.what);
    }
    // What the rows' paints cover.
    struct PaintCounter : QObject {
        int paints = 0;
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                ++paints;
                painted += static_cast<QPaintEvent *>(event)->region();
            }
            return false;
        }
    } counter;
    view->installEventFilter(&counter);
    // At the top a reading paints its own row and nothing else: the row it pushed down is
    // moved on screen, not painted again.
    for (int i = 0; i < 3; ++i) {
        counter.painted = QRegion();
        r.send(dcVolts({0, 0, 1, 0, i}));
        QTest::qWait(5);
        // The painted area must be exactly one row high across the whole view width.
        QCOMPARE(counter.painted.boundingRect(),
            QRect(0, 0, view->width(), grid->verticalHeader()->defaultSectionSize()));
    }
    // Scrolled down, the rows in view stay: the screen is the same and nothing of the rows
    // is painted, also at the very end of the table.
    for (const int where : {5, grid->verticalScrollBar()->maximum()}) {
        grid->verticalScrollBar()->setValue(where);
        QVERIFY(screenIsWhole());
        counter.paints = 0;
        for (int i = 0; i < 3; ++i) {
            r.send(dcVolts({0, 0, 0, 1, i}));
            QTest::qWait(5);
        }
        // No paint at all reaches the viewport while scrolled down.
        QCOMPARE(counter.paints, 0);
        QVERIFY2(screenIsWhole(), "scrolled down");
    }
    view->removeEventFilter(&counter);
    // A keyboard user in the table: no row is made current, so two readings may go in
    // before the view is laid out again.
    grid->setFocus();
    grid->verticalScrollBar()->setValue(5);
    QVERIFY(screenIsWhole());
    const QString topBefore = grid->indexAt(QPoint(5, 2)).siblingAtColumn(0).data().toString();
    r.send(dcVolts({0, 0, 0, 2, 0}));
    r.send(dcVolts({0, 0, 0, 2, 1}));
    QVERIFY2(screenIsWhole(), "two readings while scrolled down");
    QCOMPARE(grid->indexAt(QPoint(5, 2)).siblingAtColumn(0).data().toString(), topBefore);
    grid->clearFocus();
    grid->verticalScrollBar()->setValue(0);
    r.send(dcVolts({0, 0, 0, 0, 2}));
    QVERIFY2(screenIsWhole(), "back at the top");
    // "new" empties the grid, and the next reading must still match the whole drawing.
    r.form.Toolbar1_ButtonClick(QStringLiteral("new"));
    r.send(dcVolts({0, 0, 0, 0, 3}));
    QVERIFY2(screenIsWhole(), "after new");
}

// Only the German forms leave room for "DC+AC Spannung" whole; under C and US English the function
// column is narrower.
void TestDataForm::columnsFitTheirLongestTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("functionsWhole"); // else the function column gives way
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << true;
    QTest::newRow("C, as under LANG=C") << QLocale::c() << false;
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
}

// A second panel is built with the row's locale and an empty resync callback. It is not given to
// the pipeline, because only its column widths are checked.
void TestDataForm::columnsFitTheirLongestTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, functionsWhole);
    Rig r;
    const LocaleForms forms(locale);
    DataForm form{r.vars, r.page, r.clock, forms, r.dialog, r.messages, r.printer, {}};
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ReadingGrid *grid = control<ReadingGrid>(&form, "MSFlexGrid1");
    QHeaderView *columns = grid->horizontalHeader();
    const QFontMetrics metrics(grid->font());
    QCOMPARE(columns->sectionSize(1) > metrics.horizontalAdvance(QStringLiteral("DC+AC Spannung")),
        functionsWhole);
    QVERIFY(columns->sectionSize(1) > metrics.horizontalAdvance(QStringLiteral("DC Spannung")));
    // The stamp of any day of the year, in this locale's forms, is seen whole without
    // scrolling sideways.
    QVERIFY(columns->length() <= grid->viewport()->width());
    for (const QDate day : {QDate(2026, 5, 13), QDate(2026, 12, 28), QDate(2026, 9, 30)}) {
        const QString stamp = forms.stamp(day, QTime(20, 58, 58));
        QVERIFY2(columns->sectionSize(4) > metrics.horizontalAdvance(stamp), qPrintable(stamp));
    }
    // The function column stays Interactive, so the user can widen it where it was given less
    // room.
    QCOMPARE(columns->sectionResizeMode(1), QHeaderView::Interactive); // the user may widen it
}

QTEST_MAIN(TestDataForm)
#include "tst_dataform.moc"
