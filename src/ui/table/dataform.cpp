// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataform.h"

#include "readinggrid.h"
#include "readingtablemodel.h"

#include "core/files/saveflow.h"
#include "core/link/meterframe.h"
#include "core/log/gvarmod.h"
#include "core/page/chartpage.h"
#include "core/print/tableprint.h"
#include "core/time/clock.h"
#include "core/time/localeforms.h"
#include "platform/gui/accessibility.h"
#include "platform/gui/controlname.h"
#include "platform/gui/pictures.h"
#include "platform/gui/uifonts.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <QToolBar>
#include <algorithm>
#include <numeric>

namespace {

// A cell's text and the margins and grid line the view draws around it.
constexpr int kCellPadding = 8;

QLabel *captionLabel(QWidget *parent, QRect twips, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
    l->setFont(uiFont(QStringLiteral("MS Sans Serif"), 12, true));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

std::array<QString, ReadingTableModel::columns> headerTexts(const QString &column1)
{
    return {QStringLiteral("Nr."), column1, QStringLiteral("Daten"), QStringLiteral("Gerät"),
        QStringLiteral("Zeit")};
}

} // namespace

DataForm::DataForm(GVarMod &vars, ChartPage &page, const Clock &clock, const LocaleForms &forms,
    FileDialog &commonDialog, MessageBox &messages, Printer &printer,
    std::function<void()> startResync, QWidget *parent)
    : QWidget(parent), m_vars(vars), m_page(page), m_clock(clock), m_forms(forms),
      m_commonDialog(commonDialog), m_messages(messages), m_printer(printer),
      m_startResync(std::move(startResync))
{
    setObjectName(QStringLiteral("DataForm"));
    Label3 = captionLabel(this, {1800, 600, 1215, 375}, QStringLiteral("DatenNr."));
    Label4 = captionLabel(this, {3120, 600, 1455, 375}, QStringLiteral("0"));
    Label2 = captionLabel(this, {4680, 600, 1575, 375}, QStringLiteral("MAX:  50000"));
    Label1 = captionLabel(this, {3600, 8640, 3015, 375}, QString());
    Label1->setAlignment(Qt::AlignCenter);
    buildToolbar();
    buildGrid();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &DataForm::Timer1_Timer);

