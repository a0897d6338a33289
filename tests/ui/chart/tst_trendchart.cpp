// SPDX-License-Identifier: GPL-3.0-or-later
#include "areapaint.h"
#include "formcontrols.h"
#include "logfixture.h"

#include "core/log/gvarmod.h"
#include "core/page/chartpage.h"
#include "core/pipeline/readoutstate.h"
#include "platform/gui/picturebutton.h"
#include "platform/gui/pictures.h"
#include "ui/chart/trendchart.h"
#include "ui/readout/showform.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// Colours the drawing is checked against: the area background, the dotted grid, and the red of
// markers and lines.
const QColor kBackground(224, 224, 224);
const QColor kGrid(192, 192, 192);
const QColor kRed(255, 0, 0);

// The readout panel, loaded and shown.
struct Panel {
    // ShowForm takes these by reference, so they are declared before form and constructed before
    // it.
    GVarMod vars;
    ChartPage page{vars};
    ReadoutState state;
    RunningExtremes extremes;
    ShowForm form{vars, page, state, extremes};

    // Form_Load runs before show. The wait for exposure lets later grabs read a window that has
    // really been painted.
    Panel()
    {
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    // n readings as the pipeline leaves them on the live page.
    void fill(
        int n, const std::function<double(int)> &value = [](int) { return 0.0; })
    {
        // Record numbers continue from recordCount, so repeated fills extend the log. The stamp's
        // seconds are nr % 60 with no zero padding, so record 1 gets 07:03:1 and record 61 gets
        // 07:03:1 as well.
        for (int i = 1; i <= n; ++i) {
            const int nr = vars.recordCount + 1;
            addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("v%1").arg(nr),
                QStringLiteral("V"), QStringLiteral("14.05.2012\\07:03:%1").arg(nr % 60),
                value(nr));
        }
        // The same steps the pipeline leaves behind: the page follows the live end, the X labels
        // are set from its first point, and the chart is painted.
        vars.followLive();
        form.relabelX(vars.pageFirst);
        form.Picture1_Paint();
    }

    // The inner area as drawn now, in its own pixel coordinates.
    QImage chart() const
    {
        // The grab includes the border. Cropping at (border, border) to 405 by 245 leaves the
        // inner area, which layoutAtLoad checks at (2, 2, 405, 245).
        const int b = TrendChart::border;
        return control<TrendChart>(&form, "Picture1")
            ->grab()
            .toImage()
            .copy(QRect(QPoint(b, b), QSize(405, 245)));
    }

    // Moves go to the inner area, so pos is in the same pixel coordinates as chart().
    void pointerAt(QPointF pos) { move(control<TrendChart>(&form, "Picture1")->inner(), pos); }

