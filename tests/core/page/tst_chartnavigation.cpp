// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/page/chartnavigation.h"

#include "logfixture.h"

#include <QTest>

namespace {

// The page window as "pageFirst pagePoints browsing", plus whether the step moved it.
QString state(const GVarMod &vars, bool moved)
{
    // Joins the four fields with spaces, so one string per step holds the whole window. For
    // example, pageFirst 201, pagePoints 50, not browsing and a step that moved give "201 50 live
    // moved".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(vars.pageFirst)
        .arg(vars.pagePoints)
        .arg(vars.browsing ? "browsing" : "live")
        .arg(moved ? "moved" : "stayed");
}

} // namespace

class TestChartNavigation : public QObject {
    Q_OBJECT
private slots:
    void sequence_data();
    void sequence();
};

void TestChartNavigation::sequence_data()
{
    // Number of readings to log before navigating.
    QTest::addColumn<int>("records");
    // Whether the log is emptied after the window was put on the live page.
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QStringList>("steps");
    // One expected state per step, in step order.
    QTest::addColumn<QStringList>("states");

    // A single page of 100 is already the live page, so first, previous and next leave it alone;
    // the rows expect goLastPage to report a move even so.
    QTest::newRow("100: one page, nowhere to go")
        << 100 << false << QStringList{"first", "previous", "next", "last"}
        << QStringList{
               "1 100 live stayed", "1 100 live stayed", "1 100 live stayed", "1 100 live moved"};
    // Pages start at 1, 101 and 201; the last holds 250 - 200 = 50 points. Reaching it clears
    // browsing, and a further next stays put.
    QTest::newRow("250: through to the live page and back")
        << 250 << false << QStringList{"first", "next", "next", "next", "previous", "last"}
        << QStringList{"1 100 browsing moved", "101 100 browsing moved", "201 50 live moved",
               "201 50 live stayed", "101 100 browsing moved", "201 50 live moved"};
    QTest::newRow("300: a full live page")
        << 300 << false << QStringList{"first", "next", "next", "next"}
        << QStringList{"1 100 browsing moved", "101 100 browsing moved", "201 100 live moved",
               "201 100 live stayed"};
    // Record 301 gets a page of its own with one point, rather than the page at 201 growing to 101
    // points. Previous from page 1 stays.
    QTest::newRow("301: never more than 100 points")
        << 301 << false
        << QStringList{"first", "next", "next", "next", "next", "previous", "previous", "previous",
               "previous"}
        << QStringList{"1 100 browsing moved", "101 100 browsing moved", "201 100 browsing moved",
               "301 1 live moved", "301 1 live stayed", "201 100 browsing moved",
               "101 100 browsing moved", "1 100 browsing moved", "1 100 browsing stayed"};
    // After clearLog the window keeps the live page it had (201, 50), and no step moves it.
    QTest::newRow("emptied log: the old page stays")
        << 250 << true << QStringList{"first", "previous", "next", "last"}
        << QStringList{"201 50 live stayed", "201 50 live stayed", "201 50 live stayed",
               "201 50 live stayed"};
}

void TestChartNavigation::sequence()
{
    QFETCH(int, records);
    QFETCH(bool, cleared);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);

    GVarMod vars;
    // Only the count matters here, so every record is empty.
    for (int i = 0; i < records; ++i)
        addRecord(vars, {}, {}, {}, {});
    // Puts the window on the live page before any step, as the pipeline leaves it after logging.
    vars.followLive();
    if (cleared)
        vars.clearLog();

    QStringList seen;
    for (const QString &step : steps) {
        bool moved = false;
        // Any step name other than first, previous or next runs goLastPage.
        if (step == "first")
            moved = goFirstPage(vars);
        else if (step == "previous")
            moved = goPreviousPage(vars);
        else if (step == "next")
            moved = goNextPage(vars);
        else
            moved = goLastPage(vars);
        // The state is taken after each step, so each step starts from where the one before left
        // the window.
        seen << state(vars, moved);
    }
    QCOMPARE(seen, states);
}

QTEST_GUILESS_MAIN(TestChartNavigation)
#include "tst_chartnavigation.moc"
