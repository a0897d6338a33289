// SPDX-License-Identifier: GPL-3.0-or-later
#include "areapaint.h"
#include "formcontrols.h"
#include "mainrig.h"

#include "ui/readout/showform.h"
#include "ui/shell/connectform.h"
#include "ui/shell/portbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// isHidden reads the widget's own hidden flag; isVisible would be false for every control while
// the main form is not shown, as in most of these tests.
bool shown(const QWidget *w)
{
    return !w->isHidden();
}

// The program connected to a port on which the test sends the frames.
struct Online : MainRig {
    ShowForm *show = nullptr;
    // The bridge port is named before load, one timer tick takes the program online, and show is
    // read after load has made the panel.
    Online()
    {
        portMap.bridge = QStringLiteral("COM1");
        load();
        form->connectForm()->Timer1_Timer();
        show = form->showForm();
    }
    void resync()
    {
        // One timer tick carries out the resync started just before, the same tick the constructor
        // uses to come online.
        form->connectForm()->startResync();
        form->connectForm()->Timer1_Timer();
    }
};

} // namespace

class TestReadoutPanel : public QObject {
    Q_OBJECT
private slots:
    void atStartOffline();
    void connectedWithNothingArriving();
    void annunciatorsFollowTheReading();
    void acdcCaptionOfAFunctionWithoutOne();
    void resetRestartsTheExtremes();
    void typedExtremeStaysUntilBeaten();
    void offlineKeepsAnnunciators();
    void functionIcons();
    void screenEqualsTheWholeDrawingAsReadingsArrive();
    void valueLooksAsALabelShowsIt();
    void anyAreaRepaintedAloneShowsTheWholeDrawing();
};

void TestReadoutPanel::atStartOffline()
{
    // No bridge port is named, so the program stays offline after loading.
    MainRig rig;
    rig.load();
    ShowForm *show = rig.form->showForm();
    QVERIFY(shown(control<QLabel>(show, "Label5")));
    QCOMPARE(control<QLabel>(show, "Label5")->text(), QStringLiteral("OFFLINE"));
    for (QWidget *w : {control<QWidget>(show, "Label4"), control<QWidget>(show, "Label2"),
             control<QWidget>(show, "Label3"), control<QWidget>(show, "rangelabel"),
             control<QWidget>(show, "Label16")})
        QVERIFY(!shown(w));
    QCOMPARE(control<QLineEdit>(show, "TextMIN")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLineEdit>(show, "TextMAX")->text(), QStringLiteral("0"));
    QVERIFY(shown(control<QPushButton>(show, "Command1")));
    QVERIFY(!show->isSegmentLit(0));
    // This is the large value's rectangle; anyAreaRepaintedAloneShowsTheWholeDrawing repaints the
    // same region.
    QCOMPARE(control<QLabel>(show, "Label4")->geometry(), QRect(16, 56, 441, 97));
    QCOMPARE(control<QLabel>(show, "Label4")->font().pointSizeF(), 72.0);
}

void TestReadoutPanel::connectedWithNothingArriving()
{
    Online o;
    QVERIFY(!shown(control<QLabel>(o.show, "Label5")));
    QCOMPARE(control<QLabel>(o.show, "Label4")->text(), QStringLiteral("0.0000"));
    QCOMPARE(control<QLabel>(o.show, "Label3")->text(), QStringLiteral("Gerät"));
    QVERIFY(shown(control<QLabel>(o.show, "Label16")));
    QCOMPARE(control<QLabel>(o.show, "Label16")->text(), QStringLiteral("DC"));
    for (int i = 0; i < 41; ++i)
        QVERIFY(o.show->isSegmentLit(i));
    QStringList scale;
    for (QLabel *l : controls<QLabel>(o.show, "labelline"))
        scale << l->text();
    QCOMPARE(scale, (QStringList{"0", "10", "20", "30", "40"}));
}