    // A move with no button pressed, sent straight to the widget and handled before sendEvent
    // returns.
    static void move(QWidget *target, QPointF pos)
    {
        QMouseEvent event(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // The inner area as the window shows it now: what the repaints so far have put into
    // the window's backing store (the offscreen screen grabs from there), with no repaint
    // of its own.
    QImage chartOnScreen() const
    {
        // Lets queued repaints reach the backing store first; the grab itself causes none.
        QCoreApplication::processEvents();
        const QPoint corner
            = control<TrendChart>(&form, "Picture1")->inner()->mapTo(&form, QPoint(0, 0));
        // Converted to RGB32 so it compares pixel for pixel with drawnWhole, which converts the
        // same way.
        return form.screen()
            ->grabWindow(form.winId(), corner.x(), corner.y(), 405, 245)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The three X captions, left to right and joined by spaces, for example "1 50 100" on the
    // first page.
    QString xLabels() const
    {
        return QStringList{control<QLabel>(&form, "Label7(0)")->text(),
            control<QLabel>(&form, "Label7(1)")->text(),
            control<QLabel>(&form, "Label7(2)")->text()}
            .join(u' ');
    }
};

// The page as a chart that never drew before draws it: whole.
QImage drawnWhole(GVarMod &vars)
{
    // A new chart on the same vars has no earlier drawing to add to, so its single paint is the
    // reference that incremental repaints must match.
    TrendChart fresh(vars);
    fresh.Picture1_Paint();
    const int b = TrendChart::border;
    return fresh.grab()
        .toImage()
        .copy(QRect(QPoint(b, b), QSize(405, 245)))
        .convertToFormat(QImage::Format_RGB32);
}

// Only exact colour matches are counted.
int count(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

class TestTrendChart : public QObject {
    Q_OBJECT
private slots:
    void layoutAtLoad();
    void emptyLogDrawsTheFrameOnly_data();
    void emptyLogDrawsTheFrameOnly();
    void markersLandOnTheirRows_data();
    void markersLandOnTheirRows();
    void valueBeyondTheScaleIsClippedNotClamped();
    void scaleBoxRelabelsAndRedraws();
    void zoomStopsAtTheEnds();
    void cursorNamesThePointUnderIt();
    void cursorBoxStaysInside_data();
    void cursorBoxStaysInside();
    void cursorLeavesAndReleasesThePointer();
    void growingPageOnScreenEqualsOneDrawnWhole();
    void anyAreaRepaintedAloneShowsTheWholeDrawing();
    void pagingRelabelsAndRedraws();
    void pagingPicturesFollowThePointer();
    void zoomPicturesFollowTheButton();
};

void TestTrendChart::layoutAtLoad()
{
    Panel p;
    ShowForm &f = p.form;
    // The 405 by 245 inner area plus a 2-pixel border on each side gives 409 by 249.
    QCOMPARE(control<TrendChart>(&f, "Picture1")->geometry(), QRect(40, 296, 409, 249));
    QCOMPARE(control<TrendChart>(&f, "Picture1")->inner()->geometry(), QRect(2, 2, 405, 245));
    QCOMPARE(control<QComboBox>(&f, "Combo1")->geometry(), QRect(40, 264, 73, 21));
    QVERIFY(!control<QComboBox>(&f, "Combo1")->isEditable());
    QStringList choices;
    for (int i = 0; i < control<QComboBox>(&f, "Combo1")->count(); ++i)
        choices << control<QComboBox>(&f, "Combo1")->itemText(i);
    QCOMPARE(choices.join(u' '), QStringLiteral("4000 2000 1000 400 200 100 40 20 10"));
    QCOMPARE(control<QComboBox>(&f, "Combo1")->currentText(), QStringLiteral("400"));
    // The five paging buttons are 60 wide and placed 64 apart, starting at x 120.
    int left = 120;
    for (PictureButton *b : {control<PictureButton>(&f, "Picture2"),
             control<PictureButton>(&f, "Picture3"), control<PictureButton>(&f, "Picture4"),
             control<PictureButton>(&f, "Picture5"), control<PictureButton>(&f, "Picture6")}) {
        QCOMPARE(b->geometry(), QRect(left, 264, 60, 21));
        left += 64;
    }
    QCOMPARE(control<PictureButton>(&f, "Image1")->geometry(), QRect(452, 336, 42, 42));
    QCOMPARE(control<PictureButton>(&f, "Image2")->geometry(), QRect(452, 384, 42, 42));
    QCOMPARE(control<PictureButton>(&f, "Image3")->geometry(), QRect(452, 432, 42, 42));
    // The last X label ends at 449, the chart's right edge (40 + 409).
    QCOMPARE(control<QLabel>(&f, "Label7(2)")->geometry().right() + 1, 449);
    QCOMPARE(p.xLabels(), QStringLiteral("1 50 100"));

    // Each Y label stands on its grid level (form row 298 + level).
    const int levels[8] = {23, 48, 73, 98, 148, 173, 198, 223};
    QStringList captions;
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(control<QLabel>(&f, QStringLiteral("Label8(%1)").arg(k))->geometry().center().y(),
            298 + levels[k]);
        captions << control<QLabel>(&f, QStringLiteral("Label8(%1)").arg(k))->text();
    }
    QCOMPARE(captions.join(u' '), QStringLiteral("400 300 200 100 -100 -200 -300 -400"));
    QCOMPARE(control<QLabel>(&f, "Label6")->geometry().center().y(), 298 + 123);
    QCOMPARE(control<QLabel>(&f, "Label6")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLabel>(&f, "Label8(8)")->text(), QStringLiteral("Y:"));
    // The cursor's value box and line stay hidden until the pointer enters the area.
    QVERIFY(!control<QLabel>(&f, "Label12")->isVisible());
    QVERIFY(!control<CursorLine>(&f, "Line1")->isVisible());
}

void TestTrendChart::emptyLogDrawsTheFrameOnly_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::newRow("start") << false;
    QTest::newRow("emptied, old page still set") << true;
}

void TestTrendChart::emptyLogDrawsTheFrameOnly()
{
    QFETCH(bool, cleared);
    Panel p;
    // In the cleared case, the page still holds the 250 readings it last showed, but the log is
    // empty.
    if (cleared) {
        p.fill(250, [](int) { return 100.0; });
        p.vars.clearLog();
    }
    // A stale plot point. An empty log must neither draw it nor overwrite it, as the last check
    // shows.
    p.vars.plotPoints[1] = {77, 7, 7};
    p.form.Picture1_Paint();
    const QImage img = p.chart();

    // Row 123 is the zero line, drawn black across the whole width.
    QCOMPARE(img.pixelColor(200, 123), QColor(Qt::black));
    QCOMPARE(img.pixelColor(404, 123), QColor(Qt::black)); // the line runs past the edge
    QCOMPARE(img.pixelColor(0, 23), kGrid);
    QCOMPARE(img.pixelColor(0, 223), kGrid);
    QCOMPARE(img.pixelColor(200, 122), kBackground);
    // Points sit at x = 4n, so point 1's tick is at x 4 and point 100's at x 400, with nothing
    // between them at x 5.
    QCOMPARE(img.pixelColor(4, 244), kGrid); // tick under point 1
    QCOMPARE(img.pixelColor(5, 244), kBackground);
    QCOMPARE(img.pixelColor(400, 244), kGrid);
    QCOMPARE(count(img, kRed), 0);
    QCOMPARE(p.vars.plotPoints[1].recordIndex, 77); // left as it was
}

void TestTrendChart::markersLandOnTheirRows_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("row");
    // At scale 400, +400 lands on row 23 and -400 on row 223: 200 rows for 800 units, a quarter
    // row per unit. So 2 gives 122.5 and 6 gives 121.5, and both must land on 122.
    QTest::newRow("top level") << 400.0 << 23;
    QTest::newRow("bottom level") << -400.0 << 223;
    QTest::newRow("122.5 to 122") << 2.0 << 122;
    QTest::newRow("121.5 to 122") << 6.0 << 122;
}

void TestTrendChart::markersLandOnTheirRows()
{
    QFETCH(double, value);
    QFETCH(int, row);
    Panel p;
    p.fill(1, [value](int) { return value; });
    const QImage img = p.chart();

    // One point: a marker of radius 2 about (4, row) and no line.
    for (int dx = -2; dx <= 2; ++dx)
        QCOMPARE(img.pixelColor(4 + dx, row), kRed);
    // A marker of radius 2 reaches two rows above and below its point, never three.
    QCOMPARE(img.pixelColor(4, row - 2), kRed);
    QCOMPARE(img.pixelColor(4, row + 2), kRed);
    QCOMPARE(img.pixelColor(4, row - 3), kBackground);
    // One point has no line, so nothing red lies beyond the marker on the right.
    QVERIFY(img.pixelColor(7, row) != kRed);
    QCOMPARE(p.vars.plotPoints[1].y, row);
}

void TestTrendChart::valueBeyondTheScaleIsClippedNotClamped()
{
    Panel p;
    // Record 2's value of 1000 maps to row 123 - 1000/4 = -127, far above the area.
    p.fill(2, [](int nr) { return nr == 2 ? 1000.0 : 0.0; });
    const QImage img = p.chart();
    QCOMPARE(img.pixelColor(4, 123), kRed);
    // The line towards (8, -127) leaves the top edge near x 6; a marker pushed onto the
    // edge would show at (8, 1).
    QVERIFY(img.pixelColor(5, 0) == kRed || img.pixelColor(6, 0) == kRed);
    QCOMPARE(img.pixelColor(8, 1), kBackground);
    QCOMPARE(p.vars.plotPoints[2].y, -127);
}

void TestTrendChart::scaleBoxRelabelsAndRedraws()
{
    Panel p;
    // Point 50 sits at x 200, and its value of 100 falls on row 98 at scale 400.
    p.fill(100, [](int nr) { return nr == 50 ? 100.0 : 0.0; });
    QCOMPARE(p.chart().pixelColor(200, 98), kRed);

    // A pick from the list, as the box reports it.
    QComboBox *box = control<QComboBox>(&p.form, "Combo1");
    const int index = box->findText(QStringLiteral("10"));
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the test emits both signals that a user's pick
    // would.
    emit box->activated(index);
    emit box->textActivated(box->itemText(index));
    QCOMPARE(p.vars.yScale, 10);
    QStringList labels;
    for (int k = 0; k < 8; ++k)
        labels << control<QLabel>(&p.form, QStringLiteral("Label8(%1)").arg(k))->text();
    // The quarter levels of 10 show with a decimal comma: 7,5 and 2,5.
    QCOMPARE(labels.join(u' '), QStringLiteral("10 7,5 5 2,5 -2,5 -5 -7,5 -10"));
    const QImage img = p.chart();
    QCOMPARE(img.pixelColor(200, 98), kBackground); // 100 at scale 10 is far above the area
    QCOMPARE(img.pixelColor(100, 123), kRed); // the zeros are still on the line
}

void TestTrendChart::zoomStopsAtTheEnds()
{
    Panel p;
    QCOMPARE(control<QComboBox>(&p.form, "Combo1")->currentText(), QStringLiteral("400"));
    // Image2 steps one entry down the list. From 200, four more clicks reach 10, and the remaining
    // clicks change nothing.
    control<PictureButton>(&p.form, "Image2")->click();
    QCOMPARE(control<QComboBox>(&p.form, "Combo1")->currentText(), QStringLiteral("200"));
    QCOMPARE(p.vars.yScale, 200);
    QCOMPARE(control<QLabel>(&p.form, "Label8(0)")->text(), QStringLiteral("200"));
    for (int i = 0; i < 10; ++i)
        control<PictureButton>(&p.form, "Image2")->click();
    QCOMPARE(control<QComboBox>(&p.form, "Combo1")->currentText(), QStringLiteral("10"));
    QCOMPARE(p.vars.yScale, 10);
    // Image3 steps back up. Eight clicks reach 4000 from 10, and the last two stay there.
    for (int i = 0; i < 10; ++i)
        control<PictureButton>(&p.form, "Image3")->click();
    QCOMPARE(control<QComboBox>(&p.form, "Combo1")->currentText(), QStringLiteral("4000"));
    QCOMPARE(p.vars.yScale, 4000);
    // At 4000, the second level is three quarters of the top: 3000.
    QCOMPARE(control<QLabel>(&p.form, "Label8(1)")->text(), QStringLiteral("3000"));
}

void TestTrendChart::cursorNamesThePointUnderIt()
{
    Panel p;
    // The default value is 0, so the records carry the texts v1 to v50.
    p.fill(50);
    // The log is indexed by record number, so this is record 2.
    p.vars.log[2].valueText = QStringLiteral(".OL");

    struct Case {
        double x;
        QString value, func, stamp;
    };
    // The pointer names point x/4 rounded, with halves going to the even neighbour: 2 gives 0 (no
    // point), 3 gives 1, 6 gives 2, 10 gives 2, and 204 gives 51, past the last reading.
    const Case cases[] = {
        {2, "", "", ""}, // n = 0
        {3, "v1V", "DC Spannung", "14.05.2012\\07:03:1"}, // n = 1
        {6, ".OL", "DC Spannung", "14.05.2012\\07:03:2"}, // 1.5 to 2; no unit after .OL
        {10, ".OL", "DC Spannung", "14.05.2012\\07:03:2"}, // 2.5 to 2
        {200, "v50V", "DC Spannung", "14.05.2012\\07:03:50"},
        {204, "", "", ""}, // right of the last point
    };
    for (const Case &c : cases) {
        p.pointerAt({c.x, 100});
        QCOMPARE(control<QLabel>(&p.form, "Label12")->text(), c.value);
        QCOMPARE(control<QLabel>(&p.form, "Label14")->text(), c.func);
        QCOMPARE(control<QLabel>(&p.form, "Label15")->text(), c.stamp);
        QVERIFY(control<QLabel>(&p.form, "Label12")->isVisible());
        // The cursor line follows the pointer's rounded x, not the position of the point it names.
        QCOMPARE(control<CursorLine>(&p.form, "Line1")->x(), qRound(c.x));
    }

    p.vars.clearLog(); // the page still says 1..50, but there are no readings
    p.pointerAt({200, 100});
    QCOMPARE(control<QLabel>(&p.form, "Label12")->text(), QString());
    QCOMPARE(control<QLabel>(&p.form, "Label14")->text(), QString());
}

void TestTrendChart::cursorBoxStaysInside_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QPoint>("box");
    // The value box sits 3 pixels right of and below the pointer, but never further right than 306
    // or lower than 219, so it stays inside the 405 by 245 area.
    QTest::newRow("open space") << QPointF(10, 10) << QPoint(13, 13);
    QTest::newRow("right edge") << QPointF(310, 10) << QPoint(306, 13);
    QTest::newRow("bottom edge") << QPointF(10, 220) << QPoint(13, 219);
    QTest::newRow("corner") << QPointF(404, 244) << QPoint(306, 219);
    QTest::newRow("far corner counts as inside") << QPointF(405, 245) << QPoint(306, 219);
}

