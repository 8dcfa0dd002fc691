// Folder property files: reading, checking and writing, and the inheritance walk up the tree.

#include "mail/folder_properties.h"

#include "foundation/device_units.h"
#include "foundation/file_io.h"
#include "foundation/paths.h"
#include "mail/folder_views.h"

#include <QtEndian>

#include <algorithm>
#include <span>

namespace {

// The face of the fixed table that a folder's font starts as, and its size in points.
constexpr int kDefaultFolderFontFace = 7;
constexpr int kDefaultFolderFontHeight = 13;

// Walks a file's bytes without ever reading past them. The file format ends each string with a
// zero unit; a string whose zero never comes runs to the end of the data, and the position then
// lies past the end, where a terminator after the data would have ended it.
class PropertyCursor {
public:
    // Only a view is kept, so the bytes must outlive the cursor.
    explicit PropertyCursor(QByteArrayView image) : image_(image) {}

    // May lie past Length() after a cut-short read; that is how callers notice that the data ended
    // early.
    qsizetype Position() const { return position_; }
    qsizetype Length() const { return image_.size(); }

    // 0 when the four bytes do not lie whole within the data; the position moves on either way.
    qint32 ReadInt32()
    {
        qint32 value = 0;
        if (position_ + 4 <= Length())
            value = qFromLittleEndian<qint32>(image_.data() + position_);
        // Moving on after a failed read too lets a caller read several fields and test the
        // position once at the end.
        position_ += 4;
        return value;
    }

    QString ReadString()
    {
        QString text;
        qsizetype at = position_;
        while (at + 2 <= Length()) {
            const char16_t unit = qFromLittleEndian<char16_t>(image_.data() + at);
            at += 2;
            if (unit == 0) {
                position_ = at;
                return text;
            }
            text.append(QChar(unit));
        }
        // With 10 bytes of data and an unterminated string starting at 6, the position becomes 12.
        // The maximum keeps a cursor that is already past the end from moving back: from 14 it
        // goes to 16.
        position_ = std::max(position_, Length()) + 2;
        return text;
    }

    void SkipStrings(int n)
    {
        for (int i = 0; i < n; ++i)
            ReadString();
    }
    void Skip(qsizetype bytes) { position_ += bytes; }

    LogFontRecord ReadFont()
    {
        // The position may already be past the end, and slicing there is not allowed, hence the
        // minimum. The position still advances by the full font size, whatever was left to read.
        DataFileReader in(image_.sliced(std::min(position_, Length())));
        position_ += LogFontRecord::kSize;
        return LogFontRecord::Read(in);
    }

private:
    QByteArrayView image_;
    qsizetype position_ = 0;
};

// One list, checked as it goes: the position stays below the end after the count and after
// every string, and the count lies within the record's room. list may be null (checking only).
bool ReadList(PropertyCursor& in, FolderPropertyRecord::AddressList* list)
{
    const qint32 count = in.ReadInt32();
    // Reaching the end exactly is a failure too, since a list is never the last thing in the file:
    // BuildImage puts further lists or strings after each one. The count is checked before the
    // loop because it bounds the index into entries.
    if (in.Position() >= in.Length() || count < 0 || count > FolderPropertyRecord::kMaxAddresses)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        QString entry = in.ReadString();
        if (in.Position() >= in.Length())
            return false;
        if (list)
            list->entries[size_t(i)] = std::move(entry);
    }
    if (list)
        list->count = count;
    return true;
}

bool ReadLists(PropertyCursor& in, FolderPropertyRecord::AddressLists* lists)
{
    // The operands run left to right, which makes this the file order (to, cc, bcc, replyTo) that
    // WriteLists must match. The first bad list stops the reading.
    return ReadList(in, lists ? &lists->to : nullptr) && ReadList(in, lists ? &lists->cc : nullptr)
           && ReadList(in, lists ? &lists->bcc : nullptr) && ReadList(in, lists ? &lists->replyTo : nullptr);
}

