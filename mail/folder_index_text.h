#pragma once
// A folder's ".hdx" text with the start of each of its records found once, for runs that read
// many records of one folder: looking record n up is then constant time instead of a count of
// 8 n lines from the top, which made a run over a large folder quadratic.

#include "mail/folder_files.h"

#include <QString>
#include <QStringView>
#include <vector>

class FolderIndexText {
public:
    FolderIndexText() = default;
    explicit FolderIndexText(QString text);

    const QString& Text() const { return text_; }
    // The number of records that start inside the text (the last may be cut short).
    qsizetype Count() const { return qsizetype(starts_.size()); }
    // The text of record n alone: its lines with their line ends, up to the next record's start
    // (for the last record, to the text's end); empty when there is no record n.
    QStringView Record(qsizetype n) const;
    // Record n's lines, as GetTextLines gives them from line 8 n; false (and empty lines) when
    // there is no record n.
    bool ReadRecord(qsizetype n, FolderIndexRecord* record) const;

private:
    QString text_;
    std::vector<qsizetype> starts_;
};
