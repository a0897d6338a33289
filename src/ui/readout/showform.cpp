// SPDX-License-Identifier: GPL-3.0-or-later
#include "showform.h"

#include "core/log/gvarmod.h"
#include "core/page/chartgeometry.h"
#include "core/pipeline/readoutstate.h"
#include "platform/gui/accessibility.h"
#include "platform/gui/controlname.h"
#include "platform/gui/picturebutton.h"
#include "platform/gui/pictures.h"
#include "platform/gui/uifonts.h"
#include "ui/chart/trendchart.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// Text colour of the function name (Label2) and of the range text (rangelabel).
const QColor kYellow(255, 255, 0);

// Every label here is a child of parent, so Qt's parent ownership deletes it with the panel; the
// geometry is fixed, not laid out.
QLabel *label(QWidget *parent, QRect geometry, const QFont &font, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setFont(font);
    return l;
}

// Only the WindowText role of the label's palette changes, so the background and other roles stay
// as they were.
void setTextColour(QLabel *l, const QColor &colour)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
}

// An annunciator's box is sized to its caption: never narrower than its place on the
// display, wider when the caption needs it ("DC+AC" in a box made for "DC").
void fitAnnunciator(QLabel *l, int placeWidth)
{
    // The caption's advance plus 4 px of slack. For example, a caption 30 px wide in a place 21 px
    // wide gives 34, and a caption 10 px wide stays at 21. Only the width changes; the height and
    // position stay.
    const int needed = l->fontMetrics().horizontalAdvance(l->text()) + 4;
    l->resize(std::max(placeWidth, needed), l->height());
}

// White on black in bold, as the meter's own annunciators.
QLabel *annunciator(QWidget *parent, QRect geometry, const QString &caption)
{
    QLabel *l
        = label(parent, geometry, uiFont(QStringLiteral("MS Sans Serif"), 9.75, true), caption);
    // Without autoFillBackground the label would not paint its Window role, so the black set below
    // would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    fitAnnunciator(l, geometry.width());
    return l;
}

// The width Label16 falls back to whenever drawReadout refits it for a new caption; it is also its
// width at creation.
constexpr int kLabel16PlaceWidth = 21;

// Where the bar graph's segments and the minus mark are drawn, and below them the scale's
// dots, which only going online or offline changes. What changes in either is repainted
// whole.
constexpr QRect kSegmentsArea(48, 166, 402, 22);
// Directly under the segments and just as wide, so a change of the dots alone repaints only this
// strip.
constexpr QRect kDotsArea(48, 188, 402, 22);

// The bar graph: segment i at x = 72 + 8i from y 168, longer every fifth and tenth.
int segmentBottom(int i)
{
    // For example, i = 0, 10, 20 end at 184, i = 5, 15 at 180, and i = 3 at 176; every segment
    // starts at row 168.
    if (i % 10 == 0)
        return 184;
    if (i % 5 == 0)
        return 180;
    return 176;
}

// Left edges of the five scale labels under the bar; labelline[0] always shows "0".
constexpr int kLabellineLeft[5] = {69, 148, 228, 307, 387};
// Centres of the four scale dots, between the scale labels.
constexpr int kShapelineLeft[4] = {111, 191, 271, 351};

} // namespace

// buildReadout already reads m_state (Label16 starts with its acdcText), and nameControls runs
// last because it needs every control created. The window's geometry and the Y-scale choices are
// set later, in Form_Load.
ShowForm::ShowForm(
    GVarMod &vars, ChartPage &page, ReadoutState &state, RunningExtremes &extremes, QWidget *parent)
    : QWidget(parent), m_vars(vars), m_page(page), m_state(state), m_extremes(extremes)
{
    setObjectName(QStringLiteral("ShowForm"));
    buildReadout();
    buildChart();
    nameControls();
}

