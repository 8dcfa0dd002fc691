#include "foundation/program_data_file.h"

#include "foundation/account_records.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/password_store.h"
#include "foundation/scope_guards.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "platform/seam.h"

#include <QtEndian>
#include <memory>

using namespace Qt::StringLiterals;

// LoadDataFile fills this object. ValidateDataFile also binds its sections to it, but merely to
// measure, which changes nothing in it.
CDataFile DataFile;

// An empty entry has length 0 and passes the test; only -1, given for a missing terminator or a
// reader that has already failed, makes an entry invalid.
qsizetype MeasureStringList(QByteArrayView data, qint32 maxCount, bool negativeIsInvalid)
{
    return MeasureCountedEntries(data, maxCount, negativeIsInvalid,
                                 [](DataFileReader& in) { return in.SkipString() >= 0; });
}

namespace {

// ---- CDataFile's own sections

class StringListSection : public DataFileSection {
public:
    // Writes the entries [first, first + maxWritten) of the list; reading replaces the list, or,
    // with appendOnRead, adds to it, never beyond capacity (further entries are stepped over).
    StringListSection(QStringList& list, qint32 measureLimit, bool negativeIsInvalid, qsizetype first,
                      qsizetype maxWritten, qsizetype capacity, bool appendOnRead)
        : list_(list),
          measureLimit_(measureLimit),
          negativeIsInvalid_(negativeIsInvalid),
          first_(first),
          maxWritten_(maxWritten),
          capacity_(capacity),
          appendOnRead_(appendOnRead)
    {}

    qsizetype Write(DataFileWriter& out) override
    {
        const qsizetype before = out.Size();
        // The end index is limited by the list, by its capacity and by this section's share. With
        // first_ 20, maxWritten_ 130 and capacity_ 50, a list of 35 gives end 35 and count 15,
        // while a list of 12 gives end 12 and a difference of -8, which the next line turns into
        // 0.
        const qsizetype end = std::min({list_.size(), capacity_, first_ + maxWritten_});
        const qsizetype count = std::max<qsizetype>(end - first_, 0);
        out.WriteInt32(static_cast<qint32>(count));
        for (qsizetype i = 0; i < count; ++i)
            out.WriteString(list_[first_ + i]);
        return out.Size() - before;
    }

    qsizetype Read(QByteArrayView data) override
    {
        DataFileReader in(data);
        const qint32 count = in.ReadInt32();
        // Two sections can share one list: headerFirst_ clears and refills the header fields, and
        // headerRest_ later appends to them. Reading them in the opposite order would lose the
        // appended part.
        if (!appendOnRead_)
            list_.clear();
        // A zero or negative count runs no pass, and a failed read ends the loop, so a large count
        // in truncated data cannot keep it spinning.
        for (qint32 i = 0; i < count && in.Ok(); ++i) {
            QString entry = in.ReadString();
            // The entry has already been read when capacity is tested. That moves the position
            // past entries that are not kept; otherwise the next section would start in the middle
            // of this one.
            if (in.Ok() && list_.size() < capacity_)
                list_.append(std::move(entry));
        }
        return in.Position();
    }

    qsizetype Measure(QByteArrayView data) const override
    {
        return MeasureStringList(data, measureLimit_, negativeIsInvalid_);
    }

private:
    // Refers to a field of the CDataFile given to SectionSequence, so that object has to outlive
    // the section.
    QStringList& list_;
    // Limits the count accepted when measuring and is independent of capacity_: headerRest_
    // accepts 130 entries in the file although the list holds 50.
    qint32 measureLimit_;
    bool negativeIsInvalid_;
    qsizetype first_;
    qsizetype maxWritten_;
    qsizetype capacity_;
    bool appendOnRead_;
};

// Three zero-terminated strings with no count in front, so the number of strings is fixed by the
// format.
class TreePositionsSection : public DataFileSection {
public:
    explicit TreePositionsSection(std::array<QString, 3>& positions) : positions_(positions) {}

    qsizetype Write(DataFileWriter& out) override
    {
        const qsizetype before = out.Size();
        for (const QString& position : positions_)
            out.WriteString(position);
        return out.Size() - before;
    }

    qsizetype Read(QByteArrayView data) override
    {
        DataFileReader in(data);
        for (QString& position : positions_) {
            QString text = in.ReadString();
            // A string that could not be read leaves the previous position in place instead of
            // blanking it.
            if (in.Ok())
                position = std::move(text);
        }
        return in.Position();
    }

