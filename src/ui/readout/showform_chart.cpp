// SPDX-License-Identifier: GPL-3.0-or-later
#include "showform.h"

#include "core/log/gvarmod.h"
#include "core/page/chartgeometry.h"
#include "core/page/chartpage.h"
#include "platform/gui/accessibility.h"
#include "platform/gui/picturebutton.h"
#include "platform/gui/pictures.h"
#include "platform/gui/uifonts.h"
#include "ui/chart/chartcontrols.h"
#include "ui/chart/trendchart.h"

#include <QComboBox>
#include <QLabel>

// The trend chart under the readout, its paging and Y-scale controls.

namespace {

// The family of every caption on the chart half.
const QString kSans = QStringLiteral("MS Sans Serif");

// Form rows of the chart's grid levels, top to bottom: the chart's inner area starts at
// row 296 + 2, and its levels lie 25 px apart around the zero line at 123.
constexpr int kYLabelRows[8] = {321, 346, 371, 396, 446, 471, 496, 521};
// 296 + 2 + 123 = 421. The level rows lie 25 px apart around it, for example 421 − 100 = 321 for
// the top level and 421 + 25 = 446 for the first below.
constexpr int kZeroRow = 421;
// Each Y label is centred on its row: the top is row − 6 (13 / 2 in integers), so level 0 covers
// rows 315 to 327.
constexpr int kYLabelHeight = 13;
constexpr int kValueBoxWidth = 99; // the value box's place; wider values widen it

} // namespace

void ShowForm::buildChart()
{
    const QFont labelFont = uiFont(kSans, 8.25, true);
    const QFont captionFont = uiFont(kSans, 9.75);

    Picture1 = new TrendChart(m_vars, this);
    Picture1->move(40, 296);
    // TrendChart::moved carries the pointer in the chart's own pixels; Picture1_MouseMove works in
    // those.
    connect(Picture1, &TrendChart::moved, this,
        [this](QPointF pos) { Picture1_MouseMove(pos.x(), pos.y()); });
    followPageKeys(Picture1, m_page);
    describeChart(Picture1, QStringLiteral("Verlauf"));

    Label8[8] = chartLabel(
        this, {16, 264, 20, 17}, uiFont(kSans, 9.75, true), Qt::AlignLeft, QStringLiteral("Y:"));
    Combo1 = new QComboBox(this);
    Combo1->setGeometry(40, 264, 73, 21);
    Combo1->setEditable(false);
    Combo1->setFont(uiFont(kSans, 8.25));
    // The user's pick: the scale of both charts.
    connect(Combo1, &QComboBox::textActivated, &m_page, &ChartPage::chooseYScale);
    Label8[8]->setBuddy(Combo1); // "Y:" names the box for a screen reader

    for (int k = 0; k < 8; ++k)
        Label8[std::size_t(k)]
            = chartLabel(this, {0, kYLabelRows[k] - kYLabelHeight / 2, 41, kYLabelHeight},
                labelFont, Qt::AlignHCenter);
    // The same "400" that Form_Load selects in Combo1, so the labels agree with the box before any
    // pick.
    const ShowFormYLabels initial = showFormYLabels(QStringLiteral("400"));
    for (std::size_t k = 0; k < initial.labels.size(); ++k)
        Label8[k]->setText(initial.labels[k]);
    Label6 = chartLabel(this, {24, kZeroRow - kYLabelHeight / 2, 16, kYLabelHeight}, labelFont,
        Qt::AlignLeft, QStringLiteral("0"));

    // X labels at the left edge, the middle and the right; the third is right-aligned and ends at
    // x = 449.
    Label7[0] = chartLabel(this, {40, 544, 57, kYLabelHeight}, labelFont, Qt::AlignLeft);
    Label7[1] = chartLabel(this, {240, 544, 57, kYLabelHeight}, labelFont, Qt::AlignLeft);
    Label7[2] = chartLabel(this, {449 - 49, 544, 49, kYLabelHeight}, labelFont, Qt::AlignRight);
    // Page 1 to start, giving the labels 1, 50 and 100.
    relabelX(1);

    const ChartButtons buttons = buildChartButtons(this, m_page,
        {{QPoint(120, 264), QPoint(184, 264), QPoint(248, 264), QPoint(312, 264), QPoint(376, 264)},
            {452, 384}, {452, 432}},
        PagingHighlight::UnderPointer);
    Picture2 = buttons.paging[0];
    Picture3 = buttons.paging[1];
    Picture4 = buttons.paging[2];
    Picture5 = buttons.paging[3];
    Picture6 = buttons.paging[4];
    Image2 = buttons.smallerScale;
    Image3 = buttons.largerScale;

    Image1 = zoomButton(this, {452, 336}, QStringLiteral("magnifier"));
    connect(Image1, &PictureButton::clicked, this, &ShowForm::Image1_Click);
    describe(Image1, QStringLiteral("Grafen öffnen"),
        QStringLiteral("Zeigt die Seite im großen Grafenfenster."));

    Label9
        = chartLabel(this, {32, 560, 38, 17}, captionFont, Qt::AlignLeft, QStringLiteral("Funk:"));
    Label14 = chartLabel(this, {72, 560, 209, 17}, captionFont, Qt::AlignLeft);
    Label13
        = chartLabel(this, {264, 560, 38, 17}, captionFont, Qt::AlignLeft, QStringLiteral("Zeit:"));
    Label15 = chartLabel(this, {304, 560, 185, 17}, captionFont, Qt::AlignLeft);

    // The cursor line and value box are children of the chart's inner area, so their positions are
    // in the same pixels as the mouse events.
    QWidget *inner = Picture1->inner();
    Line1 = new CursorLine(QColor(0, 0, 192), 248, inner);
    Label12 = cursorBox(
        inner, {0, 0, kValueBoxWidth, 26}, uiFont(kSans, 13.5), palette().color(QPalette::Base));

    // Both charts show the one page at the one scale: whatever moves it, this chart
    // relabels and redraws itself.
    connect(&m_page, &ChartPage::pageMoved, this, [this] {
        // The new page start is read from m_vars when the signal arrives.
        relabelX(m_vars.pageFirst);
        Picture1_Paint();
    });
    connect(&m_page, &ChartPage::yScaleChosen, this, [this](const QString &text) {
        // Combo1_Clicktwo reads the box's current text, so the box is updated first; on this
        // non-editable box, a text matching no item leaves the selection, and so the scale
        // applied, unchanged.
        Combo1->setCurrentText(text);
        Combo1_Clicktwo();
    });
    connect(&m_page, &ChartPage::logCleared, this, &ShowForm::Picture1_Paint);
}

