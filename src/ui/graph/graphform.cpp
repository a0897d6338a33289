// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphform.h"

#include "graphchart.h"

#include "core/log/gvarmod.h"
#include "core/page/chartgeometry.h"
#include "core/page/chartpage.h"
#include "platform/gui/accessibility.h"
#include "platform/gui/controlname.h"
#include "platform/gui/picturebutton.h"
#include "platform/gui/pictures.h"
#include "platform/gui/uifonts.h"
#include "platform/gui/windowsize.h"
#include "ui/chart/chartcontrols.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {

// Font family for every label, box and button on the form.
const QString kSans = QStringLiteral("MS Sans Serif");
// Label height; level captions are centred on their grid row by subtracting half of it (6).
constexpr int kLabelHeight = 13;
constexpr int kValueBoxWidth = 99; // the value box's place; wider values widen it

// Form row of grid level k: the chart's inner area starts at row 40 + 2, its levels at
// 31 + 27k.
int levelRow(int k)
{
    // 42 is the chart's top (40) plus its 2-pixel border. For example, level 8 lands on form row
    // 42 + 31 + 216 = 289.
    return 42 + 31 + 27 * k;
}

} // namespace

GraphForm::GraphForm(GVarMod &vars, ChartPage &page, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_vars(vars), m_page(page)
{
    setObjectName(QStringLiteral("GraphForm"));
    // The form deletes itself when closed. This is why the page signal handlers below check
    // isVisible before touching it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Grafen"));
    keepClientSize(this, clientSize);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(p);

    const QFont labelFont = uiFont(kSans, 8.25, true);

    // Slot 8 of Label8 holds the "Y:" caption, because grid level 8 has Label6 ("0") instead. The
    // level loop below skips k == 8 so this label is not overwritten.
    Label8[8] = chartLabel(
        this, {32, 16, 20, 17}, uiFont(kSans, 9.75, true), Qt::AlignLeft, QStringLiteral("Y:"));
    Combo1 = new QComboBox(this);
    Combo1->setGeometry(56, 13, 73, 21);
    Combo1->setEditable(false);
    Combo1->setFont(uiFont(kSans, 8.25));
    // The user's pick: the scale of both charts.
    connect(Combo1, &QComboBox::textActivated, &m_page, &ChartPage::chooseYScale);
    Label8[8]->setBuddy(Combo1); // "Y:" names the box for a screen reader

    const ChartButtons buttons = buildChartButtons(this, m_page,
        {{QPoint(152, 13), QPoint(224, 13), QPoint(296, 13), QPoint(368, 13), QPoint(440, 13)},
            {768, 240}, {768, 296}},
        PagingHighlight::WhilePressed);
    imgbtnfirst = buttons.paging[0];
    imgbtnleft = buttons.paging[1];
    imgbtncenter = buttons.paging[2];
    imgbtnright = buttons.paging[3];
    imgbtnend = buttons.paging[4];
    Image2 = buttons.smallerScale;
    Image3 = buttons.largerScale;

    // Both the button and Ctrl+P only emit printRequested; the printing itself happens wherever
    // that signal is connected.
    Command1 = new QPushButton(QStringLiteral("Druck"), this);
    Command1->setGeometry(512, 13, 81, 21);
    Command1->setFont(uiFont(kSans, 8.25));
    pressOnEnter(Command1);
    connect(Command1, &QPushButton::clicked, this, &GraphForm::printRequested);
    describe(Command1, QStringLiteral("Druck"),
        QStringLiteral("Druckt den Grafen auf ein Blatt (Strg+P)."));
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, &GraphForm::printRequested);

    Picture1 = new GraphChart(m_vars, this);
    Picture1->move(56, 40);
    // The chart reports positions in its inner area's own pixels, which is what Picture1_MouseMove
    // expects.
    connect(Picture1, &TrendChart::moved, this,
        [this](QPointF pos) { Picture1_MouseMove(pos.x(), pos.y()); });
    followPageKeys(Picture1, m_page);
    describeChart(Picture1, QStringLiteral("Grafen"));

    // Tab in reading order: the Y box, the paging buttons, the chart, zoom, "Druck".
    QWidget *const order[] = {Combo1, imgbtnfirst, imgbtnleft, imgbtncenter, imgbtnright, imgbtnend,
        Picture1, Image2, Image3, Command1};
    // Each widget is chained after the one before it, giving the reading order listed above.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (int k = 0; k <= 16; ++k) {
        if (k == 8)
            continue;
        // Each caption is 41 pixels wide and right-aligned, ending at x 49, just left of the
        // chart. Level 0's caption is at y 73 - 6 = 67.
        Label8[std::size_t(k)] = chartLabel(
            this, {8, levelRow(k) - kLabelHeight / 2, 41, kLabelHeight}, labelFont, Qt::AlignRight);
    }
    Label6 = chartLabel(this, {40, levelRow(8) - kLabelHeight / 2, 16, kLabelHeight}, labelFont,
        Qt::AlignLeft, QStringLiteral("0"));

    // The three x captions sit below the chart, aligned left, centre and right, at its left edge,
    // middle and right edge.
    numlabel1[0] = chartLabel(this, {56, 544, 57, kLabelHeight}, labelFont, Qt::AlignLeft);
    numlabel1[1] = chartLabel(this, {376, 544, 57, kLabelHeight}, labelFont, Qt::AlignHCenter);
    numlabel1[2] = chartLabel(this, {704, 544, 57, kLabelHeight}, labelFont, Qt::AlignRight);

    QWidget *inner = Picture1->inner();
    // The cursor line, 496 pixels long, is a child of the inner area, so it is clipped to the
    // chart like the drawing.
    Line1 = new CursorLine(QColor(0, 0, 255), 496, inner);
    const QFont boxFont = uiFont(kSans, 13.5, true);
    Label1 = cursorBox(inner, {0, 0, 211, 26}, boxFont, palette().color(QPalette::Button));
    Label2 = cursorBox(inner, {0, 0, kValueBoxWidth, 26}, boxFont, palette().color(QPalette::Base));
    // The stamp box keeps the bottom row, and the name box (Label1) keeps the top row; only their
    // x follows the pointer.
    Label3 = cursorBox(inner, {0, 468, 211, 26}, boxFont, Qt::white);
    // Near the bottom the value box meets the time stamp's: the value stays readable.
    Label2->raise();

    // A window being closed may still get a signal before it is gone; it draws nothing.
    connect(&m_page, &ChartPage::pageMoved, this, [this] {
        // A closing window can still get this signal before it is gone; in that case the handler
        // returns without drawing.
        if (!isVisible())
            return;
        relabelX(m_vars.pageFirst);
        Picture1_Paint();
    });
    connect(&m_page, &ChartPage::yScaleChosen, this, [this](const QString &text) {
        if (!isVisible())
            return;
        Combo1->setCurrentText(text);
        // The combo's text is set first, because Combo1_Clicktwo reads the scale back from it.
        Combo1_Clicktwo();
    });

    nameControls();
    Form_Load();
}