    qsizetype Measure(QByteArrayView data) const override
    {
        if (data.size() < 3)
            return 0;
        DataFileReader in(data);
        for (int i = 0; i < 3; ++i) {
            // One missing terminator makes the whole section measure 0, which ValidateDataFile
            // takes as malformed.
            if (in.SkipString() < 0)
                return 0;
        }
        return in.Position();
    }

private:
    std::array<QString, 3>& positions_;
};

// Covers a run of slots in the shared font array. Records have a fixed size and no count is
// stored, so first_ and count_ alone determine what belongs to the section.
class FontSlotsSection : public DataFileSection {
public:
    FontSlotsSection(std::array<LogFontRecord, kFontSlotCount>& fonts, int first, int count)
        : fonts_(fonts), first_(first), count_(count)
    {}

    qsizetype Write(DataFileWriter& out) override
    {
        const qsizetype before = out.Size();
        for (int i = first_; i < first_ + count_; ++i)
            fonts_[i].Write(out);
        return out.Size() - before;
    }

    qsizetype Read(QByteArrayView data) override
    {
        DataFileReader in(data);
        for (int i = first_; i < first_ + count_; ++i) {
            const LogFontRecord record = LogFontRecord::Read(in);
            // After a failure LogFontRecord::Read returns a default record; the test keeps that
            // from replacing the font already in the slot.
            if (in.Ok())
                fonts_[i] = record;
        }
        return in.Position();
    }

