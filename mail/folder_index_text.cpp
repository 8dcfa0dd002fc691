#include "mail/folder_index_text.h"

#include "foundation/line_ends.h"

FolderIndexText::FolderIndexText(QString text)
    : text_(std::move(text)), starts_(TextLineStarts(text_, FolderIndexRecord::LineCount))
{}

QStringView FolderIndexText::Record(qsizetype n) const
{
    if (n < 0 || n >= Count())
        return {};
    const qsizetype start = starts_[size_t(n)];
    const qsizetype end = n + 1 < Count() ? starts_[size_t(n + 1)] : text_.size();
    return QStringView(text_).mid(start, end - start);
}

bool FolderIndexText::ReadRecord(qsizetype n, FolderIndexRecord* record) const
{
    *record = {};
    const QStringView lines = Record(n);
    return !lines.isEmpty() && GetTextLines(lines, record->lines, 0) > 0;
}