void TestTrendChart::cursorBoxStaysInside()
{
    QFETCH(QPointF, pointer);
    Panel p;
    p.pointerAt(pointer);
    QTEST(control<QLabel>(&p.form, "Label12")->pos(), "box");
    QVERIFY(control<CursorLine>(&p.form, "Line1")->isVisible());
}

void TestTrendChart::cursorLeavesAndReleasesThePointer()
{
    Panel p;
    p.fill(10);
    p.pointerAt({20, 50});
    // While the pointer is inside, the inner area holds the mouse grab, so the move that takes the
    // pointer out still reaches it.
    QCOMPARE(QWidget::mouseGrabber(), control<TrendChart>(&p.form, "Picture1")->inner());
    QCOMPARE(control<QLabel>(&p.form, "Label12")->text(), QStringLiteral("v5V"));

    // x 406 is past the far edge, which at 405 still counted as inside.
    p.pointerAt({406, 50});
    QVERIFY(!control<QLabel>(&p.form, "Label12")->isVisible());
    QVERIFY(!control<CursorLine>(&p.form, "Line1")->isVisible());
    QCOMPARE(control<QLabel>(&p.form, "Label12")->text(), QString());
    QCOMPARE(control<QLabel>(&p.form, "Label14")->text(), QString());
    QCOMPARE(control<QLabel>(&p.form, "Label15")->text(), QString());
    QCOMPARE(QWidget::mouseGrabber(), nullptr);

    // Half a pixel above the top also counts as outside.
    p.pointerAt({20, -0.5});
    QVERIFY(!control<QLabel>(&p.form, "Label12")->isVisible());
}