    qsizetype Measure(QByteArrayView data) const override
    {
        const qsizetype length = LogFontRecord::kSize * count_;
        return data.size() >= length ? length : 0;
    }

private:
    std::array<LogFontRecord, kFontSlotCount>& fonts_;
    int first_;
    int count_;
};

// ---- Stand-ins of the foreign sections: the owners' layouts, measured whole within the data.

qsizetype MeasureForeign(ForeignSection section, QByteArrayView data)
{
    // Each case returns the length in bytes of a well-formed section at the start of data. The
    // First and Second variants of a section share a layout check and differ in the flag or limit
    // passed on.
    switch (section) {
    case ForeignSection::AccountSlotsFirst:
    case ForeignSection::AccountSlotsSecond:
        return MeasureAccountSlots(data, section == ForeignSection::AccountSlotsFirst);
    case ForeignSection::AccountFlagsFirst:
    case ForeignSection::AccountFlagsSecond:
        return MeasureAccountFlagWords(data, section == ForeignSection::AccountFlagsFirst);
    case ForeignSection::AccountRecordsFirst:
    case ForeignSection::AccountRecordsSecond:
        return MeasureAccountNewsRecords(data, section == ForeignSection::AccountRecordsFirst);
    case ForeignSection::MessageMarks:
        // enabled, colour, background; name; second text
        return MeasureCountedEntries(data, 8, false, [](DataFileReader& in) {
            // Failures stick in the reader, so the one Ok test at the end covers all three steps.
            in.ReadBytes(12);
            in.SkipString();
            in.SkipString();
            return in.Ok();
        });
    case ForeignSection::SoundsFirst:
    case ForeignSection::SoundsSecond:
        // flag; two strings
        return MeasureCountedEntries(data, section == ForeignSection::SoundsFirst ? 24 : 96, false,
                                     [](DataFileReader& in) {
                                         in.ReadInt32();
                                         in.SkipString();
                                         in.SkipString();
                                         return in.Ok();
                                     });
    case ForeignSection::KeywordSets:
        // per set: word count (at most 200), 20 further bytes, the words
        return MeasureCountedEntries(data, 5, false, [](DataFileReader& in) {
            const qint32 words = in.ReadInt32();
            in.ReadBytes(20);
            // A failed ReadInt32 returns 0, which would pass as an empty set, so Ok has to be
            // tested as well. Checking the range first also bounds the loop below.
            if (!in.Ok() || words < 0 || words > 200)
                return false;
            for (qint32 w = 0; w < words; ++w) {
                // The length is counted in UTF-16 units without the terminator; -1 means no
                // terminator was found.
                const qsizetype length = in.SkipString();
                if (length < 0 || length > kMaxKeywordSetWordLength)
                    return false;
            }
            return true;
        });
    case ForeignSection::MoveMenu: {
        // 1 to 20 groups: title, entry count 0 to 20, then (name, folder) pairs
        DataFileReader peek(data);
        // The count is read here separately because MeasureCountedEntries is given only an upper
        // limit, and this section needs at least one group.
        const qint32 groups = peek.ReadInt32();
        if (!peek.Ok() || groups < 1)
            return 0;
        return MeasureCountedEntries(data, 20, true, [](DataFileReader& in) {
            in.SkipString();
            const qint32 entries = in.ReadInt32();
            if (!in.Ok() || entries < 0 || entries > 20)
                return false;
            // Each entry is a pair of strings, so 20 entries mean 40 skips. If one fails, the
            // later ones do nothing and the final Ok test reports it.
            for (qint32 e = 0; e < 2 * entries; ++e)
                in.SkipString();
            return in.Ok();
        });
    }
    case ForeignSection::AccountHistory:
        // string, int32, two strings, 20 bytes; any count that is not negative
        return MeasureCountedEntries(data, std::numeric_limits<qint32>::max(), true, [](DataFileReader& in) {
            in.SkipString();
            in.ReadInt32();
            in.SkipString();
            in.SkipString();
            in.ReadBytes(20);
            return in.Ok();
        });
    case ForeignSection::TabBar:
        // string, int32, string, 12 bytes; the count is unsigned, so a negative one is past 20
        return MeasureCountedEntries(data, 20, true, [](DataFileReader& in) {
            in.SkipString();
            in.ReadInt32();
            in.SkipString();
            in.ReadBytes(12);
            return in.Ok();
        });
    case ForeignSection::AutoForward:
        return MeasureStringList(data, 50, false);
    case ForeignSection::MessageDivision:
        // string, int32
        return MeasureCountedEntries(data, 5, false, [](DataFileReader& in) {
            in.SkipString();
            in.ReadInt32();
            return in.Ok();
        });
    case ForeignSection::ReservedSending:
        // 12-byte entries whose first word (an account index) is at most 49
        return MeasureCountedEntries(data, 50, true, [](DataFileReader& in) {
            const qint32 account = in.ReadInt32();
            in.ReadBytes(8);
            return in.Ok() && account <= 49;
        });
    }
    // Reached only for a value outside the enumeration; 0 makes validation fail.
    return 0;
}

void WriteDefaultForm(ForeignSection section, DataFileWriter& out)
{
    switch (section) {
    case ForeignSection::AccountSlotsFirst:
    case ForeignSection::AccountSlotsSecond:
        WriteEmptyAccountSlots(out, section == ForeignSection::AccountSlotsFirst);
        return;
    case ForeignSection::AccountFlagsFirst:
    case ForeignSection::AccountFlagsSecond:
        WriteEmptyAccountFlagWords(out, section == ForeignSection::AccountFlagsFirst);
        return;
    case ForeignSection::AccountRecordsFirst:
    case ForeignSection::AccountRecordsSecond:
        WriteEmptyAccountNewsRecords(out, section == ForeignSection::AccountRecordsFirst);
        return;
    case ForeignSection::MessageMarks: {
        struct Mark {
            quint32 colour;
            qint32 background;
        };
        // Colour references: red in the low byte, then green, then blue.
        constexpr Mark marks[8] = {{0x0000FF, 0}, {0xFF0000, 0}, {0xFF00FF, 0}, {0x808040, 0},
                                   {0x00FF00, 1}, {0xFFFF00, 1}, {0x00FFFF, 1}, {0x80FF80, 1}};
        // Eight is also the largest count MeasureForeign accepts for this section.
        out.WriteInt32(8);
        for (int i = 0; i < 8; ++i) {
            out.WriteInt32(1);
            out.WriteInt32(static_cast<qint32>(marks[i].colour));
            out.WriteInt32(marks[i].background);
            // The number runs on through both groups: i = 0 gives "マーク(F) 1" and i = 4 gives
            // "マーク(B) 5".
            out.WriteString((i < 4 ? u"マーク(F) "_s : u"マーク(B) "_s) + QString::number(i + 1));
            out.WriteString(QString());
        }
        return;
    }
    case ForeignSection::MoveMenu:
        // Twenty groups with empty titles and no entries.
        out.WriteInt32(20);
        // A bare zero count would not do here, because MeasureForeign refuses fewer than one
        // group. The form takes 4 + 20 * (2 + 4) = 124 bytes.
        for (int g = 0; g < 20; ++g) {
            out.WriteString(QString());
            out.WriteInt32(0);
        }
        return;
    case ForeignSection::SoundsFirst:
    case ForeignSection::SoundsSecond:
    case ForeignSection::KeywordSets:
    case ForeignSection::AccountHistory:
    case ForeignSection::TabBar:
    case ForeignSection::AutoForward:
    case ForeignSection::MessageDivision:
    case ForeignSection::ReservedSending:
        out.WriteInt32(0);
        return;
    }
}

// The lambda captures the section by value, so it stays usable inside the KeptSection after this
// function returns.
std::unique_ptr<KeptSection> MakeStandIn(ForeignSection section)
{
    return std::make_unique<KeptSection>([section](QByteArrayView data) { return MeasureForeign(section, data); },
                                         DefaultSectionBytes(section));
}

using SectionRegistry = SectionOwners<ForeignSection, kForeignSectionCount>;

SectionRegistry& Registry()
{
    // Built on the first call, so it does not depend on the order in which global objects of
    // different source files are initialised.
    static SectionRegistry registry(MakeStandIn);
    return registry;
}

// Sits behind the seam from the start, so CurrentDataFileServices has an object to refer to before
// SetDataFileServices is called.
DataFileServices noDataFileServices;
platform::Seam<DataFileServices> dataFileServicesSeam{"DataFileServices", &noDataFileServices};

// The files of KeepDataFileUnwritten; the data file is read and written on the interface thread only.
QStringList& UnwrittenDataFiles()
{
    static QStringList paths;
    return paths;
}

DataFileServices& CurrentDataFileServices()
{
    return *dataFileServicesSeam.Get();
}

// The 26 sections of a CDataFile in file order: its own and the installed owners'.
class SectionSequence {
public:
    explicit SectionSequence(CDataFile& file)
        : openWith_(file.openWithPrograms, 20, true, 0, CDataFile::kOpenWithCapacity, CDataFile::kOpenWithCapacity,
                    false),
          numbering_(file.numberingPatterns, 20, false, 0, CDataFile::kNumberingPatternCapacity,
                     CDataFile::kNumberingPatternCapacity, false),
          headerFirst_(file.headerFields, 20, false, 0, 20, CDataFile::kHeaderFieldCapacity, false),
          sendConfirmations_(file.sendConfirmations, 30, false, 0, CDataFile::kSendConfirmationCapacity,
                             CDataFile::kSendConfirmationCapacity, false),
          // The file allows 130 further entries; the list holds 50, so the rest are stepped over.
          headerRest_(file.headerFields, 130, false, 20, 130, CDataFile::kHeaderFieldCapacity, true),
          treePositions_(file.treePositions),
          font0_(file.fonts, 0, 1),
          font1_(file.fonts, 1, 1),
          fonts2to6_(file.fonts, 2, 5),
          font7_(file.fonts, 7, 1)
    {
        // The active sections are looked up while the sequence is being built. SaveDataFile,
        // ValidateDataFile and LoadDataFile each build their own, so none of them works with
        // pointers from an earlier operation.
        SectionRegistry& registry = Registry();
        auto foreign = [&registry](ForeignSection s) { return &registry.Active(s); };
        // This order is the file layout. Inserting, removing or swapping an entry would make
        // existing files unreadable, whereas a section added at the end is simply absent from
        // older files, which validation and loading allow for.
        sections_ = {
            foreign(ForeignSection::AccountSlotsFirst),
            &openWith_,
            &numbering_,
            foreign(ForeignSection::AccountFlagsFirst),
            foreign(ForeignSection::MessageMarks),
            &headerFirst_,
            foreign(ForeignSection::SoundsFirst),
            &sendConfirmations_,
            foreign(ForeignSection::KeywordSets),
            foreign(ForeignSection::MoveMenu),
            foreign(ForeignSection::AccountRecordsFirst),
            &treePositions_,
            &font0_,
            &font1_,
            &fonts2to6_,
            foreign(ForeignSection::AccountSlotsSecond),
            foreign(ForeignSection::AccountFlagsSecond),
            foreign(ForeignSection::AccountRecordsSecond),
            foreign(ForeignSection::AccountHistory),
            foreign(ForeignSection::TabBar),
            &font7_,
            foreign(ForeignSection::AutoForward),
            foreign(ForeignSection::MessageDivision),
            foreign(ForeignSection::SoundsSecond),
            foreign(ForeignSection::ReservedSending),
            &headerRest_,
        };
    }

