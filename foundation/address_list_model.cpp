/*
 * Serves a four-column table whose rows are numbers into string tables owned by the caller.
 * SetTables hands over the tables and SetRows the numbers; data goes from row to number to table
 * to text, and SetUseAlternative swaps the table behind the last column. Cells are read through
 * the pointers at each request, so a view learns of changed table contents only when it is told or
 * asks again.
 */
#include "foundation/address_list_model.h"

CArListModel::CArListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CArListModel::SetTables(const QStringList* column1, const QStringList* column2, const QStringList* column3,
                             const QStringList* column4, const QStringList* column4Alternative)
{
    beginResetModel();
    tables_[0] = column1;
    tables_[1] = column2;
    tables_[2] = column3;
    tables_[3] = column4;
    tables_[4] = column4Alternative;
    endResetModel();
}

void CArListModel::SetUseAlternative(bool alternative)
{
    useAlternative_ = alternative;
    // Without rows there is no last index to announce.
    if (!rows_.empty())
        emit dataChanged(index(0, 3), index(int(rows_.size()) - 1, 3));
}

void CArListModel::SetRows(std::span<const int> rowNumbers)
{
    beginResetModel();
    // Row numbers past the first 500 are dropped.
    rows_.assign(rowNumbers.begin(), rowNumbers.begin() + std::min<qsizetype>(rowNumbers.size(), kMaxRows));
    endResetModel();
}

int CArListModel::GetItemPtr(int i) const
{
    // 0 can also be a real row number, so it does not prove that i was out of range.
    return i >= 0 && i < int(rows_.size()) ? rows_[i] : 0;
}

int CArListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int CArListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CArListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const int number = rows_[index.row()];
    // Only rows whose number lies below the row count are shown.
    if (number < 0 || number >= int(rows_.size()))
        return {};
    const int column = index.column();
    // Index 4 holds the alternative for column 3; the other columns use their own number.
    const QStringList* table = tables_[column == 3 && useAlternative_ ? 4 : column];
    if (!table || number >= table->size())
        return {};
    QString text = table->at(number).left(kMaxCellChars);
    if (column == 2)
        text.replace(u'\t', u' ');
    return text;
}

QVariant CArListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section without a header text falls back to Qt's default numbering.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CArListModel::SetHeaders(const QStringList& headers)
{
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}