void TestTrendChart::pagingRelabelsAndRedraws()
{
    Panel p;
    // With 250 readings, the live page covers 201 to 300, and its first 50 slots hold readings 201
    // to 250, all of them 0.
    p.fill(250, [](int nr) { return nr <= 100 ? 400.0 : 0.0; });
    QCOMPARE(p.xLabels(), QStringLiteral("201 250 300"));
    // x 200 is the page's point 50, reading 250, drawn on the zero line.
    QCOMPARE(p.chart().pixelColor(200, 123), kRed);

    // Picture2 jumps to the first page and starts browsing. Readings 1 to 100 are 400, on the top
    // level.
    QTest::mouseClick(control<PictureButton>(&p.form, "Picture2"), Qt::LeftButton);
    QCOMPARE(p.xLabels(), QStringLiteral("1 50 100"));
    QVERIFY(p.vars.browsing);
    QCOMPARE(p.chart().pixelColor(200, 23), kRed); // the first page's readings
    QCOMPARE(p.vars.plotPoints[100].recordIndex, 100);

    QTest::mouseClick(
        control<PictureButton>(&p.form, "Picture3"), Qt::LeftButton); // nothing before page 1
    QCOMPARE(p.xLabels(), QStringLiteral("1 50 100"));

    // Picture5 steps forward one page. Picture6 goes to the last page, which ends browsing, with
    // its 50 points.
    QTest::mouseClick(control<PictureButton>(&p.form, "Picture5"), Qt::LeftButton);
    QCOMPARE(p.xLabels(), QStringLiteral("101 150 200"));
    QTest::mouseClick(control<PictureButton>(&p.form, "Picture6"), Qt::LeftButton);
    QCOMPARE(p.xLabels(), QStringLiteral("201 250 300"));
    QVERIFY(!p.vars.browsing);
    QCOMPARE(p.vars.pagePoints, 50);

    // Picture4 returns to the live page from the first page and ends browsing as well.
    QTest::mouseClick(control<PictureButton>(&p.form, "Picture2"), Qt::LeftButton);
    QTest::mouseClick(control<PictureButton>(&p.form, "Picture4"), Qt::LeftButton);
    QCOMPARE(p.xLabels(), QStringLiteral("201 250 300"));
    QVERIFY(!p.vars.browsing);
}