void TestReadoutPanel::annunciatorsFollowTheReading()
{
    Online o;
    o.send(meterFrame(1, 0x42, 0x17, {0, 1, 0, 0, 0})); // HOLD, MAX-MIN, REL, manual range
    QVERIFY(shown(control<QLabel>(o.show, "Label19")));
    QVERIFY(shown(control<QLabel>(o.show, "Label22")));
    QVERIFY(shown(control<QLabel>(o.show, "Label23")));
    QVERIFY(!shown(control<QLabel>(o.show, "Label18")));
    QVERIFY(!shown(control<QLabel>(o.show, "Label20")));
    QVERIFY(!shown(control<QLabel>(o.show, "Label21")));
    o.send(meterFrame(1, 0x02, 0x01, {0, 1, 0, 0, 0})); // auto range, MAX
    QVERIFY(shown(control<QLabel>(o.show, "Label18")));
    QVERIFY(shown(control<QLabel>(o.show, "Label20")));
    QVERIFY(!shown(control<QLabel>(o.show, "Label19")));
    QVERIFY(!shown(control<QLabel>(o.show, "Label22")));
}

void TestReadoutPanel::acdcCaptionOfAFunctionWithoutOne()
{
    Online o;
    // A function with an AC/DC caption shows Label16 first, so the hiding that follows is a
    // change.
    o.send(meterFrame(1, 2, 0, {0, 1, 0, 0, 0}));
    QVERIFY(shown(control<QLabel>(o.show, "Label16")));
    o.send(meterFrame(0, 1, 0, {0, 1, 0, 0, 0})); // dBm has no DC/AC annunciator
    QVERIFY(!shown(control<QLabel>(o.show, "Label16")));
    QCOMPARE(control<QLabel>(o.show, "Label16")->text(), QString());
    // The caption must stay hidden and empty across a resync too.
    o.resync();
    QVERIFY(
        !shown(control<QLabel>(o.show, "Label16"))); // an empty caption shows no empty black box
    QCOMPARE(control<QLabel>(o.show, "Label16")->text(), QString());
    o.send(meterFrame(1, 3, 0, {0, 1, 0, 0, 0}));
    QCOMPARE(control<QLabel>(o.show, "Label16")->text(), QStringLiteral("DC+AC"));
    QVERIFY(shown(control<QLabel>(o.show, "Label16")));
    // The label widens to fit the longer caption.
    QVERIFY(control<QLabel>(o.show, "Label16")->width()
        >= control<QLabel>(o.show, "Label16")
               ->fontMetrics()
               .horizontalAdvance(QStringLiteral("DC+AC")));
}

void TestReadoutPanel::resetRestartsTheExtremes()
{
    Online o;
    // Readings 100 and then 900; the boxes show five digits with leading zeros, "00900".
    o.send(meterFrame(5, 12, 0, {0, 0, 1, 0, 0}));
    o.send(meterFrame(5, 12, 0, {0, 0, 9, 0, 0}));
    QCOMPARE(control<QLineEdit>(o.show, "TextMAX")->text(), QStringLiteral("00900"));
    // The reset returns both boxes to "0" and marks the extremes empty, with varmin at 50000, so
    // the next reading, 500, becomes both minimum and maximum.
    control<QPushButton>(o.show, "Command1")->click();
    QCOMPARE(control<QLineEdit>(o.show, "TextMIN")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLineEdit>(o.show, "TextMAX")->text(), QStringLiteral("0"));
    QVERIFY(o.form->extremes.empty);
    QCOMPARE(o.form->extremes.varmin, 50000.0);
    o.send(meterFrame(5, 12, 0, {0, 0, 5, 0, 0}));
    QCOMPARE(control<QLineEdit>(o.show, "TextMIN")->text(), QStringLiteral("00500"));
    QCOMPARE(control<QLineEdit>(o.show, "TextMAX")->text(), QStringLiteral("00500"));
}

void TestReadoutPanel::typedExtremeStaysUntilBeaten()
{
    Online o;
    o.send(meterFrame(5, 12, 0, {0, 0, 1, 0, 0}));
    // Typing replaces the box's text but not the kept maximum of 100: the reading 50 leaves the
    // typed text, while 200 beats 100 and writes over it.
    control<QLineEdit>(o.show, "TextMAX")->setText(QStringLiteral("mine"));
    o.send(meterFrame(5, 12, 0, {0, 0, 0, 5, 0}));
    QCOMPARE(control<QLineEdit>(o.show, "TextMAX")->text(), QStringLiteral("mine"));
    o.send(meterFrame(5, 12, 0, {0, 0, 2, 0, 0}));
    QCOMPARE(control<QLineEdit>(o.show, "TextMAX")->text(), QStringLiteral("00200"));
}

