// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readinggrid.h"

#include "core/pipeline/pipelineviews.h"

#include <QWidget>

#include <functional>

class ChartPage;
class Clock;
class FileDialog;
class GVarMod;
class LocaleForms;
class MessageBox;
class Printer;
class QAction;
class QLabel;
class QTimer;
class QToolBar;
class ReadingTableModel;

// The panel beside the readout: the table of readings, newest on top, the count, the
// clock and the toolbar that clears, saves, exports and prints the log.
class DataForm final : public QWidget, public ReadingTableView {
    Q_OBJECT
public:
    // page: "new" empties the log through it. commonDialog: this panel's own
    // CommonDialog1. startResync: stops frame reception and waits for a quiet line before
    // taking frames again.
    DataForm(GVarMod &vars, ChartPage &page, const Clock &clock, const LocaleForms &forms,
        FileDialog &commonDialog, MessageBox &messages, Printer &printer,
        std::function<void()> startResync, QWidget *parent = nullptr);
    ~DataForm() override;

    void Form_Load();
    void Timer1_Timer();
    // A click on the toolbar button with this key: "new", "save", "to_xls" or "print".
    void Toolbar1_ButtonClick(const QString &key);

    void recordStored(int nr) override;
    void resetTable(const QString &column1Header) override;
    void setCountCaption(const QString &text) override;

    // The grid as a whole: row 0 is the header row, the last row the empty one.
    int Rows() const;
    QString TextMatrix(int row, int column) const;
    QAction *toolbarButton(const QString &key) const;

    // The clock's text, as the panel shows it under the table.
    QString clockText() const;
    // The panel's controls in the order Tab reaches them: the tool bar's buttons, the table.
    QList<QWidget *> tabChain() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildGrid();
    void buildToolbar();

    // Controls, named as on the form.
    ReadingGrid *MSFlexGrid1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QLabel *Label1 = nullptr; // the clock
    QLabel *Label2 = nullptr; // "MAX:  50000"
    QLabel *Label3 = nullptr; // "DatenNr."
    QLabel *Label4 = nullptr; // the number of records
    QTimer *Timer1 = nullptr;

    GVarMod &m_vars;
    ChartPage &m_page;
    const Clock &m_clock;
    const LocaleForms &m_forms;
    FileDialog &m_commonDialog;
    MessageBox &m_messages;
    Printer &m_printer;
    std::function<void()> m_startResync;
    ReadingTableModel *m_model = nullptr;
};