void TestTrendChart::pagingPicturesFollowThePointer()
{
    Panel p;
    // Each paging button has a normal picture and a _hot picture, both 60 by 21. A move onto the
    // button shows _hot and grabs the mouse; the first move outside restores the normal picture
    // and releases the grab.
    const struct {
        PictureButton *button;
        const char *name;
        const char *tip;
    } buttons[] = {
        {control<PictureButton>(&p.form, "Picture2"), "page_first", "first page"},
        {control<PictureButton>(&p.form, "Picture3"), "page_prev", "previous page"},
        {control<PictureButton>(&p.form, "Picture4"), "page_live", "last page"},
        {control<PictureButton>(&p.form, "Picture5"), "page_next", "next page"},
        {control<PictureButton>(&p.form, "Picture6"), "page_last", "last page"},
    };
    for (const auto &b : buttons) {
        const QString name = QString::fromLatin1(b.name);
        const QImage normal = picture(name, {60, 21}).toImage();
        const QImage hot = picture(name + QStringLiteral("_hot"), {60, 21}).toImage();
        QVERIFY(normal != hot);
        QCOMPARE(b.button->toolTip(), QString::fromLatin1(b.tip));
        QCOMPARE(b.button->pixmap().toImage(), normal);

        Panel::move(b.button, {30, 10});
        QCOMPARE(b.button->pixmap().toImage(), hot);
        QCOMPARE(QWidget::mouseGrabber(), b.button);

        // x 61 lies just past the 60-pixel-wide button.
        Panel::move(b.button, {61, 10}); // the first movement outside
        QCOMPARE(b.button->pixmap().toImage(), normal);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }
}

