#pragma once
// The message list's model: it knows only how many rows the list shows and the column titles.
// The list's row table maps each row to its item, and the list paints each row from its item
// itself, so no row holds any data here. A reload is one model reset, an append one row insert.

#include <QAbstractTableModel>
#include <QImage>
#include <QStringList>

class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // rowCount points at the list's count of rows in use; it outlives the model.
    MessageListModel(const int* rowCount, int columnCount, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetColumnTitle(int column, const QString& title, Qt::Alignment alignment);
    QString ColumnTitle(int column) const { return titles_.value(column); }
    Qt::Alignment ColumnAlignment(int column) const { return alignments_.value(column); }
    // The picture beside a column's title (a null image: none).
    void SetColumnImage(int column, const QImage& image);
    QImage ColumnImage(int column) const { return images_.value(column); }

    // The list changes its row count between these calls.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsertRow(int row) { beginInsertRows({}, row, row); }
    void EndInsertRow() { endInsertRows(); }
    void BeginRemoveRow(int row) { beginRemoveRows({}, row, row); }
    void EndRemoveRow() { endRemoveRows(); }
    // A block of rows at once: a thread opened or closed is one change, however long.
    void BeginInsertRows(int first, int last) { beginInsertRows({}, first, last); }
    void BeginRemoveRows(int first, int last) { beginRemoveRows({}, first, last); }
    // The row's cells must be painted again.
    void RowChanged(int row);

private:
    const int* rowCount_;
    int columnCount_;
    QStringList titles_;
    QList<Qt::Alignment> alignments_;
    QList<QImage> images_;
};