using StringField = QString FolderPropertyRecord::*;
// The strings between the new lists and the icon index, the reserved ones, and the nine after the
// forward lists, in file order.
constexpr StringField kMiddleStrings[] = {&FolderPropertyRecord::fixedSubject, &FolderPropertyRecord::fixedBody,
                                          &FolderPropertyRecord::newSignature, &FolderPropertyRecord::replyHeader};
constexpr StringField kReservedStrings[] = {&FolderPropertyRecord::reserved1, &FolderPropertyRecord::reserved2};
constexpr StringField kTrailingStrings[]
    = {&FolderPropertyRecord::replySignature,  &FolderPropertyRecord::forwardSignature,
       &FolderPropertyRecord::forwardHeader,   &FolderPropertyRecord::newFrom,
       &FolderPropertyRecord::replyFrom,       &FolderPropertyRecord::forwardFrom,
       &FolderPropertyRecord::newQuoteMark,    &FolderPropertyRecord::replyQuoteMark,
       &FolderPropertyRecord::forwardQuoteMark};

void ReadStrings(PropertyCursor& in, std::span<const StringField> fields, FolderPropertyRecord* r)
{
    for (const StringField field : fields) {
        // The string is read even without a record, because the position has to move past it.
        QString text = in.ReadString();
        if (r)
            r->*field = std::move(text);
    }
}

// Checks the image and, with a record, fills it in file order. A file that ends inside its
// nine trailing strings keeps what those strings held up to the end, and empty ones after it.
bool ParseImage(QByteArrayView image, FolderPropertyRecord* r)
{
    // One walk serves both checking and filling, so the two cannot disagree about which files are
    // valid. Without a record nothing is stored. With one, a failure half-way leaves the fields
    // read so far in it, which is why LoadProperties checks first.
    const qsizetype length = image.size();
    if (length < CFolderPropertyManeger::kMinFileSize)
        return false;
    PropertyCursor in(image);
    if (!ReadLists(in, r ? &r->newLists : nullptr))
        return false;
    ReadStrings(in, kMiddleStrings, r);
    const uint32_t icon = uint32_t(in.ReadInt32());
    const uint32_t bits = uint32_t(in.ReadInt32());
    // The file may end right after these two numbers, so only a position past the end fails. This
    // also catches a break in the four strings before them, whose missing zero has already pushed
    // the position too far.
    if (in.Position() > length)
        return false;
    if (r) {
        r->folderIcon = icon;
        r->inheritBits = bits;
    }
    ReadStrings(in, kReservedStrings, r);
    const qsizetype fontEnd = in.Position() + CFolderPropertyManeger::kFontFieldsSize;
    // A file that ends before or inside the reserved strings is accepted here; the flag, the font
    // and everything after them keep the values the record came with.
    if (in.Position() >= length)
        return true;
    // A flag and font cut short stay at their defaults.
    if (fontEnd > length)
        return true;
    const uint32_t flag = uint32_t(in.ReadInt32());
    const LogFontRecord font = in.ReadFont();
    if (r) {
        r->customFontFlag = flag;
        r->customFont = font;
    }
    // A file that ends exactly with the font is complete. With even one byte more, the reply and
    // forward lists must both be there in full, or the whole file is refused.
    if (fontEnd >= length)
        return true;
    if (!ReadLists(in, r ? &r->replyLists : nullptr) || !ReadLists(in, r ? &r->forwardLists : nullptr))
        return false;
    ReadStrings(in, kTrailingStrings, r);
    return true;
}

ByteBuffer ReadPropertyFile(const QString& folder)
{
    return ReadWholeFileToBuffer(GetFolderPropertyPath(folder), CFolderPropertyManeger::kMaxFileSize, false, false);
}

QByteArrayView BufferBytes(const ByteBuffer& buffer)
{
    return QByteArrayView(buffer.data(), buffer.length());
}

