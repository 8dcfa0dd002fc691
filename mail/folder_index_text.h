#pragma once
// A folder's ".hdx" text with the start of each of its records found once, for runs that read
// many records of one folder: looking record n up is then constant time instead of a count of
// 8 n lines from the top, which made a run over a large folder quadratic.

#include "mail/folder_files.h"
#include "platform/file.h"

#include <QString>
#include <QStringView>
#include <span>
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

    // Keeps the folder's ".mbx" open for reading, so that a run over many of its messages opens
    // it once instead of once a message. While it is kept no part of the program may open the
    // file for writing (such an open is refused): a run lets it go before it changes the folder.
    bool KeepMailboxOpen(const QString& folder);
    void LetMailboxGo();
    // Whether the mailbox of this folder is the one kept open.
    bool KeepsMailboxOf(const QString& folder) const { return mailbox_.isOpen() && mailboxFolder_ == folder; }
    // Reads the stretch at offset of the kept mailbox into buffer; the count of characters read
    // (0 at or past the end, or on failure).
    qsizetype ReadKeptMailbox(qint64 offset, std::span<char16_t> buffer) const;

private:
    QString text_;
    std::vector<qsizetype> starts_;
    QString mailboxFolder_;
    // Reading moves no shared state of the index; the file's own error word is all that changes.
    mutable platform::File mailbox_;
};
