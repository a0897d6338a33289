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

const QString kSans = QStringLiteral("MS Sans Serif");

// Form rows of the chart's grid levels, top to bottom: the chart's inner area starts at
// row 296 + 2, and its levels lie 25 px apart around the zero line at 123.
constexpr int kYLabelRows[8] = {321, 346, 371, 396, 446, 471, 496, 521};
constexpr int kZeroRow = 421;
constexpr int kYLabelHeight = 13;
constexpr int kValueBoxWidth = 99; // the value box's place; wider values widen it

// A paging button of ImageList1: its normal picture and, while the pointer is over it,
// the highlighted one.
struct PagingPictures {
    QString normal;
    QString hot;
};

void hover(PictureButton *button, const PagingPictures &pictures, QPointF pos)
{
    // The capture brings the first movement outside the button here, so the highlight
    // goes the moment the pointer leaves.
    if (QWidget::mouseGrabber() != button)
        button->grabMouse();
    const bool over = pos.x() >= 0 && pos.x() <= 60 && pos.y() >= 0 && pos.y() <= 21;
    button->setPixmap(picture(over ? pictures.hot : pictures.normal, {60, 21}));
    if (!over)
        button->releaseMouse();
}

} // namespace

void ShowForm::buildChart()
{
    const QFont labelFont = uiFont(kSans, 8.25, true);
    const QFont captionFont = uiFont(kSans, 9.75);

    Picture1 = new TrendChart(m_vars, this);
    Picture1->move(40, 296);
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
    connect(Combo1, &QComboBox::activated, this, &ShowForm::Combo1_Click);
    Label8[8]->setBuddy(Combo1); // "Y:" names the box for a screen reader

    for (int k = 0; k < 8; ++k)
        Label8[std::size_t(k)]
            = chartLabel(this, {0, kYLabelRows[k] - kYLabelHeight / 2, 41, kYLabelHeight},
                labelFont, Qt::AlignHCenter);
    const ShowFormYLabels initial = showFormYLabels(QStringLiteral("400"));
    for (std::size_t k = 0; k < initial.labels.size(); ++k)
        Label8[k]->setText(initial.labels[k]);
    Label6 = chartLabel(this, {24, kZeroRow - kYLabelHeight / 2, 16, kYLabelHeight}, labelFont,
        Qt::AlignLeft, QStringLiteral("0"));

    Label7[0] = chartLabel(this, {40, 544, 57, kYLabelHeight}, labelFont, Qt::AlignLeft);
    Label7[1] = chartLabel(this, {240, 544, 57, kYLabelHeight}, labelFont, Qt::AlignLeft);
    Label7[2] = chartLabel(this, {449 - 49, 544, 49, kYLabelHeight}, labelFont, Qt::AlignRight);
    relabelX(1);

    struct Paging {
        PictureButton *&button;
        int left;
        PagingPictures pictures;
        const char *tip;
        bool (ChartPage::*operation)();
    };
    const Paging paging[] = {
        {Picture2, 120, {"page_first", "page_first_hot"}, "first page", &ChartPage::goFirstPage},
        {Picture3, 184, {"page_prev", "page_prev_hot"}, "previous page",
            &ChartPage::goPreviousPage},
        {Picture4, 248, {"page_live", "page_live_hot"}, "last page", &ChartPage::goLastPage},
        {Picture5, 312, {"page_next", "page_next_hot"}, "next page", &ChartPage::goNextPage},
        {Picture6, 376, {"page_last", "page_last_hot"}, "last page", &ChartPage::goLastPage},
    };
    int pagingIndex = 0;
    for (const Paging &p : paging) {
        PictureButton *b = pagingButton(this, {p.left, 264}, p.pictures.normal);
        describePagingButton(b, pagingIndex++);
        b->setToolTip(QString::fromLatin1(p.tip));
        b->setMouseTracking(true);
        connect(b, &PictureButton::moved, b,
            [b, pictures = p.pictures](QPointF pos) { hover(b, pictures, pos); });
        connect(b, &PictureButton::clicked, &m_page, p.operation);
        p.button = b;
    }

    Image1 = zoomButton(this, {452, 336}, QStringLiteral("magnifier"));
    connect(Image1, &PictureButton::clicked, this, &ShowForm::Image1_Click);
    describe(Image1, QStringLiteral("Grafen öffnen"),
        QStringLiteral("Zeigt die Seite im großen Grafenfenster."));
    // ImageList2: Image2 normal and pressed are entries 2 and 3, Image3's are 4 and 1.
    Image2 = zoomButton(
        this, {452, 384}, QStringLiteral("zoom_apart"), QStringLiteral("zoom_apart_pressed"));
    connect(Image2, &PictureButton::clicked, this, &ShowForm::Image2_Click);
    Image3 = zoomButton(
        this, {452, 432}, QStringLiteral("zoom_together"), QStringLiteral("zoom_together_pressed"));
    connect(Image3, &PictureButton::clicked, this, &ShowForm::Image3_Click);
    describeZoomButtons(Image2, Image3);

    Label9
        = chartLabel(this, {32, 560, 38, 17}, captionFont, Qt::AlignLeft, QStringLiteral("Funk:"));
    Label14 = chartLabel(this, {72, 560, 209, 17}, captionFont, Qt::AlignLeft);
    Label13
        = chartLabel(this, {264, 560, 38, 17}, captionFont, Qt::AlignLeft, QStringLiteral("Zeit:"));
    Label15 = chartLabel(this, {304, 560, 185, 17}, captionFont, Qt::AlignLeft);

    QWidget *inner = Picture1->inner();
    Line1 = new CursorLine(QColor(0, 0, 192), 248, inner);
    Label12 = cursorBox(
        inner, {0, 0, kValueBoxWidth, 26}, uiFont(kSans, 13.5), palette().color(QPalette::Base));

    // Both charts show the one page at the one scale: whatever moves it, this chart
    // relabels and redraws itself.
    connect(&m_page, &ChartPage::pageMoved, this, [this] {
        relabelX(m_vars.pageFirst);
        Picture1_Paint();
    });
    connect(&m_page, &ChartPage::yScaleChosen, this, [this](const QString &text) {
        Combo1->setCurrentText(text);
        Combo1_Clicktwo();
    });
    connect(&m_page, &ChartPage::logCleared, this, &ShowForm::Picture1_Paint);
}