void GraphForm::nameControls()
{
    ::nameControls({{Label6, "Label6"}, {Combo1, "Combo1"}, {imgbtnfirst, "imgbtnfirst"},
        {imgbtnleft, "imgbtnleft"}, {imgbtncenter, "imgbtncenter"}, {imgbtnright, "imgbtnright"},
        {imgbtnend, "imgbtnend"}, {Command1, "Command1"}, {Image2, "Image2"}, {Image3, "Image3"},
        {Picture1, "Picture1"}, {Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"},
        {Line1, "Line1"}});
    // The nameControls call above is qualified with :: so that it reaches the free function, which
    // the member of the same name would otherwise hide.
    nameControlArray(Label8, QStringLiteral("Label8"));
    nameControlArray(numlabel1, QStringLiteral("numlabel1"));
}

void GraphForm::Form_Load()
{
    // The combo lists the scale choices and starts at 400, with labels and x captions set for page
    // 1. m_vars.yScale is not written here.
    for (const QString &choice : yScaleChoices())
        Combo1->addItem(choice);
    Combo1->setCurrentText(QStringLiteral("400"));
    setYLabels(400);
    relabelX(1);
}

void GraphForm::open(const QString &scaleText)
{
    Combo1->setCurrentText(scaleText);
    bool ok = false;
    const int a = scaleText.toInt(&ok);
    // Text that is not a positive number leaves the scale and the Y labels as they were. The combo
    // text and the x captions are still updated.
    if (ok && a > 0) {
        m_vars.yScale = a;
        setYLabels(a);
    }
    relabelX(m_vars.pageFirst);
}

void GraphForm::setYLabels(int a)
{
    const std::array<QString, 16> labels = graphYLabels(a);
    // The 16 texts fill levels 0–7 and 9–16, skipping Label8[8], which holds "Y:". For example,
    // labels[8] goes to Label8[9].
    for (std::size_t k = 0; k < 8; ++k) {
        Label8[k]->setText(labels[k]);
        Label8[k + 9]->setText(labels[k + 8]);
    }
}

void GraphForm::Picture1_Paint()
{
    Picture1->Picture1_Paint();
}

void GraphForm::relabelX(int pageFirst)
{
    // The x captions name the page's first, 50th and 100th records: a page starting at 101 shows
    // 101, 150 and 200.
    numlabel1[0]->setText(QString::number(pageFirst));
    numlabel1[1]->setText(QString::number(pageFirst + 49));
    numlabel1[2]->setText(QString::number(pageFirst + 99));
}

void GraphForm::Combo1_Clicktwo()
{
    // The boxes list only the nine scales; anything else would divide the drawing by
    // zero or by a stray number, so it leaves the scale as it was.
    bool ok = false;
    const int a = Combo1->currentText().toInt(&ok);
    if (!ok || a <= 0)
        return;
    // The scale is written to the shared state before repainting, so the chart redraws with the
    // new scale and the labels match it.
    m_vars.yScale = a;
    setYLabels(a);
    Picture1_Paint();
}

void GraphForm::Picture1_MouseMove(double x, double y)
{
    const QSize area = Picture1->layout().inner;
    if (!overChart({x, y}, area)) {
        // Only the boxes inside the chart are cleared; the form has no captions outside the chart
        // for the cursor readout.
        clearCursorReadout(Picture1, Line1, {Label1, Label2, Label3});
        return;
    }
    for (QWidget *w : {static_cast<QWidget *>(Line1), static_cast<QWidget *>(Label1),
             static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3)})
        w->show();
    const int px = qRound(x);
    Line1->moveToX(px);

    // The pointer's x and the chart's x step pick the record; a null result leaves all three boxes
    // empty but still shown.
    const ReadingRecord *r = recordUnderCursor(m_vars, x, graphGeometry.xStep);
    if (r) {
        Label2->setText(r->valueText + r->unit);
        Label1->setText(r->funcName);
        Label3->setText(r->stamp);
    } else {
        for (QLabel *box : {Label1, Label2, Label3})
            box->clear();
    }
    // The value box is fitted before it is placed, so the right-edge limit below uses its final
    // width.
    fitCursorBox(Label2, kValueBoxWidth);

    // The boxes start at the pointer and stop at the right edge; the name and the stamp
    // keep their rows at the top and the bottom, the value follows the pointer down.
    for (QLabel *box : {Label1, Label3})
        box->move(keptInside({px, 0}, box->size(), area).x(), box->y());
    // The value box goes 3 pixels below the pointer. At pointer (690, 480), a 99 x 26 box lands at
    // (604, 466).
    Label2->move(keptInside({px, qRound(y) + 3}, Label2->size(), area));
}

QString GraphForm::yLabelCaption(int k) const
{
    if (k < 0 || k > 16)
        return {};
    // Grid level 8 is answered by Label6 ("0"), because Label8[8] is the "Y:" caption.
    if (k == 8)
        return Label6->text();
    return Label8[std::size_t(k)]->text();
}

QString GraphForm::xLabelCaption(int i) const
{
    // Indexes outside 0–2 give an empty caption rather than reaching past the array.
    if (i < 0 || i > 2)
        return {};
    return numlabel1[std::size_t(i)]->text();
}
