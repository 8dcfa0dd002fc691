/*
 * Serves the view row and column counts and the header's titles, alignments and images, while
 * cells stay empty. The row count is read through a pointer to the list's own counter, so the list
 * must change it between the matching begin and end calls.
 */
#include "views/list/message_list_model.h"

MessageListModel::MessageListModel(const int* rowCount, int columnCount, QObject* parent)
    : QAbstractTableModel(parent), rowCount_(rowCount), columnCount_(columnCount)
{
    // One entry per column in all three lists lets the later checks against columnCount_ guard
    // every index.
    for (int c = 0; c < columnCount; ++c) {
        titles_.append(QString());
        alignments_.append(Qt::AlignLeft | Qt::AlignVCenter);
        images_.append(QImage());
    }
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : *rowCount_;
}

int MessageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    (void)index;
    (void)role;
    return {};
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    if (role == Qt::DisplayRole)
        return titles_[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignments_[section]);
    // A null image falls through to the empty result, so the header draws no decoration.
    if (role == Qt::DecorationRole && !images_[section].isNull())
        return images_[section];
    return {};
}

void MessageListModel::SetColumnTitle(int column, const QString& title, Qt::Alignment alignment)
{
    if (column < 0 || column >= columnCount_)
        return;
    titles_[column] = title;
    alignments_[column] = alignment;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void MessageListModel::SetColumnImage(int column, const QImage& image)
{
    if (column < 0 || column >= columnCount_)
        return;
    images_[column] = image;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void MessageListModel::RowChanged(int row)
{
    // One signal spans the row from its first to its last column; a row out of range is ignored.
    if (row >= 0 && row < *rowCount_)
        emit dataChanged(index(row, 0), index(row, columnCount_ - 1));
}