void ShowForm::relabelX(int pageFirst)
{
    Label7[0]->setText(QString::number(pageFirst));
    Label7[1]->setText(QString::number(pageFirst + 49));
    Label7[2]->setText(QString::number(pageFirst + 99));
}

void ShowForm::Picture1_Paint()
{
    Picture1->Picture1_Paint();
}

void ShowForm::Combo1_Clicktwo()
{
    const ShowFormYLabels scale = showFormYLabels(Combo1->currentText());
    m_vars.yScale = scale.yScale;
    for (std::size_t k = 0; k < scale.labels.size(); ++k)
        Label8[k]->setText(scale.labels[k]);
    Picture1_Paint();
}

void ShowForm::Combo1_Click()
{
    m_page.chooseYScale(Combo1->currentText());
}

void ShowForm::Image2_Click()
{
    m_page.stepYScale(ChartPage::Zoom::Smaller);
}

void ShowForm::Image3_Click()
{
    m_page.stepYScale(ChartPage::Zoom::Larger);
}

void ShowForm::Picture1_MouseMove(double x, double y)
{
    const QSize area = Picture1->layout().inner;
    if (x < 0 || x > area.width() || y < 0 || y > area.height()) {
        Line1->hide();
        Label12->clear();
        Label14->clear();
        Label15->clear();
        Label12->hide();
        Picture1->releasePointer();
        return;
    }
    Line1->show();
    Label12->show();
    Line1->moveToX(qRound(x));

    const ReadingRecord *r = recordUnderCursor(m_vars, x, showFormGeometry.xStep);
    if (r) {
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
    int left = qRound(x) + 3;
    int top = qRound(y) + 3;
    if (left + Label12->width() > area.width())
        left = area.width() - Label12->width();
    if (top + Label12->height() > area.height())
        top = area.height() - Label12->height();
    Label12->move(left, top);
}

void ShowForm::Image1_Click()
{
    emit graphWindowRequested();
}
