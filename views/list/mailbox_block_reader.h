#pragma once
// Message texts of one folder's ".mbx" read through one open file and one large block: a search
// over many rows opens the file once, and rows stored in order are read front to back in few,
// large reads. A text is a view into the block, valid until the next read.

#include "platform/file.h"

#include <QString>
#include <QStringView>

#include <vector>

class MailboxBlockReader {
public:
    explicit MailboxBlockReader(const QString& mailboxPath);
    // The stored text of length bytes at offset; empty when that stretch does not lie wholly
    // inside the file (a damaged index), when length is below one character or beyond the
    // largest message, or when the file cannot be read.
    QStringView Text(qint64 offset, qint64 length);

private:
    bool Fill(qint64 offset, qint64 length);

    platform::File file_;
    qint64 fileSize_ = -1;
    std::vector<char16_t> block_;
    // The file's bytes [blockStart_, blockStart_ + blockBytes_) are in the block.
    qint64 blockStart_ = 0;
    qint64 blockBytes_ = 0;
};