// The position of the icon index in the file, or -1 when the file breaks off before it.
qsizetype SkipToIconIndex(PropertyCursor& in)
{
    // Only a file below the minimum size or a bad list gives -1. A break inside the four strings
    // gives a position past the end instead, so both callers also compare the position with the
    // length.
    if (in.Length() < CFolderPropertyManeger::kMinFileSize || !ReadLists(in, nullptr))
        return -1;
    // The 4 is the number of entries in kMiddleStrings, and the two must change together.
    in.SkipStrings(4);
    return in.Position();
}

qint32 ClampedCount(const FolderPropertyRecord::AddressList& list)
{
    // Keeps the index into entries within its room when a record in memory holds an odd count: -3
    // counts as 0 and 250 as 200.
    return std::clamp(list.count, 0, FolderPropertyRecord::kMaxAddresses);
}

qsizetype StringBytes(const QString& text)
{
    // The text counts up to its first zero character, since a zero ends a string in the file. "ab"
    // takes 6 bytes with its terminator; an empty string takes 2.
    const qsizetype zero = text.indexOf(QChar(0));
    return 2 * ((zero < 0 ? text.size() : zero) + 1);
}

qsizetype ListBytes(const FolderPropertyRecord::AddressList& list)
{
    // The count itself takes 4 bytes, so an empty list still takes 4 and a list with the single
    // entry "a@b" takes 4 + 8 = 12.
    qsizetype bytes = 4;
    for (qint32 i = 0; i < ClampedCount(list); ++i)
        bytes += StringBytes(list.entries[size_t(i)]);
    return bytes;
}

qsizetype ListsBytes(const FolderPropertyRecord::AddressLists& lists)
{
    return ListBytes(lists.to) + ListBytes(lists.cc) + ListBytes(lists.bcc) + ListBytes(lists.replyTo);
}

// A count above the room is written as 200 with its first 200 entries, so the file always
// reads back.
void WriteList(DataFileWriter& out, const FolderPropertyRecord::AddressList& list)
{
    const qint32 count = ClampedCount(list);
    out.WriteInt32(count);
    for (qint32 i = 0; i < count; ++i)
        out.WriteString(list.entries[size_t(i)]);
}

void WriteLists(DataFileWriter& out, const FolderPropertyRecord::AddressLists& lists)
{
    // The same order as in ReadLists; the file has no tags, so a list is known only by its place.
    for (const auto* list : {&lists.to, &lists.cc, &lists.bcc, &lists.replyTo})
        WriteList(out, *list);
}

}  // namespace

LogFontRecord DefaultFolderFont()
{
    LogFontRecord font = FixedFontFace(kDefaultFolderFontFace);
    font.height = kDefaultFolderFontHeight;
    return font;
}

bool FolderPropertyRecord::AddressLists::IsEmpty() const
{
    // Only the counts matter: entries left over beyond a count of 0 are ignored, while one blank
    // entry under a count of 1 makes the set non-empty.
    return to.count == 0 && cc.count == 0 && bcc.count == 0 && replyTo.count == 0;
}

bool FolderPropertyRecord::IsEmpty() const
{
    const auto empty = [this](StringField field) { return (this->*field).isEmpty(); };
    // SaveProperties deletes the file when this gives true, so it has to test every field that
    // BuildImage writes. A stored field missing here would be lost whenever it was the only one
    // set.
    return newLists.IsEmpty() && replyLists.IsEmpty() && forwardLists.IsEmpty()
           && std::all_of(std::begin(kMiddleStrings), std::end(kMiddleStrings), empty)
           && std::all_of(std::begin(kReservedStrings), std::end(kReservedStrings), empty)
           && std::all_of(std::begin(kTrailingStrings), std::end(kTrailingStrings), empty) && folderIcon == 0
           && inheritBits == 0 && customFontFlag == 0 && IsSameFont(customFont, DefaultFolderFont(), false);
}

bool FolderPropertyRecord::IsNewPartEmpty() const
{
    return newLists.IsEmpty() && fixedSubject.isEmpty() && fixedBody.isEmpty() && newSignature.isEmpty()
           && newFrom.isEmpty();
}