    const std::array<DataFileSection*, 26>& Sections() const { return sections_; }

private:
    StringListSection openWith_;
    StringListSection numbering_;
    StringListSection headerFirst_;
    StringListSection sendConfirmations_;
    StringListSection headerRest_;
    TreePositionsSection treePositions_;
    // Slots 0 to 6 are adjacent in the file, but slot 7 comes later, after TabBar, and therefore
    // needs a section of its own.
    FontSlotsSection font0_;
    FontSlotsSection font1_;
    FontSlotsSection fonts2to6_;
    FontSlotsSection font7_;
    // Holds addresses of this object's own members next to those from the registry, so a copied
    // sequence would still point into the original.
    std::array<DataFileSection*, 26> sections_{};
};

}  // namespace

// ---- DataFileWriter

bool DataFileWriter::Reserve(qsizetype bytes)
{
    // Overflow is permanent. With 10 bytes left, a 12-byte string is refused, and so is a 4-byte
    // integer after it although it would fit; the output thus stays an unbroken beginning of the
    // intended data instead of having a gap.
    if (overflowed_ || bytes > qsizetype(room_.size()) - size_) {
        overflowed_ = true;
        return false;
    }
    return true;
}

void DataFileWriter::WriteInt32(qint32 value)
{
    if (!Reserve(4))
        return;
    qToLittleEndian(value, room_.data() + size_);
    size_ += 4;
}

