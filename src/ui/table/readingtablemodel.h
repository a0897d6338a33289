// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

#include <array>

class GVarMod;

// The reading table's rows, read from the log itself: the newest reading on top, and an
// empty row below the oldest. The header row is the view's horizontal header.
class ReadingTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int columns = 5;

    explicit ReadingTableModel(const GVarMod &vars, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The header texts, and no readings.
    void reset(const std::array<QString, columns> &headers);
    // A row on top for the newest record of the log, which is whole.
    void addRecordOnTop();

    int readingRows() const { return m_rows; }
    // The log index a row shows, or 0 for the empty last row.
    int recordAt(int row) const { return row < m_rows ? m_rows - row : 0; }

private:
    const GVarMod &m_vars;
    std::array<QString, columns> m_headers;
    int m_rows = 0; // reading rows; the empty row comes on top of them
};