bool FolderPropertyRecord::IsReplyPartEmpty() const
{
    return replyLists.IsEmpty() && replySignature.isEmpty() && replyHeader.isEmpty() && replyFrom.isEmpty()
           && replyQuoteMark.isEmpty();
}

bool FolderPropertyRecord::IsForwardPartEmpty() const
{
    return forwardLists.IsEmpty() && forwardSignature.isEmpty() && forwardHeader.isEmpty() && forwardFrom.isEmpty()
           && forwardQuoteMark.isEmpty();
}

bool FolderPropertyRecord::IsKindEmpty(int kind) const
{
    // The icon, the inherit bits, the font and the reserved strings belong to no kind, so a folder
    // that sets only these is empty for each of them. An unknown kind counts as empty too.
    switch (kind) {
    case kFolderPropertyNew:
        return IsNewPartEmpty();
    case kFolderPropertyReply:
        return IsReplyPartEmpty();
    case kFolderPropertyForward:
        return IsForwardPartEmpty();
    default:
        return true;
    }
}

bool CFolderPropertyManeger::ValidateImage(QByteArrayView image)
{
    return ParseImage(image, nullptr);
}

QByteArray CFolderPropertyManeger::BuildImage(const FolderPropertyRecord& r)
{
    // The exact size is worked out before anything is written, because the writer fills a fixed
    // buffer that is not cleared beforehand. The 8 is the icon index and the inherit bits at 4
    // bytes each; kFontFieldsSize covers the custom font flag together with the font.
    qsizetype size
        = ListsBytes(r.newLists) + 8 + kFontFieldsSize + ListsBytes(r.replyLists) + ListsBytes(r.forwardLists);
    for (const auto& fields :
         {std::span<const StringField>(kMiddleStrings), std::span<const StringField>(kReservedStrings),
          std::span<const StringField>(kTrailingStrings)})
        for (const StringField field : fields)
            size += StringBytes(r.*field);

    QByteArray image(size, Qt::Uninitialized);
    DataFileWriter out(std::span<char>(image.data(), size_t(size)));
    // From here on the order must be that of ParseImage, which finds each field by its place
    // alone.
    WriteLists(out, r.newLists);
    for (const StringField field : kMiddleStrings)
        out.WriteString(r.*field);
    out.WriteInt32(qint32(r.folderIcon));
    out.WriteInt32(qint32(r.inheritBits));
    for (const StringField field : kReservedStrings)
        out.WriteString(r.*field);
    out.WriteInt32(qint32(r.customFontFlag));
    r.customFont.Write(out);
    WriteLists(out, r.replyLists);
    WriteLists(out, r.forwardLists);
    for (const StringField field : kTrailingStrings)
        out.WriteString(r.*field);
    // Holds only while the sum above counts the same fields as the writes; a field added to one
    // must be added to the other.
    Q_ASSERT(!out.Overflowed() && out.Size() == size);
    return image;
}

bool CFolderPropertyManeger::LoadProperties(const QString& folder, FolderPropertyRecord& record) const
{
    // Cleared first, so that a failed load leaves no old settings behind and the parts a shorter
    // file lacks stay at their defaults.
    record.Clear();
    const ByteBuffer buffer = ReadPropertyFile(folder);
    // The check is a full pass of its own, so the record is filled only from a file already known
    // to parse to its end.
    if (!buffer || !ValidateImage(BufferBytes(buffer)))
        return false;
    return ParseImage(BufferBytes(buffer), &record);
}

bool CFolderPropertyManeger::SaveProperties(const QString& folder, const FolderPropertyRecord& record) const
{
    const QString path = GetFolderPropertyPath(folder);
    // A folder without settings keeps no file, and LoadProperties then gives false with a cleared
    // record.
    if (record.IsEmpty()) {
        DeleteFileQuietly(path);
        return true;
    }
    return WriteBufferToFile(path, BuildImage(record), false);
}