void DataFileWriter::WriteString(QStringView text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text = text.first(zero);  // a zero unit would end the stored string early
    // Room for the terminator is included, so "abc" needs 8 bytes. The string is stored whole or
    // not at all, and an empty one still takes 2 bytes.
    if (!Reserve(2 * (text.size() + 1)))
        return;
    for (QChar c : text) {
        qToLittleEndian(c.unicode(), room_.data() + size_);
        size_ += 2;
    }
    room_[size_++] = 0;
    room_[size_++] = 0;
}

void DataFileWriter::WriteBytes(QByteArrayView bytes)
{
    if (!Reserve(bytes.size()))
        return;
    std::copy(bytes.begin(), bytes.end(), room_.data() + size_);
    size_ += bytes.size();
}

// ---- DataFileReader

qint32 DataFileReader::ReadInt32()
{
    // A failed read leaves the position alone and returns 0, which is also a legal value; callers
    // tell the two apart with Ok.
    if (!ok_ || Remaining() < 4) {
        ok_ = false;
        return 0;
    }
    const qint32 value = qFromLittleEndian<qint32>(data_.data() + position_);
    position_ += 4;
    return value;
}

namespace {

// Where the host keeps UTF-16 in the files' byte order and the units are aligned, strings are
// found and copied a block at a time.
bool NativeUnits(const char* at)
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN && reinterpret_cast<quintptr>(at) % alignof(char16_t) == 0;
}

}  // namespace

// Moves past a string and its terminator and returns the length in UTF-16 units, or -1 without
// moving. ReadString relies on it to find the end.
qsizetype DataFileReader::SkipString()
{
    if (!ok_)
        return -1;
    const char* start = data_.data() + position_;
    if (NativeUnits(start)) {
        // Halving the remaining bytes leaves out an odd last byte, so the search never looks at
        // half a unit.
        const qsizetype length
            = QStringView(reinterpret_cast<const char16_t*>(start), Remaining() / 2).indexOf(QChar(0));
        ok_ = length >= 0;
        // A string of 3 units moves the position by 8 bytes, terminator included.
        position_ += ok_ ? (length + 1) * 2 : 0;
        return length;
    }
    // Steps by whole units from the string's start, so zero bytes from two neighbouring units are
    // not taken for the end. In 41 00 00 30 00 00 the middle zeros belong to two characters, and
    // the length is 2.
    for (qsizetype p = position_; p + 2 <= data_.size(); p += 2) {
        if (data_[p] == 0 && data_[p + 1] == 0) {
            const qsizetype length = (p - position_) / 2;
            position_ = p + 2;
            return length;
        }
    }
    ok_ = false;
    return -1;
}

QString DataFileReader::ReadString()
{
    // Saved first because SkipString moves position_ beyond the text that is copied below.
    const qsizetype start = position_;
    const qsizetype length = SkipString();
    if (length < 0)
        return {};
    if (NativeUnits(data_.data() + start))
        return QString(reinterpret_cast<const QChar*>(data_.data() + start), length);
    // Reached when the units are misaligned or the host's byte order differs, so each one is
    // assembled from its bytes.
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data_.data() + start + 2 * i));
    return text;
}