void ShowForm::relabelX(int pageFirst)
{
    Label7[0]->setText(QString::number(pageFirst));
    // Offsets 0, 49 and 99 span 100 records, for example pageFirst 101 gives 101, 150 and 200.
    Label7[1]->setText(QString::number(pageFirst + 49));
    Label7[2]->setText(QString::number(pageFirst + 99));
}

void ShowForm::Picture1_Paint()
{
    Picture1->Picture1_Paint();
}

void ShowForm::Combo1_Clicktwo()
{
    // The scale is stored in m_vars and the Y labels are rewritten before the chart repaints.
    const ShowFormYLabels scale = showFormYLabels(Combo1->currentText());
    m_vars.yScale = scale.yScale;
    for (std::size_t k = 0; k < scale.labels.size(); ++k)
        Label8[k]->setText(scale.labels[k]);
    Picture1_Paint();
}

void ShowForm::Picture1_MouseMove(double x, double y)
{
    const QSize area = Picture1->layout().inner;
    // Outside the inner area the cursor readout is cleared and nothing else changes.
    if (!overChart({x, y}, area)) {
        clearCursorReadout(Picture1, Line1, {Label12}, {Label14, Label15});
        return;
    }
    Line1->show();
    Label12->show();
    Line1->moveToX(qRound(x));

    // The record is found from x and the chart's X step; with none there, all three readout boxes
    // are cleared rather than left with an older record.
    const ReadingRecord *r = recordUnderCursor(m_vars, x, showFormGeometry.xStep);
    if (r) {
        // An overload value ".OL" is shown without its unit; any other value has the unit
        // appended.
        const bool overload = r->valueText == QLatin1String(".OL");
        Label12->setText(overload ? r->valueText : r->valueText + r->unit);
        Label14->setText(r->funcName);
        Label15->setText(r->stamp);
    } else {
        Label12->clear();
        Label14->clear();
        Label15->clear();
    }
    // The box is as wide as its text; the edge rule keeps all of it inside the chart.
    fitCursorBox(Label12, kValueBoxWidth);
    // The box sits 3 px right of and below the pointer, and keptInside moves it back wherever that
    // would leave the inner area.
    Label12->move(keptInside({qRound(x) + 3, qRound(y) + 3}, Label12->size(), area));
}

void ShowForm::Image1_Click()
{
    emit graphWindowRequested();
}