    nameControls({{Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"}, {Label4, "Label4"},
        {Timer1, "Timer1"}, {MSFlexGrid1, "MSFlexGrid1"}, {Toolbar1, "Toolbar1"}});
}

DataForm::~DataForm() = default;

void DataForm::buildGrid()
{
    m_model = new ReadingTableModel(m_vars, this);
    // The stored layout: the header row with "Nr." over the fixed column, one empty row.
    m_model->reset({QStringLiteral("Nr."), {}, {}, {}, {}});

    MSFlexGrid1 = new ReadingGrid(this);
    MSFlexGrid1->setGeometry(px(240), px(960), px(6015), px(7575));
    MSFlexGrid1->setFont(uiFont(QStringLiteral("Arial"), 9.75));
    MSFlexGrid1->setModel(m_model);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setWordWrap(false);
    // Tab leaves the table for the next control instead of walking its cells.
    MSFlexGrid1->setTabKeyNavigation(false);
    describe(MSFlexGrid1, QStringLiteral("Messwerte"),
        QStringLiteral("Der neueste Messwert steht oben."));
    MSFlexGrid1->setCornerButtonEnabled(false);

    // Each column is as wide as the longest text it can hold: every function name, the
    // stamp in the current locale's forms. The user may widen any of them; the grid then
    // scrolls sideways.
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QHeaderView *columns = MSFlexGrid1->horizontalHeader();
    columns->setFont(MSFlexGrid1->font());
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    const QFontMetrics metrics(MSFlexGrid1->font());
    const auto widest = [&metrics](const QStringList &texts) {
        int width = 0;
        for (const QString &text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width + kCellPadding;
    };
    const std::array<QString, ReadingTableModel::columns> headers
        = headerTexts(QStringLiteral("Funk"));
    // The stamp of every month, for a locale that writes the month's name.
    QStringList stamps{headers[4]};
    for (int month = 1; month <= 12; ++month)
        stamps << m_forms.stamp(QDate(2088, month, 28), QTime(20, 58, 58));
    int widths[] = {
        widest({headers[0], QStringLiteral("50000")}),
        widest(functionNames() << headers[1] << QStringLiteral("FUN")),
        widest({headers[2], QStringLiteral("-8888.8"), QStringLiteral(".OL")}),
        widest({headers[3], QStringLiteral("MOhm"), QStringLiteral("kOhm"), QStringLiteral("dBm")}),
        widest(stamps),
    };
    // Where a locale's stamp is too long for all of them to fit the table, the function
    // column gives way (its longest names then end in "…"): the stamp is the reading's own
    // time, and a cut one would need scrolling sideways at every row.
    const int room = MSFlexGrid1->width() - 2 * MSFlexGrid1->frameWidth()
        - MSFlexGrid1->verticalScrollBar()->sizeHint().width();
    const int over = std::accumulate(std::begin(widths), std::end(widths), 0) - room;
    if (over > 0)
        widths[1] = std::max(widest({headers[1]}), widths[1] - over);
    for (int c = 0; c < int(std::size(widths)); ++c)
        columns->resizeSection(c, widths[c]);

    // Rows of one fixed height: inserting one costs the same with 1 or 50000 rows, as
    // nothing is measured per row.
    QHeaderView *rows = MSFlexGrid1->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(17);
}

void DataForm::buildToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setGeometry(px(240), px(480), px(1410), px(390));
    Toolbar1->setIconSize({16, 16});
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    // Four 16-pixel buttons in 94 pixels: without the style's margins they all fit and
    // no overflow button appears.
    Toolbar1->setContentsMargins(0, 0, 0, 0);
    Toolbar1->setStyleSheet(QStringLiteral("QToolBar { border: none; padding: 0px; spacing: 0px; }"
                                           "QToolButton { padding: 1px; margin: 0px; }"));
    // The tool tips are the short texts; a screen reader gets the name and the description.
    // Printing (up to 1389 pages, without a dialog) and "new" (it empties the log) have no
    // keys.
    struct Button {
        const char *key;
        const char *icon;
        const char *tip;
        const char *name;
        const char *description;
    };
    static constexpr Button kButtons[] = {
        {"new", "tb_new", "Neu", "Neu", "Leert die Tabelle und das Protokoll."},
        {"save", "tb_save", "Speichern", "Bericht speichern",
            "Speichert die Messwerte als Textbericht (Strg+S)."},
        {"to_xls", "tb_xls", "Export", "Export",
            "Speichert die Messwerte tabulatorgetrennt (Strg+E)."},
        {"print", "tb_print", "Drucken", "Drucken", "Druckt die Tabelle auf dem Standarddrucker."},
    };
    for (const Button &b : kButtons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *action = Toolbar1->addAction(
            QIcon(picture(QString::fromLatin1(b.icon), {16, 16})), QString::fromUtf8(b.tip));
        action->setObjectName(key);
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        // Tool bar buttons take no focus of their own: here Tab reaches them.
        auto *button = qobject_cast<QAbstractButton *>(Toolbar1->widgetForAction(action));
        button->setFocusPolicy(Qt::TabFocus);
        pressOnEnter(button);
        describe(button, QString::fromUtf8(b.name), QString::fromUtf8(b.description));
    }
}

void DataForm::Form_Load()
{
    Timer1_Timer();
    setGeometry(500, 40, 438, 600);
    m_model->reset(headerTexts(QStringLiteral("Funk")));
    Label1->move(Label1->x(), Label1->y() + px(80));
    Timer1->start();
}

void DataForm::Timer1_Timer()
{
    Label1->setText(m_forms.clockText(m_clock.now()));
}

void DataForm::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("new")) {
        m_page.clearLog();
        resetTable(QStringLiteral("Funk"));
        return;
    }
    const bool save = key == QLatin1String("save");
    const bool toXls = key == QLatin1String("to_xls");
    const bool print = key == QLatin1String("print");
    if (!(save || toXls || print) || m_vars.recordCount < 1)
        return;

    const LogFileServices files{m_vars, m_clock, m_forms, m_messages};
    if (save)
        saveTextReport(files, m_commonDialog, QStringLiteral("Kalvendo Daten Logger"));
    else if (toXls)
        saveTabExport(files, m_commonDialog);
    else
        printTable(m_printer, m_vars, m_forms, m_clock, m_messages);
    // Frames that arrived meanwhile are stale and the line may be mid-frame: whatever
    // the outcome, wait for a quiet line before taking readings again.
    if (m_startResync)
        m_startResync();
}

void DataForm::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    drawBackground(p, QStringLiteral("dataform_bg"), {438, 600}, event->region());
}

void DataForm::setCountCaption(const QString &text)
{
    Label4->setText(text);
}

void DataForm::recordStored(int nr)
{
    Label4->setText(QString::number(nr));
    // At the top the new reading appears on top; further down the rows in view stay the
    // records they are (the grid sees to both).
    m_model->addRecordOnTop();
    MSFlexGrid1->layOutNow();
    // Row 1 is the newest reading's row. Making it current never scrolls, and a keyboard
    // user's cursor in the table stays on the record it is on.
    if (!MSFlexGrid1->hasFocus()) {
        MSFlexGrid1->setAutoScroll(false);
        MSFlexGrid1->selectionModel()->setCurrentIndex(
            m_model->index(0, 0), QItemSelectionModel::NoUpdate);
        MSFlexGrid1->setAutoScroll(true);
    }
}

void DataForm::resetTable(const QString &column1Header)
{
    m_model->reset(headerTexts(column1Header));
}

int DataForm::Rows() const
{
    return m_model->rowCount() + 1;
}

QString DataForm::TextMatrix(int row, int column) const
{
    if (row == 0)
        return m_model->headerData(column, Qt::Horizontal).toString();
    return m_model->data(m_model->index(row - 1, column)).toString();
}

QString DataForm::clockText() const
{
    return Label1->text();
}

QList<QWidget *> DataForm::tabChain() const
{
    QList<QWidget *> chain;
    const QList<QAction *> buttons = Toolbar1->actions();
    for (QAction *action : buttons)
        chain << Toolbar1->widgetForAction(action);
    chain << MSFlexGrid1;
    return chain;
}

QAction *DataForm::toolbarButton(const QString &key) const
{
    return Toolbar1->findChild<QAction *>(key);
}