QByteArrayView DataFileReader::ReadBytes(qsizetype count)
{
    if (!ok_ || count < 0 || Remaining() < count) {
        ok_ = false;
        return {};
    }
    // The result is a view into the reader's data, not a copy, and is valid only as long as that
    // buffer.
    const QByteArrayView bytes = data_.sliced(position_, count);
    position_ += count;
    return bytes;
}

// ---- stand-ins, registry and services

qsizetype KeptSection::Write(DataFileWriter& out)
{
    out.WriteBytes(bytes_);
    return bytes_.size();
}

qsizetype KeptSection::Read(QByteArrayView data)
{
    const qsizetype length = Measure(data);
    // Malformed data leaves the kept bytes as they were. For valid data toByteArray makes a copy,
    // which is needed because LoadDataFile passes a view into a temporary work buffer.
    if (length > 0)
        bytes_ = data.first(length).toByteArray();
    return length;
}

DataFileSection* InstallDataFileSection(ForeignSection section, DataFileSection* owner)
{
    return Registry().Install(section, owner);
}

// Makes the file-local MeasureForeign callable from other source files; 0 means the data does not
// hold a well-formed section.
qsizetype MeasureForeignSection(ForeignSection section, QByteArrayView data)
{
    return MeasureForeign(section, data);
}

QByteArray DefaultSectionBytes(ForeignSection section)
{
    // Default forms have to fit in this room, as the writer drops whatever does not. The array
    // starts uninitialised, and only the written part is copied out.
    std::array<char, 8192> room;
    DataFileWriter out(room);
    WriteDefaultForm(section, out);
    return out.Written().toByteArray();
}

DataFileServices* SetDataFileServices(DataFileServices* services)
{
    return dataFileServicesSeam.Set(services);
}

// ---- LogFontRecord

void LogFontRecord::Write(DataFileWriter& out) const
{
    // The order has to match LogFontRecord::Read. Five integers, 8 single bytes and 32 name units
    // make 20 + 8 + 64 = 92 bytes, so the five slots of fonts2to6_ take 460.
    for (qint32 value : {height, width, escapement, orientation, weight})
        out.WriteInt32(value);
    const char bytes[8] = {char(italic),       char(underline),     char(strikeOut), char(charSet),
                           char(outPrecision), char(clipPrecision), char(quality),   char(pitchAndFamily)};
    out.WriteBytes(QByteArrayView(bytes, 8));
    char face[64];
    for (int i = 0; i < 32; ++i)
        qToLittleEndian(faceName[i], face + 2 * i);
    out.WriteBytes(QByteArrayView(face, 64));
}

LogFontRecord LogFontRecord::Read(DataFileReader& in)
{
    LogFontRecord record;
    record.height = in.ReadInt32();
    record.width = in.ReadInt32();
    record.escapement = in.ReadInt32();
    record.orientation = in.ReadInt32();
    record.weight = in.ReadInt32();
    const QByteArrayView bytes = in.ReadBytes(8);
    const QByteArrayView face = in.ReadBytes(64);
    // This test has to come before the indexing below, because a failed ReadBytes returns an empty
    // view.
    if (!in.Ok())
        return {};
    record.italic = quint8(bytes[0]);
    record.underline = quint8(bytes[1]);
    record.strikeOut = quint8(bytes[2]);
    record.charSet = quint8(bytes[3]);
    record.outPrecision = quint8(bytes[4]);
    record.clipPrecision = quint8(bytes[5]);
    record.quality = quint8(bytes[6]);
    record.pitchAndFamily = quint8(bytes[7]);
    for (int i = 0; i < 32; ++i)
        record.faceName[i] = qFromLittleEndian<quint16>(face.data() + 2 * i);
    return record;
}

QString LogFontRecord::FaceName() const
{
    // If none of the 32 units is zero, end is the array's end and the name uses all of them.
    const auto end = std::find(faceName.begin(), faceName.end(), u'\0');
    return QString(reinterpret_cast<const QChar*>(faceName.data()), end - faceName.begin());
}

void LogFontRecord::SetFaceName(QStringView name)
{
    // Clearing first removes the tail of a longer earlier name. At most 31 units are copied, so
    // the last one remains zero as terminator.
    faceName.fill(0);
    const qsizetype length = std::min<qsizetype>(name.size(), 31);
    for (qsizetype i = 0; i < length; ++i)
        faceName[i] = name[i].unicode();
}