void ShowForm::nameControls()
{
    ::nameControls({{Label2, "Label2"}, {Label18, "Label18"}, {Label19, "Label19"},
        {Label20, "Label20"}, {Label21, "Label21"}, {Label22, "Label22"}, {Label23, "Label23"},
        {Picture7, "Picture7"}, {Picture8, "Picture8"}, {Label4, "Label4"}, {Label5, "Label5"},
        {Label16, "Label16"}, {Label3, "Label3"}, {rangelabel, "rangelabel"}, {Label10, "Label10"},
        {TextMIN, "TextMIN"}, {Label11, "Label11"}, {TextMAX, "TextMAX"}, {Command1, "Command1"},
        {Picture1, "Picture1"}, {Combo1, "Combo1"}, {Label6, "Label6"}, {Picture2, "Picture2"},
        {Picture3, "Picture3"}, {Picture4, "Picture4"}, {Picture5, "Picture5"},
        {Picture6, "Picture6"}, {Image1, "Image1"}, {Image2, "Image2"}, {Image3, "Image3"},
        {Label9, "Label9"}, {Label14, "Label14"}, {Label13, "Label13"}, {Label15, "Label15"},
        {Label12, "Label12"}, {Line1, "Line1"}});
    // The arrays are named as arrays, after the single controls above.
    nameControlArray(labelline, QStringLiteral("labelline"));
    nameControlArray(Label8, QStringLiteral("Label8"));
    nameControlArray(Label7, QStringLiteral("Label7"));
}

// Only the controls a user can act on; labels and the cursor line are left out.
QList<QWidget *> ShowForm::tabChain() const
{
    return {TextMIN, TextMAX, Command1, Combo1, Picture2, Picture3, Picture4, Picture5, Picture6,
        Picture1, Image1, Image2, Image3};
}

void ShowForm::buildReadout()
{
    const QFont sans = uiFont(QStringLiteral("MS Sans Serif"), 9.75);
    const QFont sansBold = uiFont(QStringLiteral("MS Sans Serif"), 9.75, true);

    Label2 = label(this, {0, 24, 297, 17}, sans);
    setTextColour(Label2, kYellow);
    Label18 = annunciator(this, {40, 48, 42, 16}, QStringLiteral("AUTO"));
    Label19 = annunciator(this, {168, 48, 41, 16}, QStringLiteral("HOLD"));
    Label20 = annunciator(this, {216, 48, 31, 16}, QStringLiteral("MAX"));
    Label21 = annunciator(this, {256, 48, 27, 16}, QStringLiteral("MIN"));
    Label22 = annunciator(this, {288, 48, 63, 16}, QStringLiteral("MAX-MIN"));
    Label23 = annunciator(this, {360, 48, 29, 16}, QStringLiteral("REL"));
    Picture7 = new QLabel(this);
    Picture7->setGeometry(88, 48, 33, 17);
    Picture7->setPixmap(picture(QStringLiteral("diode"), {30, 15}));
    Picture8 = new QLabel(this);
    Picture8->setGeometry(128, 48, 33, 17);
    Picture8->setPixmap(picture(QStringLiteral("continuity"), {30, 15}));

    Label4 = new QLabel(this);
    Label4->setGeometry(16, 56, 441, 97);
    Label4->setFont(uiFont(QStringLiteral("Arial"), 72));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label5 = label(this, {88, 72, 369, 113}, uiFont(QStringLiteral("Arial"), 48, true),
        QStringLiteral("OFFLINE"));
    setTextColour(Label5, QColor(192, 0, 0));
    // The first caption comes from the shared state, so the box is sized to it at once.
    Label16 = annunciator(this, {16, 80, kLabel16PlaceWidth, 16}, m_state.acdcText);
    Label3 = label(this, {432, 112, 89, 17}, sansBold);
    setTextColour(Label3, Qt::black);

    for (int i = 0; i < 5; ++i) {
        labelline[std::size_t(i)] = label(this, {kLabellineLeft[i], 192, 40, 16}, font());
        // Each scale label shrinks to its text, so its left edge in kLabellineLeft is where the
        // text starts.
        labelline[std::size_t(i)]->adjustSize();
    }
    rangelabel = label(this, {0, 208, 225, 17}, sans);
    setTextColour(rangelabel, kYellow);

    Label10 = label(this, {32, 243, 30, 16}, sans, QStringLiteral("MIN:"));
    setTextColour(Label10, Qt::black);
    Label10->adjustSize();
    TextMIN = new QLineEdit(this);
    TextMIN->setGeometry(64, 240, 113, 19);
    Label11 = label(this, {184, 243, 30, 16}, sans, QStringLiteral("MAX:"));
    setTextColour(Label11, Qt::black);
    Label11->adjustSize();
    // The caption ends before its box at 216, whatever the font makes of it.
    Label11->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // right() is x + width − 1. For example, x = 184 with width 34 gives right 217, so the label
    // moves to x = 180 and ends at 213, clear of TextMAX at 216.
    if (Label11->geometry().right() >= 214)
        Label11->move(214 - Label11->width(), Label11->y());
    TextMAX = new QLineEdit(this);
    TextMAX->setGeometry(216, 240, 113, 19);
    Command1 = new QPushButton(QStringLiteral("RESET"), this);
    Command1->setGeometry(336, 240, 65, 20);
    Command1->setFont(uiFont(QStringLiteral("MS Serif"), 9.75));
    pressOnEnter(Command1);
    connect(Command1, &QPushButton::clicked, this, &ShowForm::Command1_Click);
    describe(Command1, QStringLiteral("RESET"),
        QStringLiteral("Setzt MIN und MAX zurück; der nächste Messwert beginnt beide neu."));
    // Each caption is the buddy of the box to its right.
    Label10->setBuddy(TextMIN); // "MIN:" and "MAX:" name their boxes for a screen reader
    Label11->setBuddy(TextMAX);

    // The reading reaches a screen reader as the name of the large value, changed at most
    // once a second: every reading would flood it. An explicit name also keeps Qt from
    // announcing each new text of the label.
    describe(Label4, QStringLiteral("OFFLINE"));
    // The timer is parented to the panel and runs as long as it exists, so the first reading is
    // spoken about a second after construction. Until then the name set just above stands.
    m_spokenReading = new QTimer(this);
    m_spokenReading->setInterval(1000);
    connect(m_spokenReading, &QTimer::timeout, this, &ShowForm::speakReading);
    m_spokenReading->start();
}

