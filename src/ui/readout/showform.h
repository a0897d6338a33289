// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pipeline/pipelineviews.h"

#include <QWidget>

#include <array>

class ChartPage;
class CursorLine;
class GVarMod;
class PictureButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TrendChart;
struct ReadoutState;
struct RunningExtremes;

// The panel under the connection strip: the live readout imitating the meter's display,
// with the program's own MIN/MAX, and below it the trend chart.
class ShowForm final : public QWidget, public ReadoutView, public LinkStateView {
    Q_OBJECT
public:
    ShowForm(GVarMod &vars, ChartPage &page, ReadoutState &state, RunningExtremes &extremes,
        QWidget *parent = nullptr);

    void Form_Load();

    void drawReadout(const ReadoutState &state) override;
    void showOnline() override;
    void showOffline() override;
    void Command1_Click(); // RESET

    // The trend chart, the lower half.
    void relabelX(int pageFirst); // the X labels of the page starting at pageFirst
    void Picture1_Paint(); // clear and redraw
    void Combo1_Clicktwo(); // apply Combo1's text as the Y scale, relabel, redraw
    void Image1_Click(); // asks for the graph window
    void Picture1_MouseMove(double x, double y); // cursor readout, in the chart's pixels

    // The panel's controls in the order Tab reaches them: MIN, MAX, RESET, then the chart's
    // Y box, paging buttons, the chart itself, the magnifier and the zoom buttons.
    QList<QWidget *> tabChain() const;

    // The lines and shapes drawn on the panel itself.
    bool isSegmentLit(int i) const;
    bool isMinusMarkShown() const;

signals:
    // The magnifier was clicked: the main window opens the graph window, or brings it
    // to the front.
    void graphWindowRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildReadout();
    void buildChart();
    void nameControls();
    // Hands the current reading to a screen reader, if it changed.
    void speakReading();
    QTimer *m_spokenReading = nullptr;

    // Controls, named as on the form.
    QLabel *Label2 = nullptr; // function name
    QLabel *Label18 = nullptr; // AUTO
    QLabel *Label19 = nullptr; // HOLD
    QLabel *Label20 = nullptr; // MAX
    QLabel *Label21 = nullptr; // MIN
    QLabel *Label22 = nullptr; // MAX-MIN
    QLabel *Label23 = nullptr; // REL
    QLabel *Picture7 = nullptr; // diode
    QLabel *Picture8 = nullptr; // continuity
    QLabel *Label4 = nullptr; // the reading
    QLabel *Label5 = nullptr; // OFFLINE
    QLabel *Label16 = nullptr; // DC/AC
    QLabel *Label3 = nullptr; // unit
    QLabel *rangelabel = nullptr;
    std::array<QLabel *, 5> labelline{};
    QLabel *Label10 = nullptr;
    QLineEdit *TextMIN = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *TextMAX = nullptr;
    QPushButton *Command1 = nullptr;

    // The trend chart and its navigation.
    TrendChart *Picture1 = nullptr;
    QComboBox *Combo1 = nullptr; // Y scale
    std::array<QLabel *, 9> Label8{}; // 0..7 Y labels of the grid levels, 8 "Y:"
    QLabel *Label6 = nullptr; // "0" at the zero line
    std::array<QLabel *, 3> Label7{}; // X labels
    PictureButton *Picture2 = nullptr; // first page
    PictureButton *Picture3 = nullptr; // previous page
    PictureButton *Picture4 = nullptr; // live page
    PictureButton *Picture5 = nullptr; // next page
    PictureButton *Picture6 = nullptr; // last page
    PictureButton *Image1 = nullptr; // magnifier: the graph window
    PictureButton *Image2 = nullptr; // zoom in: smaller scale
    PictureButton *Image3 = nullptr; // zoom out: larger scale
    QLabel *Label9 = nullptr; // "Funk:"
    QLabel *Label14 = nullptr; // function under the cursor
    QLabel *Label13 = nullptr; // "Zeit:"
    QLabel *Label15 = nullptr; // stamp under the cursor
    QLabel *Label12 = nullptr; // value under the cursor, inside the chart
    CursorLine *Line1 = nullptr;

    GVarMod &m_vars;
    ChartPage &m_page;
    ReadoutState &m_state;
    RunningExtremes &m_extremes;
    int m_minWritesShown = -1;
    int m_maxWritesShown = -1;
    // What the bar area shows: the lit segments, the minus mark, the scale dots. It is
    // repainted when one of them changes, not with every reading.
    struct BarLook {
        int lit = -1;
        bool minus = false;
        bool dots = false;
    };
    BarLook m_barShown;
};