LogFontRecord FixedFontFace(int index)
{
    struct Face {
        const char16_t* name;
        quint8 pitchAndFamily;
    };
    static constexpr Face faces[8] = {
        {u"ＭＳ 明朝", 17}, {u"ＭＳ ゴシック", 49},   {u"標準明朝", 17},    {u"標準ゴシック", 49},
        {u"Arial", 34},     {u"ＭＳ Ｐゴシック", 50}, {u"ＭＳ Ｐ明朝", 18}, {u"MS UI Gothic", 50},
    };
    // Out-of-range values take the nearest face: -1 gives entry 0 and 12 gives entry 7. The later
    // tests can use the unclamped index because 2, 3 and 4 lie within the range.
    const Face& face = faces[std::clamp(index, 0, 7)];
    LogFontRecord record;
    record.SetFaceName(QStringView(face.name));
    record.pitchAndFamily = face.pitchAndFamily;
    record.charSet = index == 4 ? 0 : 128;
    record.quality = (index == 2 || index == 3) ? 0 : 1;
    return record;
}

// ---- dial-up block

qsizetype MeasureDialupBlock(QByteArrayView data)
{
    // Follows the field order of WriteDialupBlock. With all strings empty the block takes 4 + 2 +
    // 12 + 2 + 2 + 4 = 26 bytes, so 0 is free to mean incomplete data.
    DataFileReader in(data);
    in.ReadInt32();    // use dial-up
    in.SkipString();   // entry name
    in.ReadBytes(12);  // redial count, redial interval, specify credentials
    in.SkipString();   // user name
    in.SkipString();   // password
    in.ReadInt32();    // auto-disconnect
    return in.Ok() ? in.Position() : 0;
}

// ---- CDataFile

CDataFile::CDataFile()
{
    // These values are what remains in use when no file exists, or where a shorter file ends
    // before the section concerned.
    SetDialupDefaults();
    numberingPatterns = {u"(%d)"_s, u"（%d）"_s};
    LogFontRecord standard = FixedFontFace(kDefaultFontFaceIndex);
    standard.height = 9;
    // Every slot starts with the same face and height, so a slot that is never read still holds a
    // usable font.
    fonts.fill(standard);
}

void CDataFile::SetDialupDefaults()
{
    dialup = DialupBlock();
}

// The dial-up block is not one of the sections in SectionSequence; SaveDataFile and LoadDataFile
// leave it alone, and callers store it through this pair of methods.
qsizetype CDataFile::WriteDialupBlock(DataFileWriter& out, const QString& secretKey) const
{
    const qsizetype before = out.Size();
    // The password is converted with secretKey before it is written, and ReadDialupBlock converts
    // it back, so both need the same key.
    const QString password = StorePasswordField(secretKey, dialup.password);
    out.WriteInt32(dialup.useDialup);
    out.WriteString(dialup.entryName);
    out.WriteInt32(dialup.redialCount);
    out.WriteInt32(dialup.redialIntervalSeconds);
    out.WriteInt32(dialup.specifyCredentials);
    out.WriteString(dialup.userName);
    out.WriteString(password);
    out.WriteInt32(dialup.autoDisconnect);
    return out.Size() - before;
}

qsizetype CDataFile::ReadDialupBlock(QByteArrayView data, const QString& secretKey)
{
    // Measuring first means incomplete data returns 0 with dialup untouched. The fields are then
    // gathered in a local block and moved over together at the end.
    const qsizetype length = MeasureDialupBlock(data);
    if (length == 0)
        return 0;
    DataFileReader in(data);
    DialupBlock block;
    block.useDialup = in.ReadInt32();
    block.entryName = in.ReadString();
    block.redialCount = in.ReadInt32();
    block.redialIntervalSeconds = in.ReadInt32();
    block.specifyCredentials = in.ReadInt32();
    block.userName = in.ReadString();
    block.password = in.ReadString();
    block.autoDisconnect = in.ReadInt32();
    block.password = LoadPasswordField(secretKey, block.password);
    dialup = std::move(block);
    return in.Position();
}

void CDataFile::CopyDialupBlock(DialupBlock& target) const
{
    target = dialup;
}

bool CDataFile::ShouldAutoDisconnect() const
{
    // The service is asked only when DiscOnlyByMe is set and both earlier conditions hold;
    // otherwise the short-circuit skips the call.
    return EnableAutoDisconnectSwitch && dialup.autoDisconnect
           && (!DiscOnlyByMe || CurrentDataFileServices().IsOwnDialupConnectionUp());
}