void ShowForm::Form_Load()
{
    setGeometry(0, 40, 500, 600);
    // The readout is drawn from the shared state before the chart is painted, so the panel shows
    // the current reading at once.
    drawReadout(m_state);

    Picture1_Paint();
    for (const QString &choice : yScaleChoices())
        Combo1->addItem(choice);
    // setCurrentText only selects the item; it does not emit textActivated, so
    // ChartPage::chooseYScale is not called here. "400" matches the Y labels that buildChart
    // already set.
    Combo1->setCurrentText(QStringLiteral("400"));
}

// The text controls follow s, while the bar's look is read from m_state, the same state paintEvent
// draws from.
void ShowForm::drawReadout(const ReadoutState &s)
{
    Label2->setText(s.funcName);
    Label18->setVisible(s.showAuto);
    Label19->setVisible(s.showHold);
    Label20->setVisible(s.showMax);
    Label21->setVisible(s.showMin);
    Label22->setVisible(s.showMaxMin);
    Label23->setVisible(s.showRel);
    Picture7->setVisible(s.icon == FunctionIcon::Diode);
    Picture8->setVisible(s.icon == FunctionIcon::Continuity);
    Label4->setText(s.valueText);
    // The box is refit only when its caption changes, since fitAnnunciator measures the text; its
    // width never drops below kLabel16PlaceWidth.
    if (Label16->text() != s.acdcText) {
        Label16->setText(s.acdcText);
        fitAnnunciator(Label16, kLabel16PlaceWidth);
    }
    // An empty caption shows nothing, not an empty black box.
    Label16->setVisible(s.acdcShown && !s.acdcText.isEmpty());
    Label3->setText(s.unit);
    rangelabel->setText(s.rangeText);
    labelline[0]->setText(QStringLiteral("0"));
    for (int i = 0; i < 4; ++i)
        labelline[std::size_t(i) + 1]->setText(s.barLabels[std::size_t(i)]);
    for (QLabel *l : labelline)
        l->adjustSize();
    // A box is overwritten only when its write count has moved, so text typed into TextMIN or
    // TextMAX stays until a new extreme or RESET. The shown counts start at −1, so the first call
    // writes unless the state's count is also −1.
    if (s.minWrites != m_minWritesShown) {
        TextMIN->setText(s.minText);
        m_minWritesShown = s.minWrites;
    }
    if (s.maxWrites != m_maxWritesShown) {
        TextMAX->setText(s.maxText);
        m_maxWritesShown = s.maxWrites;
    }

    // Offline shows the OFFLINE banner and hides the reading, function name, unit, range and scale
    // labels; online does the reverse.
    Label5->setVisible(!s.online);
    for (QWidget *w : {static_cast<QWidget *>(Label4), static_cast<QWidget *>(Label2),
             static_cast<QWidget *>(Label3), static_cast<QWidget *>(rangelabel)})
        w->setVisible(s.online);
    for (QLabel *l : labelline)
        l->setVisible(s.online);
    // m_barShown.lit starts at −1, so the first call repaints the segments whatever barLit holds.
    const BarLook bar{m_state.barLit, isMinusMarkShown(), m_state.online};
    // update() only schedules a repaint of that rectangle; paintEvent then sees it in its region.
    if (bar.lit != m_barShown.lit || bar.minus != m_barShown.minus)
        update(kSegmentsArea);
    if (bar.dots != m_barShown.dots)
        update(kDotsArea);
    // The look is stored after the compare, so the next call repaints only what changed since this
    // one.
    m_barShown = bar;
}

