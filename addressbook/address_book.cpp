/*
 * Turns book files into records in memory, and takes apart or builds the lines those records hold.
 * ReadAddressBookFile checks the size and the line count before it touches a record's entries,
 * then spreads each three lines over the display, address and memo arrays. Moving the default book
 * to its new name copies bytes and parses nothing. The line functions keep no state, and the two
 * that read a mark prefix share one test, so they agree on which lines have one.
 */
#include "addressbook/address_book.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/line_ends.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/text_conversions.h"
#include "platform/beep.h"
#include "resources/string_ids.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>

#include <vector>

namespace {

constexpr int kLinesPerEntry = 3;
// The old default book is copied whole; a larger one is left where it is.
constexpr qint64 kMaxMigratedBookBytes = 10485760;
constexpr char16_t kMarkDelimiter[] = u"$#";
constexpr QChar kTab = u'\t';
constexpr QChar kBlank = u' ';

// The mark digit of a memo line that starts "$#?$#"; -1 when the line has no such prefix.
int MarkPrefixDigit(QStringView line)
{
    // The length test comes first because line[2] and sliced(3, 2) need five characters to exist.
    if (line.size() < 5 || !line.startsWith(kMarkDelimiter) || line.sliced(3, 2) != kMarkDelimiter)
        return -1;
    const char16_t c = line[2].unicode();
    // isxdigit is defined only for unsigned char values and EOF, so wider characters are kept from
    // it.
    return c < 0x80 && std::isxdigit(c) ? HexDigitValue(static_cast<unsigned char>(c)) : -1;
}

bool IsAsciiWhiteSpace(QChar c)
{
    return c == kBlank || (c >= u'\t' && c <= u'\r');
}

// Trims ASCII white space only: a group name may hold any other character, the ideographic
// space included.
QString TrimAsciiWhiteSpace(QStringView text)
{
    while (!text.isEmpty() && IsAsciiWhiteSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsAsciiWhiteSpace(text.back()))
        text.chop(1);
    return text.toString();
}

QString BlankToken(const QString& line, int index)
{
    // A run of blanks counts as one separator and leading blanks don't shift the index: "  a   b"
    // has "a" at 0 and "b" at 1. A TAB does not split.
    const QStringList tokens = line.split(kBlank, Qt::SkipEmptyParts);
    return index < tokens.size() ? tokens[index] : QString();
}

}  // namespace

bool AddressBookRecord::ContainsAddress(int n, const QString& line) const
{
    if (line.isEmpty())
        return false;
    // The smaller bound keeps slots past count out of the comparison when n is larger.
    for (int i = 0; i < std::min(n, count); ++i)
        if (address[size_t(i)] == line)
            return true;
    return false;
}

QString AddressBookPath(const QString& name)
{
    // Until the data folder is prepared there is no book: an empty path fails every file call,
    // where a bare file name would land in the current folder.
    if (DataFolders.addressFolder.isEmpty())
        return {};
    // Nothing is put between folder and name, so the folder text must end in its own separator.
    return DataFolders.addressFolder + name + QString::fromUtf16(kAddressBookExtension);
}

bool AddressBookFileExists(const QString& name)
{
    return FileExists(AddressBookPath(name));
}

bool ReadAddressBookFile(const QString& path, AddressBookRecord& record, int maxEntries)
{
    const QFileInfo info(path);
    // Set before any check, so a failed read still changes the name while the entries and count
    // stay as they were. Only the last extension goes: "a.b.adr" gives "a.b".
    record.name = info.completeBaseName();
    if (maxEntries <= 0 || maxEntries > kMaxBookEntries)
        maxEntries = kMaxBookEntries;
    // Told apart from a missing file before reading, so that only an oversized book brings the box.
    if (info.isFile() && info.size() > kMaxBookFileCharacters * 2) {
        MessageBoxByStringId(OutOfMemoryStringId, MB_OK | MB_ICONHAND);
        return false;
    }
    const WideBuffer text = ReadWholeFileToWideBuffer(path, kMaxBookFileCharacters, false, false);
    if (!text)
        return false;
    const QStringView view(text.data(), text.length());
    const qsizetype lineCount = CountTextLines(view);
    // A file of 7 lines is refused whole: one lost line would shift every later line into the
    // wrong field.
    if (lineCount % kLinesPerEntry != 0) {
        platform::RefusalBeep();
        return false;
    }
    // With 30 lines and maxEntries 4, min(10, 4) gives 4 entries and room for 12 lines.
    const int count = int(std::min<qsizetype>(lineCount / kLinesPerEntry, maxEntries));
    std::vector<QString> lines(size_t(count) * kLinesPerEntry);
    GetTextLines(view, lines, 0);
    // Runs over all slots, not just count, so a record used before keeps no text of its earlier
    // book.
    for (int i = 0; i < kMaxBookEntries; ++i) {
        const bool used = i < count;
        record.display[i] = used ? std::move(lines[i * kLinesPerEntry]) : QString();
        record.address[i] = used ? std::move(lines[i * kLinesPerEntry + 1]) : QString();
        record.memo[i] = used ? std::move(lines[i * kLinesPerEntry + 2]) : QString();
    }
    record.count = count;
    return true;
}