void TestReadoutPanel::offlineKeepsAnnunciators()
{
    Online o;
    o.send(meterFrame(1, 0x42, 0x20, {0, 1, 0, 0, 0})); // HOLD, negative
    QVERIFY(o.show->isMinusMarkShown());
    // After Combo1_Click the OFFLINE label shows; HOLD and the min box stay, while the value,
    // AC/DC caption, minus mark and bar go.
    o.form->connectForm()->Combo1_Click();
    QVERIFY(shown(control<QLabel>(o.show, "Label5")));
    QVERIFY(shown(control<QLabel>(o.show, "Label19")));
    QVERIFY(!shown(control<QLabel>(o.show, "Label4")));
    QVERIFY(!shown(control<QLabel>(o.show, "Label16")));
    QVERIFY(!o.show->isMinusMarkShown());
    QVERIFY(!o.show->isSegmentLit(0));
    QVERIFY(shown(control<QLineEdit>(o.show, "TextMIN")));
}

void TestReadoutPanel::functionIcons()
{
    Online o;
    // Picture7 and Picture8 follow the function: the first frame shows one, the second the other,
    // the third neither.
    o.send(meterFrame(13, 9, 0, {0, 0, 6, 0, 0}));
    QVERIFY(shown(control<QLabel>(o.show, "Picture7")));
    QVERIFY(!shown(control<QLabel>(o.show, "Picture8")));
    o.send(meterFrame(4, 11, 0, {0, 0, 6, 0, 0}));
    QVERIFY(!shown(control<QLabel>(o.show, "Picture7")));
    QVERIFY(shown(control<QLabel>(o.show, "Picture8")));
    o.send(meterFrame(1, 2, 0, {0, 0, 6, 0, 0}));
    QVERIFY(!shown(control<QLabel>(o.show, "Picture7")));
    QVERIFY(!shown(control<QLabel>(o.show, "Picture8")));
}

void TestReadoutPanel::screenEqualsTheWholeDrawingAsReadingsArrive()
{
    // The bar area is repainted only when its look changes; what the window shows after
    // each reading must still be what a whole drawing of the panel shows.
    Online o;
    o.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.form.get()));
    ShowForm *show = o.show;
    // Reads the screen, not a fresh render: the panel's top 230 rows, mapped into the main window,
    // converted to RGB32 so images compare pixel for pixel.
    const auto capture = [&] {
        const QPoint corner = show->mapTo(o.form.get(), QPoint(0, 0));
        return o.form->screen()
            ->grabWindow(o.form->winId(), corner.x(), corner.y(), show->width(), 230)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Once the repaints have settled: a missed repaint stays missed.
    const auto onScreen = [&] {
        // Grabs every 10 ms until two in a row match, at most 20 times; the first grab never
        // matches the null image, and if the screen never settles the last grab is returned and
        // the comparison fails.
        QImage last;
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(10);
            QImage now = capture();
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    };
    // grab renders the whole panel afresh, the drawing the screen has to match.
    const auto drawnWhole = [&] {
        return show->grab(QRect(0, 0, show->width(), 230))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The repeated {2, 5, 0, 0, 0} sends a reading that looks the same, so the bar area is not
    // repainted; the list ends back at zeros.
    const std::array<int, 5> readings[] = {{0, 0, 0, 0, 0}, {2, 5, 0, 0, 0}, {2, 5, 0, 0, 0},
        {4, 9, 9, 9, 9}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 5}, {0, 0, 0, 0, 0}};
    for (const auto &digits : readings) {
        o.send(meterFrame(1, 2, 0, digits));
        // In this order: the screen settles first, then the whole drawing of that state.
        const QImage shownNow = onScreen();
        QVERIFY2(shownNow == drawnWhole(), qPrintable(control<QLabel>(o.show, "Label4")->text()));
    }
    // Offline the bar and its scale dots go; online they come back.
    show->showOffline();
    QVERIFY2(onScreen() == drawnWhole(), "offline");
    show->showOnline();
    QVERIFY2(onScreen() == drawnWhole(), "online again");
}