std::unique_ptr<FolderPropertyRecord> CFolderPropertyManeger::LoadForKind(int kind, const QString& folder) const
{
    const FolderViews* views = GetFolderViews();
    if (!views || !views->TreeExists() || folder.isEmpty() || kind < kFolderPropertyNew
        || kind > kFolderPropertyForward)
        return nullptr;
    auto record = std::make_unique<FolderPropertyRecord>();
    // A missing or bad file and a file with nothing for this kind give the same null, so the walk
    // up the tree goes on to the parent in both cases.
    if (!LoadProperties(folder, *record) || record->IsKindEmpty(kind))
        return nullptr;
    return record;
}

std::unique_ptr<FolderPropertyRecord> CFolderPropertyManeger::FindEffectiveProperties(int kind) const
{
    const FolderViews* views = GetFolderViews();
    if (!views)
        return nullptr;
    return FindEffectiveProperties(kind, views->SelectedFolderPath());
}

std::unique_ptr<FolderPropertyRecord> CFolderPropertyManeger::FindEffectiveProperties(int kind,
                                                                                      const QString& start) const
{
    const FolderViews* views = GetFolderViews();
    if (!views)
        return nullptr;
    QString folder = start;
    // Suppose folder c in b in a is asked for reply settings: c has none, b has some without the
    // reply bit, a has some with it. Then a's record is returned, since a missing bit skips b but
    // does not end the walk. The level limit counts the start folder and bounds the walk even if
    // the parent paths never run out.
    for (int level = 0; level < kMaxInheritanceLevels && !folder.isEmpty(); ++level) {
        std::unique_ptr<FolderPropertyRecord> record = LoadForKind(kind, folder);
        // A folder's own settings apply without its bit; an ancestor's only with it.
        if (record && (level == 0 || (record->inheritBits & FolderPropertyRecord::InheritBit(kind))))
            return record;
        folder = views->ParentFolderPath(folder);
    }
    return nullptr;
}

int CFolderPropertyManeger::ReadFolderIconIndex(const QString& folder) const
{
    const ByteBuffer buffer = ReadPropertyFile(folder);
    if (!buffer)
        return 0;
    // Reads past the lists and strings directly instead of parsing the whole file, so damage after
    // the icon fields does not hide the icon.
    PropertyCursor in(BufferBytes(buffer));
    const qsizetype at = SkipToIconIndex(in);
    // Asks for the 8 bytes of icon and inherit bits, though only 4 are read, which is the same
    // demand ParseImage makes.
    if (at < 0 || at + 8 > in.Length())
        return 0;
    const uint32_t icon = uint32_t(in.ReadInt32());
    // The number is compared unsigned, so a negative one in the file is above the limit as well
    // and gives 0, the same answer as for no file.
    return icon > FolderPropertyRecord::kMaxFolderIcon ? 0 : int(icon);
}

uint32_t CFolderPropertyManeger::ReadCustomFont(const QString& folder, LogFontRecord& font) const
{
    const ByteBuffer buffer = ReadPropertyFile(folder);
    if (!buffer)
        return 0;
    PropertyCursor in(BufferBytes(buffer));
    if (SkipToIconIndex(in) < 0)
        return 0;
    // Passes over the icon index and the inherit bits, then the two strings of kReservedStrings.
    in.Skip(8);
    in.SkipStrings(2);
    // Flag and font must both be there in full. On each early return font is left as the caller
    // had it, whereas a stored flag of 0 also returns 0 but with font filled in.
    if (in.Position() + kFontFieldsSize > in.Length())
        return 0;
    const uint32_t flag = uint32_t(in.ReadInt32());
    font = in.ReadFont();
    return flag;
}

CFolderPropertyManeger& TheFolderPropertyManager()
{
    // Created on the first call and shared by all callers; the language makes that first
    // construction happen once even when threads race to it.
    static CFolderPropertyManeger manager;
    return manager;
}