void TestTrendChart::zoomPicturesFollowTheButton()
{
    Panel p;
    const struct {
        PictureButton *button;
        const char *normal;
        const char *pressed;
    } buttons[] = {
        {control<PictureButton>(&p.form, "Image2"), "zoom_apart", "zoom_apart_pressed"},
        {control<PictureButton>(&p.form, "Image3"), "zoom_together", "zoom_together_pressed"},
    };
    for (const auto &b : buttons) {
        // Pressing shows the _pressed picture and releasing restores the normal one; the release
        // also counts as a click, as the scale check after the loop shows.
        const QImage normal = picture(QString::fromLatin1(b.normal), {40, 40}).toImage();
        const QImage pressed = picture(QString::fromLatin1(b.pressed), {40, 40}).toImage();
        QTest::mousePress(b.button, Qt::LeftButton, {}, {20, 20});
        QCOMPARE(b.button->pixmap().toImage(), pressed);
        QTest::mouseRelease(b.button, Qt::LeftButton, {}, {20, 20});
        QCOMPARE(b.button->pixmap().toImage(), normal);
    }
    // Image2's click went to 200, Image3's back to 400.
    QCOMPARE(control<QComboBox>(&p.form, "Combo1")->currentText(), QStringLiteral("400"));
    QCOMPARE(p.vars.yScale, 400);
}