void TestReadoutPanel::valueLooksAsALabelShowsIt()
{
    // The large value, drawn from kept glyphs, against a plain QLabel drawing the same text
    // in its place, in the panel where the other texts are drawn too: a falling sweep, as
    // the meter sends it, and back up.
    Online o;
    o.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.form.get()));
    ShowForm *show = o.show;
    // A plain QLabel child of the panel with Label4's font, alignment and geometry, kept hidden
    // until its turn.
    QLabel label(show);
    label.setFont(control<QLabel>(show, "Label4")->font());
    label.setAlignment(control<QLabel>(show, "Label4")->alignment());
    label.setGeometry(control<QLabel>(show, "Label4")->geometry());
    label.hide();
    const auto settled = [&] {
        // The same settling as onScreen, over Label4's rectangle only.
        QImage last;
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(10);
            const QPoint corner
                = control<QLabel>(show, "Label4")->mapTo(o.form.get(), QPoint(0, 0));
            QImage now = o.form->screen()
                             ->grabWindow(o.form->winId(), corner.x(), corner.y(),
                                 control<QLabel>(show, "Label4")->width(),
                                 control<QLabel>(show, "Label4")->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    };
    for (int k = 0; k <= 36; ++k) {
        // Falls from 40000 at k 0 to 40000 - 85000 = -45000 at k 18, then rises; the + 7 past k 18
        // keeps rising values apart from falling ones, such as k 19: 40000 - 80277 + 7 = -40270.
        const int value = 40000 - 85000 * (k <= 18 ? k : 36 - k) / 18 + (k > 18 ? 7 : 0);
        const int count = std::abs(value);
        // The magnitude is split into five digits, 45000 into 4, 5, 0, 0, 0; the sign goes as the
        // 0x20 flag marked negative in offlineKeepsAnnunciators.
        o.send(meterFrame(1, 2, value < 0 ? 0x20 : 0,
            {count / 10000 % 10, count / 1000 % 10, count / 100 % 10, count / 10 % 10,
                count % 10}));
        const QImage kept = settled();
        // The label takes the same text and stands in for the hidden Label4 while the screen
        // settles; then they swap back so the next reading goes to Label4.
        label.setText(control<QLabel>(show, "Label4")->text());
        control<QLabel>(show, "Label4")->hide();
        label.show();
        const QImage plain = settled();
        label.hide();
        control<QLabel>(show, "Label4")->show();
        QVERIFY2(kept == plain, qPrintable(label.text()));
    }
}

void TestReadoutPanel::anyAreaRepaintedAloneShowsTheWholeDrawing()
{
    // The bar graph, the minus mark and the scale dots are drawn only when the area being
    // repainted reaches the bar's place. Around it, each small area repainted alone must
    // show what the whole panel shows there.
    Online o;
    o.send(meterFrame(1, 2, 0x20, {2, 7, 5, 0, 0})); // negative, part of the bar lit
    QVERIFY(o.show->isMinusMarkShown());
    // An empty rectangle means no tile of 6 by 5 across the bar's surroundings differs; otherwise
    // describe names the first tile that does in the failure message.
    const QRect unlike = firstAreaUnlikeWhole(*o.show, QRect(40, 158, 420, 60), QSize(6, 5));
    QVERIFY2(unlike.isEmpty(), qPrintable(describe(unlike)));
    // A reading's repaint: the large value, the bar and a box at once, the background
    // picture drawn into each of them.
    QVERIFY(paintsLikeWhole(
        *o.show, QRegion(16, 56, 441, 97) + QRegion(48, 166, 402, 22) + QRegion(64, 240, 113, 19)));
}

QTEST_MAIN(TestReadoutPanel)
#include "tst_readoutpanel.moc"
