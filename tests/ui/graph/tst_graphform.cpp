// SPDX-License-Identifier: GPL-3.0-or-later
#include "formcontrols.h"
#include "mainrig.h"
#include "testframes.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "platform/gui/picturebutton.h"
#include "ui/graph/graphchart.h"
#include "ui/graph/graphform.h"
#include "ui/readout/showform.h"
#include "ui/shell/connectform.h"
#include "ui/shell/mainform.h"
#include "ui/shell/portbox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Colours the chart pixels are checked against: the chart background, the dotted grid and the
// reading markers; kGrid's grey is also the graph window's own background in windowShape.
const QColor kBackground(224, 224, 224);
const QColor kGrid(192, 192, 192);
const QColor kRed(255, 0, 0);

// The whole program against fakes, online: the readout panel and the graph window its
// magnifier opens, fed by the reading pipeline.
struct Windows {
    // app is declared before vars and form, and members are built in declaration order, so the rig
    // exists when vars binds to app.vars and when form's initializer calls load().
    MainRig app;
    GVarMod &vars = app.vars;
    ShowForm &form;

    // load() runs in form's initializer, so the program is loaded with the bridge port set before
    // the body ticks the connect form's timer; the panel reference stays bound for the whole test.
    Windows() : form(*load().showForm())
    {
        app.form->connectForm()->Timer1_Timer(); // a quiet line: frames are taken
        QVERIFY(QTest::qWaitForWindowExposed(app.form.get()));
    }
    // The destructor body runs before the members are destroyed, so the graph window is closed
    // while the main form still exists.
    ~Windows() { app.form->closeGraphForm(); }

    MainForm &load()
    {
        // A named bridge port is what takes the load online; atStartOffline loads without one and
        // stays at the OFFLINE panel.
        app.portMap.bridge = QStringLiteral("COM1");
        return app.load();
    }
    MainForm &main() { return *app.form; }

    // Readings of the given value, one frame each at line pace.
    void read(int n, int value = 0)
    {
        // Each send adds one reading; with 100 points to a page, 250 readings leave the newest
        // page at 201, as openingTakesPageAndScale expects.
        for (int i = 0; i < n; ++i)
            app.send(microfarads(value));
    }

    GraphForm *open()
    {
        // Clicking the magnifier while the window is open keeps the same window; nullptr comes
        // back when no window appeared or it was never exposed, so each caller's QVERIFY(g) fails
        // then.
        form.Image1_Click();
        GraphForm *graph = main().graphForm();
        if (graph && !QTest::qWaitForWindowExposed(graph))
            return nullptr;
        return graph;
    }