bool CDataFile::SaveDataFile(const QString& path, bool makeBackup)
{
    CWorkBuf work;
    char* room = work.Alloc(kDataFileBufferSize);
    if (!room)
        return false;
    // The reader refuses anything longer than kDataFileMaxLength, so nothing longer is written.
    DataFileWriter out(std::span<char>(room, kDataFileMaxLength));
    SectionSequence sequence(*this);
    // The returned lengths can be ignored because the writer remembers an overflow, which is
    // tested once after the loop.
    for (DataFileSection* section : sequence.Sections())
        section->Write(out);
    // What the next start-up would refuse must not take the place of a file it can read.
    if (out.Overflowed() || UnwrittenDataFiles().contains(path) || !ValidateDataFile(out.Written())
        || !WriteBufferToFile(path, out.Written(), false)) {
        // The same message serves all four causes. The conditions are tested in order, so after an
        // overflow, a protected path or failed validation the file on disk has not been touched.
        MessageBoxById(DataFileWriteErrorStringId, MB_OK);
        return false;
    }
    const QString backup = GetDataFileBackupPath();
    // The backup gets the same validated bytes, and only after the main file was written. If
    // writing it fails, the save still counts as successful.
    if (makeBackup && !backup.isEmpty() && !UnwrittenDataFiles().contains(backup))
        WriteBufferToFile(backup, out.Written(), false);
    return true;
}

// Makes SaveDataFile fail for this path, or skip it when it is the backup path. Paths are compared
// as exact strings, so the spelling has to match the one used for saving.
void KeepDataFileUnwritten(const QString& path)
{
    if (!UnwrittenDataFiles().contains(path))
        UnwrittenDataFiles().append(path);
}

// ---- whole file

bool ValidateDataFile(QByteArrayView data)
{
    // LoadDataFile reads at most kDataFileBufferSize bytes, so a completely full buffer may be
    // only the beginning of a longer file and is refused.
    if (data.size() < 4 || data.size() >= kDataFileBufferSize)
        return false;
    // For the sections of CDataFile itself, measuring depends on the fixed limits and not on
    // stored values, so binding to DataFile also suits the output of another CDataFile.
    SectionSequence sequence(DataFile);
    qsizetype offset = 0;
    for (const DataFileSection* section : sequence.Sections()) {
        // Data that ends exactly between two sections is valid, which is how files with fewer
        // sections are accepted.
        if (offset >= data.size())
            break;
        const QByteArrayView rest = data.sliced(offset);
        const qsizetype length = section->Measure(rest);
        // Sections report malformed data as 0. The second test keeps offset within the data, as
        // sliced requires on the next pass.
        if (length <= 0 || length > rest.size())
            return false;
        offset += length;
    }
    return true;
}

bool LoadDataFile(const QString& path)
{
    CWorkBuf work;
    char* buffer = work.Alloc(kDataFileBufferSize);
    if (!buffer)
        return false;
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) {
        // A missing file or bad path counts as a first start: the current values stay, the
        // templates are applied and the result is true. Other errors are reported and return
        // false.
        if (file.error() != platform::FileError::NotFound && file.error() != platform::FileError::BadPath) {
            MessageBoxById(DataFileReadErrorStringId, MB_OK);
            return false;
        }
        CurrentDataFileServices().ApplyAdminSlotTemplates();
        return true;
    }
    const qint64 n = file.read(buffer, kDataFileBufferSize);
    file.close();
    if (n < 0) {
        MessageBoxById(DataFileReadErrorStringId, MB_OK);
        return false;
    }
    const QByteArrayView data(buffer, n);
    // The whole buffer is checked before any section reads from it, so a malformed file leaves
    // DataFile unchanged.
    if (!ValidateDataFile(data)) {
        MessageBoxById(DataFileInvalidStringId, MB_OK);
        return false;
    }
    // A length of exactly kDataFileMaxLength is still accepted, which matches the room
    // SaveDataFile gives its writer.
    if (n > kDataFileMaxLength)
        return false;

    SectionSequence sequence(DataFile);
    qsizetype offset = 0;
    for (DataFileSection* section : sequence.Sections()) {
        // Sections beyond the end of a shorter file are not read and keep the values they already
        // have.
        if (offset >= n)
            break;
        // Each section receives all remaining data and reports how much it used, which places the
        // next one. A negative result counts as 0 so that the offset cannot move backwards.
        offset += std::max<qsizetype>(section->Read(data.sliced(offset)), 0);
    }
    // Called after the last section, so no later Read can overwrite what the service sets.
    CurrentDataFileServices().ApplyAdminSlotTemplates();
    return true;
}