void TestTrendChart::growingPageOnScreenEqualsOneDrawnWhole()
{
    // The live page grows by repainting only the new points; the window must show what a
    // drawing of the whole page shows, also across a page change, after several readings
    // between two repaints and after the log was emptied and filled again in between.
    Panel p;
    // A sine of amplitude 350 stays inside the 400 scale and crosses zero, so lines run both up
    // and down.
    const auto wave = [](int nr) { return 350.0 * std::sin(nr / 7.0); };
    // For each step: how many readings, whether to empty the log first, and whether repaints run
    // after each reading or only at the end. The 1 + 1 + 60 + 45 readings pass 100 and so reach
    // the second page.
    const struct Step {
        int readings;
        bool clearFirst;
        bool repaintEach;
    } steps[] = {{1, false, true}, {1, false, true}, {60, false, true}, {45, false, true},
        {3, false, false}, {0, true, true}, {7, true, false}, {2, false, true}};
    int n = 0;
    for (const Step &step : steps) {
        if (step.clearFirst) {
            p.vars.clearLog();
            // The emptied log is painted at once, before any new reading arrives.
            p.form.Picture1_Paint();
        }
        for (int i = 0; i < step.readings; ++i) {
            // One reading per fill, so each reading gets its own paint.
            p.fill(1, wave);
            if (step.repaintEach)
                QCoreApplication::processEvents();
        }
        n += step.readings;
        const QImage shown = p.chartOnScreen();
        QVERIFY2(
            shown == drawnWhole(p.vars), qPrintable(QStringLiteral("after %1 readings").arg(n)));
        // Keeps the comparison from passing on two blank images: unless the log is empty, red must
        // show.
        QVERIFY(count(shown, kRed) > 0 || p.vars.recordCount == 0);
    }
}

void TestTrendChart::anyAreaRepaintedAloneShowsTheWholeDrawing()
{
    // A repaint draws only the lines and markers that reach the area being repainted. Steep
    // lines across the whole height, markers at the top and bottom edges and beyond the
    // scale, a full page over the ticks and the dotted grid: each area of a few pixels,
    // repainted alone, must show what the whole drawing shows there, also with the focus
    // mark on.
    Panel p;
    // pageSize - 1 readings leave the last slot empty. The values of ±500 lie beyond the 400
    // scale, and the rest spread from -190 to 180.
    p.fill(GVarMod::pageSize - 1, [](int nr) {
        return nr % 3 == 0 ? 500.0 : (nr % 3 == 1 ? -500.0 : 37.0 * (nr % 11) - 190.0);
    });
    QWidget &surface = *control<TrendChart>(&p.form, "Picture1")->inner();
    const QRect within = surface.rect();
    QRect unlike = firstAreaUnlikeWhole(surface, within, QSize(4, 3));
    QVERIFY2(unlike.isEmpty(), qPrintable(describe(unlike)));

    control<TrendChart>(&p.form, "Picture1")->setFocus();
    // The check polls, because the focus change may only arrive through the event loop.
    QTRY_VERIFY(control<TrendChart>(&p.form, "Picture1")->hasFocus());
    unlike = firstAreaUnlikeWhole(surface, within, QSize(5, 7));
    QVERIFY2(unlike.isEmpty(), qPrintable(describe(unlike)));
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestTrendChart)
#include "tst_trendchart.moc"
