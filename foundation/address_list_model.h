#pragma once
// The rows of the address-like list control: a table of row numbers into five caller-owned
// string tables (columns 1 to 3, and two alternatives for column 4 picked by a flag).

#include <QAbstractTableModel>
#include <QStringList>
#include <span>
#include <vector>

class CArListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 500;
    static constexpr qsizetype kMaxCellChars = 250;
    static constexpr int kColumnCount = 4;

    explicit CArListModel(QObject* parent = nullptr);

    // The tables stay the caller's and must outlive the model (or be replaced before they go).
    void SetTables(const QStringList* column1, const QStringList* column2, const QStringList* column3,
                   const QStringList* column4, const QStringList* column4Alternative);
    // Which table column 4 shows: false the first, true the alternative.
    void SetUseAlternative(bool alternative);
    // The list's rows: at most kMaxRows row numbers, each an index into the tables.
    void SetRows(std::span<const int> rowNumbers);
    // The i-th row number, 0 outside the rows.
    int GetItemPtr(int i) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetHeaders(const QStringList& headers);

private:
    const QStringList* tables_[kColumnCount + 1] = {};
    bool useAlternative_ = false;
    std::vector<int> rows_;
    QStringList headers_;
};