    // The panel's three X captions joined by spaces: first, middle and last place of the shown
    // page, such as "1 50 100".
    QString showX() const
    {
        return QStringList{control<QLabel>(&form, "Label7(0)")->text(),
            control<QLabel>(&form, "Label7(1)")->text(),
            control<QLabel>(&form, "Label7(2)")->text()}
            .join(u' ');
    }
    static QString graphX(const GraphForm *g)
    {
        return QStringList{g->xLabelCaption(0), g->xLabelCaption(1), g->xLabelCaption(2)}.join(
            u' ');
    }
    static QString graphY(const GraphForm *g)
    {
        QStringList l;
        // All 17 captions, k 0 to 16, top to bottom; at scale 10 they step by 20 / 16 = 1,25 from
        // 10 to -10.
        for (int k = 0; k <= 16; ++k)
            l << g->yLabelCaption(k);
        return l.join(u' ');
    }
    // A pick from the list, as the box reports it.
    static void pick(QComboBox *box, const QString &text)
    {
        // findText gives -1 for a text not in the list, which clears the box instead of failing
        // here.
        const int index = box->findText(text);
        // setCurrentIndex emits neither activated signal, so both are emitted by hand for handlers
        // that react only to a user's pick.
        box->setCurrentIndex(index);
        emit box->activated(index);
        emit box->textActivated(text);
    }
    static void move(QWidget *target, QPointF pos)
    {
        // No button is held, and sendEvent delivers the move synchronously, so the cursor boxes
        // have moved by the time the call returns; the global position is mapped from the target
        // so both positions agree.
        QMouseEvent event(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    static QImage chart(const GraphForm *g)
    {
        // Cuts the border off the grab, leaving the 703 by 492 drawing area with pixel (0, 0) at
        // its top-left; the 707 by 496 geometry checked in windowShape leaves room for the border.
        const int b = TrendChart::border;
        return control<GraphChart>(g, "Picture1")
            ->grab()
            .toImage()
            .copy(QRect(QPoint(b, b), QSize(703, 492)));
    }
};

} // namespace

class TestGraphForm : public QObject {
    Q_OBJECT
private slots:
    void windowShape();
    void openingTakesPageAndScale();
    void closingDestroysAndTheNextOpeningMakesANewOne();
    void gridLiesOverTheZeroLine();
    void markerLandsOnItsRow();
    void pagingInEitherWindowMovesBoth();
    void scaleChosenInEitherWindowSetsBoth();
    void browsingKeepsThePageWhileReadingsArrive();
    void cursorBoxes_data();
    void cursorBoxes();
    void cursorTexts();
    void valueBoxNearTheBottomIsAboveTheStamp();
    void pagingPicturesFollowTheButton();
    void printButtonPrintsTheWindowsPage();
};

void TestGraphForm::windowShape()
{
    Windows w;
    QCOMPARE(w.main().graphForm(), nullptr);
    GraphForm *g = w.open();
    QVERIFY(g);
    QCOMPARE(w.main().graphForm(), g);
    QCOMPARE(g->windowTitle(), QStringLiteral("Grafen"));
    QCOMPARE(g->size(), GraphForm::clientSize);
    // Equal minimum and maximum sizes fix the window's size.
    QCOMPARE(g->minimumSize(), g->maximumSize());
    QVERIFY(g->isWindow());
    QVERIFY(!(g->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Delete-on-close is what lets closingDestroysAndTheNextOpeningMakesANewOne see the window
    // object deleted after closing.
    QVERIFY(g->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!g->isModal());
    QCOMPARE(g->palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(control<GraphChart>(g, "Picture1")->geometry(), QRect(56, 40, 707, 496));
    QCOMPARE(control<QPushButton>(g, "Command1")->text(), QStringLiteral("Druck"));
    // Every control lies inside the window.
    for (QWidget *child : g->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(g->rect().contains(child->geometry()), qPrintable(child->objectName()));
    // The Y labels stand on their grid levels: row 42 + 31 + 27k of the window.
    QCOMPARE(control<QLabel>(g, "Label8(0)")->geometry().center().y(), 42 + 31);
    // Label6 is level k = 8: 31 + 27 * 8 = 247, the chart's zero line; Label8(16) is k = 16: 31 +
    // 432 = 463, the lowest grid level.
    QCOMPARE(control<QLabel>(g, "Label6")->geometry().center().y(), 42 + 247);
    QCOMPARE(control<QLabel>(g, "Label8(16)")->geometry().center().y(), 42 + 463);
}

void TestGraphForm::openingTakesPageAndScale()
{
    Windows w;
    w.read(250);
    // 250 readings at 100 points a page put the newest page at 201 to 300, holding 50 points.
    QCOMPARE(w.vars.pageFirst, 201);
    // The scale is picked on the panel before the graph window exists, so the window has to take
    // it when it opens.
    Windows::pick(control<QComboBox>(&w.form, "Combo1"), QStringLiteral("10"));

    GraphForm *g = w.open();
    QVERIFY(g);
    QCOMPARE(Windows::graphX(g), QStringLiteral("201 250 300"));
    QCOMPARE(control<QComboBox>(g, "Combo1")->currentText(), QStringLiteral("10"));
    QCOMPARE(w.vars.yScale, 10);
    // With a decimal comma, 16 steps of 1,25 run from +10 down to -10.
    QCOMPARE(Windows::graphY(g),
        QStringLiteral("10 8,75 7,5 6,25 5 3,75 2,5 1,25 0 -1,25 -2,5 -3,75 -5 -6,25 -7,5 "
                       "-8,75 -10"));
    QCOMPARE(w.showX(), QStringLiteral("201 250 300"));

    // Opening it again keeps the one window.
    w.form.Image1_Click();
    QCOMPARE(w.main().graphForm(), g);
}

void TestGraphForm::closingDestroysAndTheNextOpeningMakesANewOne()
{
    Windows w;
    QPointer<GraphForm> first = w.open();
    QVERIFY(first);
    // closeGraphForm clears the main form's pointer at once, but WA_DeleteOnClose only schedules
    // the deletion, so the deferred-delete events are flushed before the QPointer can show the
    // window is gone.
    w.main().closeGraphForm();
    QCOMPARE(w.main().graphForm(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);

    // Paging with the window closed goes on, on the panel alone.
    w.read(150);
    // Picture2 on the panel jumps to the first page even with no graph window to follow it.
    QTest::mouseClick(control<PictureButton>(&w.form, "Picture2"), Qt::LeftButton);
    QCOMPARE(w.showX(), QStringLiteral("1 50 100"));

    GraphForm *second = w.open();
    QVERIFY(second);
    QCOMPARE(Windows::graphX(second), QStringLiteral("1 50 100"));
    // The new window takes the panel's page and scale, here still the 400 it starts with.
    QCOMPARE(control<QComboBox>(second, "Combo1")->currentText(), QStringLiteral("400"));
}

void TestGraphForm::gridLiesOverTheZeroLine()
{
    Windows w;
    GraphForm *g = w.open();
    QVERIFY(g);
    const QImage img = Windows::chart(g);
    // The dotted grey level 247 is drawn over the black zero line, which shows in its gaps.
    QCOMPARE(img.pixelColor(0, 247), kGrid);
    QCOMPARE(img.pixelColor(1, 247), QColor(Qt::black));
    // Row 31, the top level, is dotted too: grey at x 0, background at x 1.
    QCOMPARE(img.pixelColor(0, 31), kGrid);
    QCOMPARE(img.pixelColor(1, 31), kBackground);
    QCOMPARE(img.pixelColor(0, 463), kGrid);
    QCOMPARE(img.pixelColor(0, 32), kBackground);
    QCOMPARE(img.pixelColor(7, 490), kGrid);
    QCOMPARE(img.pixelColor(7, 491), kGrid);
    QCOMPARE(img.pixelColor(8, 491), kBackground);
    QCOMPARE(img.pixelColor(700, 491), kGrid);
    // With no readings taken, no marker may appear anywhere in the drawing area.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY(img.pixelColor(x, y) != kRed);
}

void TestGraphForm::markerLandsOnItsRow()
{
    Windows w;
    w.read(1, 25);
    GraphForm *g = w.open();
    QVERIFY(g);
    const QImage img = Windows::chart(g);
    // 247 - 25 * 216 / 400 = 233.5, to the even 234.
    for (int dx = -2; dx <= 2; ++dx)
        QCOMPARE(img.pixelColor(7 + dx, 234), kRed);
    // With the row loop above, rows 232 to 236 are red at column 7 and 231 and 237 are not: the
    // marker is 5 pixels tall as well as 5 wide, centred on row 234.
    QCOMPARE(img.pixelColor(7, 232), kRed);
    QCOMPARE(img.pixelColor(7, 236), kRed);
    QCOMPARE(img.pixelColor(7, 231), kBackground);
    QCOMPARE(img.pixelColor(7, 237), kBackground);
}

void TestGraphForm::pagingInEitherWindowMovesBoth()
{
    Windows w;
    // 100 readings of 400 fill page 1, then 150 zeros make 250 in all, so the newest page shows
    // zeros on row 247 and page 1 shows 400 on the top level, row 31, at scale 400.
    w.read(100, 400);
    w.read(150, 0);
    GraphForm *g = w.open();
    QVERIFY(g);
    QCOMPARE(Windows::chart(g).pixelColor(350, 247), kRed);

    QTest::mouseClick(control<PictureButton>(&w.form, "Picture2"), Qt::LeftButton);
    QCOMPARE(w.showX(), QStringLiteral("1 50 100"));
    QCOMPARE(Windows::graphX(g), QStringLiteral("1 50 100"));
    // Leaving the newest page sets browsing in the shared variables.
    QVERIFY(w.vars.browsing);
    QCOMPARE(Windows::chart(g).pixelColor(350, 31), kRed); // the first page, redrawn

    QTest::mouseClick(control<PictureButton>(g, "imgbtnright"), Qt::LeftButton);
    QCOMPARE(w.showX(), QStringLiteral("101 150 200"));
    QCOMPARE(Windows::graphX(g), QStringLiteral("101 150 200"));
    QVERIFY(w.vars.browsing);

    QTest::mouseClick(control<PictureButton>(g, "imgbtnleft"), Qt::LeftButton);
    QTest::mouseClick(
        control<PictureButton>(g, "imgbtnleft"), Qt::LeftButton); // nothing before page 1
    // Two steps left from 101 stop at page 1; the second click leaves it there.
    QCOMPARE(w.showX(), QStringLiteral("1 50 100"));

    QTest::mouseClick(control<PictureButton>(g, "imgbtnend"), Qt::LeftButton);
    QCOMPARE(w.showX(), QStringLiteral("201 250 300"));
    QCOMPARE(Windows::graphX(g), QStringLiteral("201 250 300"));
    // Returning to the newest page ends browsing; that page holds the 50 readings 201 to 250.
    QVERIFY(!w.vars.browsing);
    QCOMPARE(w.vars.pagePoints, 50);

    // After jumping to page 1, the centre button brings back the newest page and ends browsing, as
    // the end button does.
    QTest::mouseClick(control<PictureButton>(g, "imgbtnfirst"), Qt::LeftButton);
    QTest::mouseClick(control<PictureButton>(g, "imgbtncenter"), Qt::LeftButton);
    QCOMPARE(Windows::graphX(g), QStringLiteral("201 250 300"));
    QVERIFY(!w.vars.browsing);
}

void TestGraphForm::scaleChosenInEitherWindowSetsBoth()
{
    Windows w;
    // Ten readings of 20, so at scale 20 they lie on the top level, row 31.
    w.read(10, 20);
    GraphForm *g = w.open();
    QVERIFY(g);

    Windows::pick(control<QComboBox>(&w.form, "Combo1"), QStringLiteral("20"));
    QCOMPARE(control<QComboBox>(g, "Combo1")->currentText(), QStringLiteral("20"));
    QCOMPARE(w.vars.yScale, 20);
    // The panel's second label is a quarter of the scale below the top, 20 - 5 = 15, while the
    // graph's is an eighth below, 20 - 2,5 = 17,5.
    QCOMPARE(control<QLabel>(&w.form, "Label8(1)")->text(), QStringLiteral("15"));
    QCOMPARE(g->yLabelCaption(1), QStringLiteral("17,5"));
    QCOMPARE(Windows::chart(g).pixelColor(35, 31), kRed); // 20 on the top level

    Windows::pick(control<QComboBox>(g, "Combo1"), QStringLiteral("4000"));
    QCOMPARE(control<QComboBox>(&w.form, "Combo1")->currentText(), QStringLiteral("4000"));
    QCOMPARE(w.vars.yScale, 4000);
    QCOMPARE(control<QLabel>(&w.form, "Label8(0)")->text(), QStringLiteral("4000"));
    QCOMPARE(control<QLabel>(&w.form, "Label8(7)")->text(), QStringLiteral("-4000"));
    // At 4000 the graph's second caption is 4000 - 500 = 3500.
    QCOMPARE(g->yLabelCaption(1), QStringLiteral("3500"));

    control<PictureButton>(g, "Image3")->click(); // already the largest
    QCOMPARE(control<QComboBox>(g, "Combo1")->currentText(), QStringLiteral("4000"));
    // Image2 steps one entry down, 4000 to 2000; both boxes and yScale follow, and the panel's
    // second label becomes 2000 - 500 = 1500.
    control<PictureButton>(g, "Image2")->click();
    QCOMPARE(control<QComboBox>(g, "Combo1")->currentText(), QStringLiteral("2000"));
    QCOMPARE(control<QComboBox>(&w.form, "Combo1")->currentText(), QStringLiteral("2000"));
    QCOMPARE(w.vars.yScale, 2000);
    QCOMPARE(control<QLabel>(&w.form, "Label8(1)")->text(), QStringLiteral("1500"));

    // The panel's own down button steps the graph's box too, 2000 to 1000, whose bottom caption
    // becomes -1000.
    control<PictureButton>(&w.form, "Image2")->click();
    QCOMPARE(control<QComboBox>(g, "Combo1")->currentText(), QStringLiteral("1000"));
    QCOMPARE(g->yLabelCaption(16), QStringLiteral("-1000"));
    QCOMPARE(w.vars.yScale, 1000);
}

void TestGraphForm::browsingKeepsThePageWhileReadingsArrive()
{
    Windows w;
    GraphForm *g = w.open();
    QVERIFY(g);
    // 150 readings with the window already open move both windows to the newest page, 101 to 200.
    w.read(150);
    QCOMPARE(w.showX(), QStringLiteral("101 150 200"));
    QCOMPARE(Windows::graphX(g), QStringLiteral("101 150 200"));

    // Going to the first page starts browsing; ten more readings of 400 raise recordCount to 160
    // while page 1 stays shown with its 100 points.
    QTest::mouseClick(control<PictureButton>(g, "imgbtnfirst"), Qt::LeftButton);
    w.read(10, 400);
    QCOMPARE(w.vars.recordCount, 160);
    QCOMPARE(w.vars.pageFirst, 1);
    QCOMPARE(w.vars.pagePoints, 100);
    QCOMPARE(w.showX(), QStringLiteral("1 50 100"));
    QCOMPARE(Windows::graphX(g), QStringLiteral("1 50 100"));
    QCOMPARE(Windows::chart(g).pixelColor(700, 247), kRed); // still the first page's zeros

    // Picture6 on the panel returns both windows to the newest page, now 101 to 160, that is 60
    // points.
    QTest::mouseClick(control<PictureButton>(&w.form, "Picture6"), Qt::LeftButton);
    QCOMPARE(Windows::graphX(g), QStringLiteral("101 150 200"));
    QCOMPARE(w.vars.pagePoints, 60);
    w.read(1);
    QCOMPARE(w.vars.pagePoints, 61); // following the readings again
}

void TestGraphForm::cursorBoxes_data()
{
    // One row per pointer place in the chart's inner area: the expected left of the name and stamp
    // boxes, and the expected top-left of the value box.
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("nameLeft"); // Label1 and Label3
    QTest::addColumn<QPoint>("value"); // Label2
    // Near the left the name boxes start at the pointer's x; at x 600 they stand at 492 instead,
    // while the value box still sits 3 pixels below the pointer.
    QTest::newRow("left") << QPointF(10, 100) << 10 << QPoint(10, 103);
    QTest::newRow("x 600") << QPointF(600, 100) << 492 << QPoint(600, 103);
    // At x 703 the value box stops at 604, and 604 + 99 = 703 puts its fixed 99-pixel width at the
    // right edge; at y 480 it is raised to 466 instead of 483.
    QTest::newRow("right edge") << QPointF(703, 100) << 492 << QPoint(604, 103);
    QTest::newRow("bottom") << QPointF(600, 480) << 492 << QPoint(600, 466);
}

void TestGraphForm::cursorBoxes()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, nameLeft);
    Windows w;
    GraphForm *g = w.open();
    QVERIFY(g);
    Windows::move(control<GraphChart>(g, "Picture1")->inner(), pointer);
    QCOMPARE(control<QLabel>(g, "Label1")->pos(), QPoint(nameLeft, 0));
    QCOMPARE(control<QLabel>(g, "Label3")->pos(), QPoint(nameLeft, 468));
    QTEST(control<QLabel>(g, "Label2")->pos(), "value");
    // The cursor line follows the pointer's x, rounded to a whole pixel.
    QCOMPARE(control<CursorLine>(g, "Line1")->x(), qRound(pointer.x()));
    for (QLabel *box :
        {control<QLabel>(g, "Label1"), control<QLabel>(g, "Label2"), control<QLabel>(g, "Label3")})
        QVERIFY(box->isVisible());
    QVERIFY(control<CursorLine>(g, "Line1")->isVisible());
}

void TestGraphForm::cursorTexts()
{
    Windows w;
    w.read(3);
    // The third reading's text is changed after it is logged and before the window opens, so the
    // window shows what the log holds then.
    w.vars.log[2].valueText = QStringLiteral(".OL");
    GraphForm *g = w.open();
    QVERIFY(g);
    QWidget *area = control<GraphChart>(g, "Picture1")->inner();

    // The value box joins the logged value text and its unit, the name box shows the logged
    // function name, and the stamp box shows the reading's logged date and time.
    Windows::move(area, {4, 50}); // n = 1
    QCOMPARE(control<QLabel>(g, "Label2")->text(), QStringLiteral("00000uF"));
    QCOMPARE(control<QLabel>(g, "Label1")->text(), w.vars.log[1].funcName);
    QVERIFY(!control<QLabel>(g, "Label1")->text().isEmpty());
    QCOMPARE(control<QLabel>(g, "Label3")->text(), QStringLiteral("14.05.2012\\07:03:31"));
    // While the pointer is over a reading the area holds the mouse grab, so it keeps getting the
    // moves.
    QCOMPARE(QWidget::mouseGrabber(), area);

    Windows::move(area, {10.5, 50}); // 1.5 to 2: the overload keeps its unit here
    QCOMPARE(control<QLabel>(g, "Label2")->text(), QStringLiteral(".OLuF"));

    Windows::move(area, {3, 50}); // n = 0: empty boxes, still shown
    QCOMPARE(control<QLabel>(g, "Label1")->text(), QString());
    QCOMPARE(control<QLabel>(g, "Label2")->text(), QString());
    QCOMPARE(control<QLabel>(g, "Label3")->text(), QString());
    QVERIFY(control<QLabel>(g, "Label2")->isVisible());

    // x 704 is past the 703-pixel width: boxes and line are hidden, the boxes emptied, and the
    // grab released.
    Windows::move(area, {704, 50});
    for (QLabel *box : {control<QLabel>(g, "Label1"), control<QLabel>(g, "Label2"),
             control<QLabel>(g, "Label3")}) {
        QVERIFY(!box->isVisible());
        QCOMPARE(box->text(), QString());
    }
    QVERIFY(!control<CursorLine>(g, "Line1")->isVisible());
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

void TestGraphForm::pagingPicturesFollowTheButton()
{
    Windows w;
    GraphForm *g = w.open();
    QVERIFY(g);
    PictureButton *b = control<PictureButton>(g, "imgbtnright");
    const QImage normal = b->pixmap().toImage();
    // Pressing swaps the button's picture for a held one.
    QTest::mousePress(b, Qt::LeftButton, {}, {30, 10});
    const QImage held = b->pixmap().toImage();
    QVERIFY(held != normal);
    Windows::move(b, {30, 40}); // the pointer's place does not matter here
    QCOMPARE(b->pixmap().toImage(), held);
    // Releasing restores the normal picture.
    QTest::mouseRelease(b, Qt::LeftButton, {}, {30, 10});
    QCOMPARE(b->pixmap().toImage(), normal);
    QVERIFY(b->toolTip().isEmpty());
}

void TestGraphForm::printButtonPrintsTheWindowsPage()
{
    Windows w;
    GraphForm *g = w.open();
    QVERIFY(g);
    // The print button prints through the rig's printer, which records the job's texts and page
    // layouts.
    QTest::mouseClick(control<QPushButton>(g, "Command1"), Qt::LeftButton);
    QVERIFY(w.app.printer.ended);
    QCOMPARE(w.app.printer.texts.value(0).text, QStringLiteral("Kalvendo Grafen Report"));
    QCOMPARE(w.app.printer.layouts.last().orientation, Printer::Orientation::Landscape);
}

void TestGraphForm::valueBoxNearTheBottomIsAboveTheStamp()
{
    Windows w;
    w.read(3);
    // Reading 1 gets a long value and unit, so the value box is wide when the pointer rests on it
    // near the bottom.
    w.vars.log[1].valueText = QStringLiteral("4.5678");
    w.vars.log[1].unit = QStringLiteral("MOhm");
    GraphForm *g = w.open();
    QWidget *area = control<GraphChart>(g, "Picture1")->inner();
    Windows::move(area, {4, 490}); // the value box at the bottom, over the stamp's box
    // The value box overlaps the stamp box there, so which of the two is drawn on top matters.
    QVERIFY(control<QLabel>(g, "Label2")
                ->geometry()
                .intersects(control<QLabel>(g, "Label3")->geometry()));
    // Siblings are painted in the order of the children list: the later one is on top.
    QVERIFY(area->children().indexOf(control<QLabel>(g, "Label2"))
        > area->children().indexOf(control<QLabel>(g, "Label3")));
    // Sized to its text, which the fixed 99 pixels cut.
    QVERIFY(control<QLabel>(g, "Label2")->width()
        > control<QLabel>(g, "Label2")
              ->fontMetrics()
              .horizontalAdvance(QStringLiteral("4.5678MOhm")));
}

QTEST_MAIN(TestGraphForm)
#include "tst_graphform.moc"