bool ShowForm::isSegmentLit(int i) const
{
    // Segments 0 to barLit − 1 are lit: barLit 0 lights none and ReadoutState::barSegments lights
    // all.
    return i < m_state.barLit;
}

bool ShowForm::isMinusMarkShown() const
{
    return m_state.negativeShown;
}

void ShowForm::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the dirty region of the background is redrawn, so a small update does not repaint the
    // whole panel.
    drawBackground(p, QStringLiteral("showform_bg"), {500, 600}, event->region());
    // Most repaints are behind a label that changed, or of the bar's segments alone.
    const QRegion &dirty = event->region();
    // Segments are drawn only when the dirty region touches their strip, so a repaint behind a
    // label skips the loop.
    if (dirty.intersects(kSegmentsArea)) {
        // The bar graph and its marks take the platform's default line colour, black.
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i < ReadoutState::barSegments; ++i)
            if (isSegmentLit(i)) {
                // For example, segment 3 is the line x = 96 from row 168 to 176.
                const qreal x = 72 + 8 * i;
                p.drawLine(QPointF(x, 168), QPointF(x, segmentBottom(i)));
            }
        if (isMinusMarkShown())
            p.drawLine(QPointF(50, 173), QPointF(64, 173));
    }
    // The dots need both the online state and a dirty region over their strip; offline they are
    // simply not drawn over the background.
    if (m_state.online && dirty.intersects(kDotsArea)) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int left : kShapelineLeft)
            p.drawEllipse(QRectF(left, 192 + 17 / 2.0 - 2, 4, 4));
    }
}

void ShowForm::speakReading()
{
    // Online, the value and unit are joined by a space, for example "1.234" and "V" give "1.234
    // V"; with no unit it is the value alone. Offline it is always "OFFLINE".
    const QString spoken = m_state.online
        ? (m_state.unit.isEmpty() ? m_state.valueText : m_state.valueText + u' ' + m_state.unit)
        : QStringLiteral("OFFLINE");
    // The name is set only when it differs, since each new accessible name can be announced again.
    if (Label4->accessibleName() != spoken)
        Label4->setAccessibleName(spoken);
}

void ShowForm::showOnline()
{
    m_state.online = true;
    m_state.acdcShown = true;
    // Going online lights the whole bar until a reading sets barLit again.
    m_state.barLit = ReadoutState::barSegments;
    drawReadout(m_state);
}

void ShowForm::showOffline()
{
    m_state.online = false;
    m_state.acdcShown = false;
    m_state.barLit = 0;
    // Going offline clears the bar and the minus mark and hides the AC/DC box; the dots go with
    // online = false.
    m_state.negativeShown = false;
    drawReadout(m_state);
}

void ShowForm::Command1_Click()
{
    // Both boxes become "0" and both write counts advance, so drawReadout overwrites them even if
    // the user typed in them; the running extremes restart as well.
    m_state.maxText = QStringLiteral("0");
    ++m_state.maxWrites;
    m_state.minText = QStringLiteral("0");
    ++m_state.minWrites;
    m_extremes.reset();
    drawReadout(m_state);
}