bool MigrateDefaultAddressBookName()
{
    const QString newPath = AddressBookPath(QString::fromUtf16(kDefaultBookName));
    if (FileExists(newPath))
        return true;
    const QString oldPath = AddressBookPath(QString::fromUtf16(kOldDefaultBookName));
    if (FileExists(oldPath)) {
        // If the read or the write fails, control falls through to the empty book below and the
        // old file keeps its name.
        const ByteBuffer oldBook = ReadWholeFileToBuffer(oldPath, kMaxMigratedBookBytes, false, false);
        if (oldBook && WriteBufferToFile(newPath, QByteArrayView(oldBook.data(), oldBook.length()), false)) {
            // Renamed only after the copy is written. chopped(3) drops "adr" and keeps the dot.
            // The result is ignored, since the new book exists either way.
            MoveFileIfTargetAbsent(oldPath, oldPath.chopped(3) + QStringLiteral("old"));
            return true;
        }
    }
    return WriteBufferToFile(newPath, QByteArrayView(), false);
}

QString TakeTextBeforeTab(const QString& line)
{
    const qsizetype tab = line.indexOf(kTab);
    return tab < 0 ? line : line.first(tab);
}

QString GetSecondTabField(const QString& line)
{
    return line.section(kTab, 1, 1);
}

QString GetMemberListText(const QString& line)
{
    const qsizetype first = line.indexOf(kTab);
    const qsizetype second = first < 0 ? -1 : line.indexOf(kTab, first + 1);
    if (second < 0)
        return {};
    // Further TABs stay in the list: "a", TAB, "b", TAB, " c d " gives "c d".
    return TrimAsciiWhiteSpace(QStringView(line).sliced(second + 1));
}

QString GetFirstBlankToken(const QString& line)
{
    return BlankToken(line, 0);
}

QString GetSecondBlankToken(const QString& line)
{
    return BlankToken(line, 1);
}

int GetAddressMarkIndex(const QString& memoLine)
{
    const int digit = MarkPrefixDigit(memoLine);
    // A prefix with a digit above 7, such as "$#9$#", reads as mark 0, though StripMarkPrefix
    // still removes it.
    return digit >= 0 && digit <= kMaxEntryMark ? digit : 0;
}

QString StripMarkPrefix(const QString& memoLine)
{
    return MarkPrefixDigit(memoLine) >= 0 ? memoLine.sliced(5) : memoLine;
}

QString MakeMemoLine(int mark, const std::array<QString, kMemoFieldCount>& memos)
{
    QString line;
    // Any mark outside 1 to 7 is written without a prefix, which reads back as 0.
    if (mark >= 1 && mark <= kMaxEntryMark)
        line = QString::fromUtf16(kMarkDelimiter) + QString::number(mark) + QString::fromUtf16(kMarkDelimiter);
    const qsizetype prefixLength = line.size();
    for (int i = 0; i < kMemoFieldCount; ++i) {
        if (i > 0)
            line += kTab;
        line += memos[i];
    }
    // Only trailing TABs go. Fields "a", "", "b", "", "" become "a", two TABs and "b": the inner
    // empty field keeps its TAB, so that "b" stays the third field.
    qsizetype end = line.size();
    while (end > prefixLength && line[end - 1] == kTab)
        --end;
    line.truncate(end);
    return line;
}
