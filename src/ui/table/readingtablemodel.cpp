// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingtablemodel.h"

#include "core/log/gvarmod.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Index 0 to 4 of a row, as data() reads them; headerData shows reset's array by the same index.
enum Column { ColNr = 0, ColFunc = 1, ColValue = 2, ColUnit = 3, ColStamp = 4 };

} // namespace

ReadingTableModel::ReadingTableModel(const GVarMod &vars, QObject *parent)
    : QAbstractTableModel(parent), m_vars(vars)
{
}

int ReadingTableModel::rowCount(const QModelIndex &parent) const
{
    // A table model has no children, so a valid parent gets no rows; the top level holds every
    // reading plus the empty row, so 3 readings make 4 rows.
    return parent.isValid() ? 0 : m_rows + 1;
}

int ReadingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant ReadingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Set for every row of the number column, including the empty last row, before any record is
    // looked up.
    if (role == Qt::BackgroundRole && index.column() == ColNr)
        return QGuiApplication::palette().brush(QPalette::Button); // the fixed column
    if (role != Qt::DisplayRole)
        return {};
    // Rows count down from the newest: with 3 readings, row 0 shows log index 3 and row 2 shows
    // index 1, while row 3, the empty one, gets 0 and so the empty string below.
    const int nr = recordAt(index.row());
    if (nr < 1 || nr > ReadingLog::capacity)
        return QString();
    const ReadingRecord &record = m_vars.log[nr];
    switch (index.column()) {
    case ColNr:
        return QString::number(nr);
    case ColFunc:
        return record.funcName;
    case ColValue:
        return record.valueText;
    case ColUnit:
        return record.unit;
    case ColStamp:
        return record.stamp;
    default:
        return {};
    }
}

QVariant ReadingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < columns)
        return m_headers[std::size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ReadingTableModel::reset(const std::array<QString, columns> &headers)
{
    beginResetModel();
    m_headers = headers;
    m_rows = 0;
    endResetModel();
    // A model reset says nothing of the header texts, so the horizontal header is told that all of
    // its sections changed.
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

void ReadingTableModel::addRecordOnTop()
{
    // The table follows the log, which never holds more than its capacity.
    if (m_rows >= ReadingLog::capacity)
        return;
    // Row 0 goes in before m_rows grows; afterwards recordAt gives every old row the record it
    // showed before, one row lower.
    beginInsertRows({}, 0, 0);
    ++m_rows;
    endInsertRows();
}
