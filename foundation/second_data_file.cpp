#include "foundation/second_data_file.h"

#include "foundation/data_folder.h"
#include "foundation/device_units.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/password_scrambler.h"
#include "foundation/scope_guards.h"
#include "foundation/startup_password.h"
#include "platform/file.h"
#include "resources/string_ids.h"

#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <limits>

CDataFileA DataFileA;

namespace {

// Header offsets.
constexpr qsizetype kPrintSettingsOffset = 4;
constexpr qsizetype kHistoryCountsOffset = 476;
constexpr qsizetype kFindOptionsOffset = 488;
constexpr qsizetype kTextAOffset = 500;
constexpr qsizetype kTextBOffset = 566;
// Each offset is the one before plus that field's size: 4 + 472 = 476, three counts to 488, three
// option words to 500, 33 units of two bytes to 566, 17 units to 600, and the counter ends the
// header at 604. WriteHeaderAndHistories writes in sequence without these offsets, so a change
// here has to be matched by its order of writes.
constexpr qsizetype kLoadCounterOffset = 600;

constexpr qint32 kFirstOptionBit = 1;
// Stored inverted: the bit is set when the option is off. An all-zero options word therefore means
// first off, second on, third off, the same as the defaults of FindHistories.
constexpr qint32 kSecondOptionOffBit = 2;
constexpr qint32 kThirdOptionBit = 4;

// Sixteen colours of four bytes each.
constexpr qsizetype kCustomColorsSize = 64;

std::atomic<bool> newTypePassForInvoke{false};

qint32 WordAt(QByteArrayView data, qsizetype offset)
{
    // Does no bounds check: the caller must know that offset + 4 lies within the data.
    // ValidateDataFileA tests the header size before its first call for that reason.
    return qFromLittleEndian<qint32>(data.data() + offset);
}

// ---- the owners' layouts, measured whole within the data

// 1 to 20 menus, each walked by menu(); a negative count is an empty section of 4 bytes.
template <typename Menu>
qsizetype MeasureMenus(QByteArrayView data, qsizetype moreThan, Menu menu)
{
    if (data.size() <= moreThan)
        return 0;
    // Zero menus is refused, unlike in the identifier lists, where a zero count is a valid empty
    // list. The size test above has already made sure that the four bytes of the count are there.
    if (qFromLittleEndian<qint32>(data.data()) == 0)
        return 0;
    return MeasureCountedEntries(data, 20, false, menu);
}

qsizetype MeasureContextMenuItems(QByteArrayView data)
{
    DataFileReader in(data);
    for (int menu = 0; menu < 2; ++menu) {
        const qint32 count = in.ReadInt32();
        // The reader's state is tested before the count, since a count from a failed read means
        // nothing. A negative count passes and takes no bytes below: counts of 3 and 0 measure 4 +
        // 3 + 4 = 11.
        if (!in.Ok() || count > 30)
            return 0;
        in.ReadBytes(std::max(count, 0));
    }
    return in.Ok() ? in.Position() : 0;
}

qsizetype MeasureOwnedPart(SecondFileSection section, QByteArrayView data)
{
    switch (section) {
    case SecondFileSection::PrintSettings:
        return data.size() >= kPrintSettingsSize ? kPrintSettingsSize : 0;
    case SecondFileSection::UserTools:
        // The largest values switch off the limits on tools and buttons; only the end of the data
        // bounds them here.
        return MeasureUserToolsSection(data, std::numeric_limits<quint32>::max(), std::numeric_limits<qint32>::max());
    case SecondFileSection::ConversionTable:
        return MeasureConversionTable(data);
    case SecondFileSection::ContextMenusFirst:
    case SecondFileSection::ContextMenusSecond:
        return MeasureIdentifierList(data, 30);
    case SecondFileSection::ExtendedMenusFirst:
        // title, an int32, item count, items of a command identifier and one byte
        return MeasureMenus(data, 12, [](DataFileReader& in) {
            in.SkipString();
            in.ReadInt32();
            const qint32 items = in.ReadInt32();
            // An item is a four-byte identifier and one byte, so 3 items take 15 bytes. The
            // product is formed in qsizetype rather than in the 32-bit type of the count, and a
            // negative count is taken as none.
            in.ReadBytes(5 * qsizetype(std::max(items, 0)));
            return in.Ok();
        });
    case SecondFileSection::ExtendedMenusSecond:
        return MeasureMenus(data, 4, [](DataFileReader& in) {
            const qint32 strings = in.ReadInt32();
            // Testing the reader on each turn ends the loop at the end of the data, however large
            // the stored count is.
            for (qint32 s = 0; s < strings && in.Ok(); ++s)
                in.SkipString();
            return in.Ok();
        });
    case SecondFileSection::MailerButtons:
        return MeasureIdentifierList(data, std::numeric_limits<qint32>::max());
    case SecondFileSection::ContextMenusThird:
        return MeasureContextMenuItems(data);
    }
    return 0;
}

void WriteEmptyForm(SecondFileSection section, DataFileWriter& out)
{
    switch (section) {
    case SecondFileSection::PrintSettings:
        out.WriteBytes(QByteArray(kPrintSettingsSize, 0));
        return;
    case SecondFileSection::UserTools:
        // no tool-menu records, no tools, no editor buttons
        for (int i = 0; i < 3; ++i)
            out.WriteInt32(0);
        return;
    case SecondFileSection::ConversionTable:
    // Two zero words fit both layouts: a pair count and a flag for the conversion table, two empty
    // lists for the third context menus.
    case SecondFileSection::ContextMenusThird:
        out.WriteInt32(0);
        out.WriteInt32(0);
        return;
    case SecondFileSection::ExtendedMenusFirst:
        // twenty menus with empty titles and no items
        out.WriteInt32(20);
        // Twenty empty menus stand for "nothing" because MeasureMenus refuses a count of zero.
        for (int menu = 0; menu < 20; ++menu) {
            out.WriteString(QString());
            out.WriteInt32(0);
            out.WriteInt32(0);
        }
        return;
    case SecondFileSection::ExtendedMenusSecond:
        out.WriteInt32(20);
        for (int menu = 0; menu < 20; ++menu)
            out.WriteInt32(0);
        return;
    case SecondFileSection::ContextMenusFirst:
    case SecondFileSection::ContextMenusSecond:
    case SecondFileSection::MailerButtons:
        out.WriteInt32(0);
        return;
    }
}

std::unique_ptr<KeptSection> MakePartStandIn(SecondFileSection section)
{
    return std::make_unique<KeptSection>([section](QByteArrayView data) { return MeasureOwnedPart(section, data); },
                                         DefaultSectionBytes(section));
}

using OwnedPartRegistry = SectionOwners<SecondFileSection, kSecondFileSectionCount>;

OwnedPartRegistry& OwnedParts()
{
    // Built on the first call, so code that runs during static initialisation elsewhere can
    // already install an owner.
    static OwnedPartRegistry registry(MakePartStandIn);
    return registry;
}

DataFileSection& Foreign(SecondFileSection section)
{
    return OwnedParts().Active(section);
}

// ---- the find histories' stand-in

class KeptHistories : public FindHistoryOwner {
public:
    FindHistories Histories() const override { return histories_; }
    void TakeHistories(FindHistories histories) override { histories_ = std::move(histories); }

private:
    FindHistories histories_;
};

struct HistoryRegistry {
    FindHistoryOwner* owner = nullptr;
    KeptHistories standIn;

    FindHistoryOwner& Active() { return owner ? *owner : standIn; }
};

HistoryRegistry& Histories()
{
    static HistoryRegistry registry;
    return registry;
}

// ---- CDataFileA's own sections and the custom colours

class CustomColorsSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override
    {
        for (quint32 colour : CustomColors)
            out.WriteInt32(qint32(colour));
        return kCustomColorsSize;
    }
    qsizetype Read(QByteArrayView data) override
    {
        DataFileReader in(data);
        // The colours are collected in a local array first, so that data that end too early leave
        // CustomColors as they were.
        std::array<quint32, 16> colours{};
        for (quint32& colour : colours)
            colour = quint32(in.ReadInt32());
        if (!in.Ok())
            return 0;
        CustomColors = colours;
        return kCustomColorsSize;
    }
    qsizetype Measure(QByteArrayView data) const override
    {
        return data.size() >= kCustomColorsSize ? kCustomColorsSize : 0;
    }
};

// Adapts the two text methods of CDataFileA to the section interface. It keeps a reference, so the
// file object must outlive it; Measure does not touch that object, which lets validation pass a
// throwaway one.
class TextsSection : public DataFileSection {
public:
    explicit TextsSection(CDataFileA& file) : file_(file) {}
    qsizetype Write(DataFileWriter& out) override { return file_.WriteTextsSection(out); }
    qsizetype Read(QByteArrayView data) override { return file_.ReadTextsSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return MeasureTextsSection(data); }

private:
    CDataFileA& file_;
};

// The lists that the program no longer keeps: written empty, stepped over when read.
class RetiredListSection : public DataFileSection {
public:
    explicit RetiredListSection(qsizetype (*measure)(QByteArrayView)) : measure_(measure) {}
    // Entries found in a file are stepped over by Read and not kept, so the next save replaces
    // them with a zero count of four bytes.
    qsizetype Write(DataFileWriter& out) override
    {
        out.WriteInt32(0);
        return 4;
    }
    qsizetype Read(QByteArrayView data) override { return Measure(data); }
    qsizetype Measure(QByteArrayView data) const override { return measure_(data); }

private:
    qsizetype (*measure_)(QByteArrayView);
};

// Entries of two strings and 60 bytes.
qsizetype MeasureRetiredPairs(QByteArrayView data)
{
    return MeasureCountedEntries(data, 30, false, [](DataFileReader& in) {
        in.SkipString();
        in.SkipString();
        in.ReadBytes(60);
        return in.Ok();
    });
}

qsizetype MeasureRetiredStrings(QByteArrayView data)
{
    return MeasureStringList(data, 100, false);
}

// The twelve sections after the histories, in file order.
class TrailingSections {
public:
    explicit TrailingSections(CDataFileA& file)
        : texts_(file), retiredPairs_(MeasureRetiredPairs), retiredStrings_(MeasureRetiredStrings)
    {
        // A part is known only by its place in this array: swapping two lines would hand one
        // part's bytes to the other's reader. Index 0 is section 1, so the texts at index 4 are
        // section 5. The owners are looked up once, here, so an object built before an
        // installation does not see the new owner.
        sections_ = {
            &Foreign(SecondFileSection::UserTools),
            &colours_,
            &Foreign(SecondFileSection::ConversionTable),
            &Foreign(SecondFileSection::ContextMenusFirst),
            &texts_,
            &Foreign(SecondFileSection::ExtendedMenusFirst),
            &retiredPairs_,
            &retiredStrings_,
            &Foreign(SecondFileSection::ExtendedMenusSecond),
            &Foreign(SecondFileSection::MailerButtons),
            &Foreign(SecondFileSection::ContextMenusSecond),
            &Foreign(SecondFileSection::ContextMenusThird),
        };
    }

    const std::array<DataFileSection*, 12>& Sections() const { return sections_; }

private:
    CustomColorsSection colours_;
    TextsSection texts_;
    RetiredListSection retiredPairs_;
    RetiredListSection retiredStrings_;
    // Some of these pointers lead to the members above, so a copied object would still point into
    // the one it was copied from. Build a new one for each walk instead.
    std::array<DataFileSection*, 12> sections_{};
};

// ---- header and histories

void WriteFixedText(DataFileWriter& out, std::span<const char16_t> field)
{
    // The full width is written whatever the text's length, since the offsets after it are fixed.
    // Units behind the first zero unit go out as zeros: "AB" in a field of 17 units gives 4 bytes
    // of text and 30 zero bytes.
    QByteArray bytes(2 * field.size(), 0);
    for (size_t i = 0; i < field.size() && field[i] != 0; ++i)
        qToLittleEndian(field[i], bytes.data() + 2 * i);
    out.WriteBytes(bytes);
}

// The units up to the first zero unit, at most field's size - 1; the rest of field cleared.
void ReadFixedText(QByteArrayView stored, std::span<char16_t> field)
{
    std::fill(field.begin(), field.end(), char16_t(0));
    // The first test keeps the last unit zero as the terminator. The second asks for both bytes of
    // a unit: with 5 stored bytes, units 0 and 1 are read, and unit 2 would need byte 5.
    for (size_t i = 0; i + 1 < field.size() && 2 * qsizetype(i) + 1 < stored.size(); ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(stored.data() + 2 * i);
        if (unit == 0)
            break;
        field[i] = unit;
    }
}

void SetFixedText(QStringView text, std::span<char16_t> field)
{
    std::fill(field.begin(), field.end(), char16_t(0));
    // Stops one unit short of the field, so a 33-unit field keeps at most 32 units and its closing
    // zero.
    for (qsizetype i = 0; i + 1 < qsizetype(field.size()) && i < text.size() && !text[i].isNull(); ++i)
        field[i] = text[i].unicode();
}

QString FixedText(std::span<const char16_t> field)
{
    // The fields are public and could be filled to the last unit; without a zero unit the search
    // ends at the field's end, and the whole field is the text.
    const auto end = std::find(field.begin(), field.end(), u'\0');
    return QString(reinterpret_cast<const QChar*>(field.data()), end - field.begin());
}

// The header's three counts, as stored: the find history's is 0 while ThrowFindStr is on.
std::array<qint32, kFindHistoryCount> StoredCounts(const FindHistories& histories)
{
    std::array<qint32, kFindHistoryCount> counts{};
    for (int h = 0; h < kFindHistoryCount; ++h)
        counts[h] = qint32(histories.entries[h].size());
    // Only the stored count becomes 0. The histories in memory keep their entries, so the find
    // history stays usable for the rest of the run.
    if (ThrowFindStr)
        counts[0] = 0;
    return counts;
}

// False when the print settings' owner did not write its 472 bytes.
bool WriteHeaderAndHistories(DataFileWriter& out, const CDataFileA& file)
{
    // One copy serves both the counts and the strings, so the two cannot disagree within a save.
    const FindHistories histories = Histories().Active().Histories();
    const std::array<qint32, kFindHistoryCount> counts = StoredCounts(histories);
    out.WriteInt32(0);  // the length, filled in at the end
    Foreign(SecondFileSection::PrintSettings).Write(out);
    // All later header fields sit at fixed offsets, so an owner that writes more or less than 472
    // bytes would shift them. The position must be 476 at this point; the caller gives up the save
    // otherwise.
    const bool printSettingsWhole = out.Size() == kPrintSettingsOffset + kPrintSettingsSize;
    for (qint32 count : counts)
        out.WriteInt32(count);
    // First and second option on with the third off gives 1; all three off gives 2.
    out.WriteInt32((histories.firstOption ? kFirstOptionBit : 0) | (histories.secondOption ? 0 : kSecondOptionOffBit)
                   | (histories.thirdOption ? kThirdOptionBit : 0));
    out.WriteInt32(histories.fourthOption);
    out.WriteInt32(histories.fifthOption);
    WriteFixedText(out, file.textA);
    WriteFixedText(out, file.textB);
    out.WriteInt32(file.loadCounter);
    for (int h = 0; h < kFindHistoryCount; ++h) {
        // Runs to the stored count, not to the list's size. With ThrowFindStr on, strings written
        // after a count of 0 would be read as those of the next history.
        for (qint32 i = 0; i < counts[h]; ++i)
            out.WriteString(histories.entries[h][i]);
    }
    return printSettingsWhole;
}

// Reads the header's values and the histories of a valid file; gives the offset of section 1.
qsizetype ReadHistories(QByteArrayView data, FindHistories& histories)
{
    const qint32 options = WordAt(data, kFindOptionsOffset);
    histories.firstOption = options & kFirstOptionBit;
    histories.secondOption = !(options & kSecondOptionOffBit);
    histories.thirdOption = options & kThirdOptionBit;
    histories.fourthOption = WordAt(data, kFindOptionsOffset + 4);
    histories.fifthOption = WordAt(data, kFindOptionsOffset + 8);
    DataFileReader in(data);
    // Moves the reader past the header, so that the first string is read from offset 604. No
    // length is tested in this function: ValidateDataFileA must have accepted the data.
    in.ReadBytes(kDataFileAHeaderSize);
    for (int h = 0; h < kFindHistoryCount; ++h) {
        const qint32 count = WordAt(data, kHistoryCountsOffset + 4 * h);
        histories.entries[h].clear();
        for (qint32 i = 0; i < count; ++i)
            histories.entries[h].append(in.ReadString());
    }
    return in.Position();
}

// The offset of section 1 when the histories keep their bounds, else 0.
qsizetype MeasureHistories(QByteArrayView data)
{
    DataFileReader in(data);
    in.ReadBytes(kDataFileAHeaderSize);
    for (int h = 0; h < kFindHistoryCount; ++h) {
        const qint32 count = WordAt(data, kHistoryCountsOffset + 4 * h);
        // A negative count passes and its loop runs no turn, which is how ReadHistories treats it
        // too. The result is never below 604 for valid data, which leaves 0 free to mean refusal.
        if (count > kFindHistoryCapacity)
            return 0;
        for (qint32 i = 0; i < count; ++i) {
            const qsizetype length = in.SkipString();
            if (length < 0 || length > kFindHistoryEntryLength[h])
                return 0;
        }
    }
    return in.Position();
}

}  // namespace

// ---- registries and switches

qsizetype MeasureIdentifierList(QByteArrayView data, qint32 maxCount)
{
    return MeasureCountedEntries(data, maxCount, false, [](DataFileReader& in) {
        in.ReadInt32();
        return in.Ok();
    });
}

qsizetype MeasureUserToolsSection(QByteArrayView data, quint32 maxTools, qint32 maxButtons)
{
    DataFileReader in(data);
    // Counts of records are unsigned in the file: a negative one is far above any room.
    const quint32 toolMenus = quint32(in.ReadInt32());
    // As an unsigned value, a stored -1 becomes 4294967295 and fails this test against 20.
    if (!in.Ok() || toolMenus > quint32(kMaxToolMenuRecords))
        return 0;
    for (quint32 i = 0; i < toolMenus && in.Ok(); ++i) {
        for (int s = 0; s < 3; ++s)
            in.SkipString();
        in.ReadBytes(12);
    }
    const quint32 tools = quint32(in.ReadInt32());
    if (!in.Ok() || tools > maxTools)
        return 0;
    for (quint32 i = 0; i < tools && in.Ok(); ++i) {
        in.ReadInt32();
        for (int s = 0; s < 4; ++s)
            in.SkipString();
        in.ReadBytes(16);
    }
    // The loop may have stopped on a failed read, so the state is tested again before the position
    // is used to cut the data.
    if (!in.Ok())
        return 0;
    const qsizetype rest = MeasureIdentifierList(data.sliced(in.Position()), maxButtons);
    // An identifier list takes at least its four-byte count, so a rest of 0 can only mean refusal.
    // With no records, tools or buttons the section is 4 + 4 + 4 = 12 bytes, as in the empty form.
    return rest > 0 ? in.Position() + rest : 0;
}

DataFileSection* InstallDataFileASection(SecondFileSection section, DataFileSection* owner)
{
    return OwnedParts().Install(section, owner);
}

QByteArray DefaultSectionBytes(SecondFileSection section)
{
    std::array<char, 1024> room;
    DataFileWriter out(room);
    WriteEmptyForm(section, out);
    // Copies the bytes out, because the buffer they were written to ends with this function.
    return out.Written().toByteArray();
}

FindHistoryOwner* InstallFindHistoryOwner(FindHistoryOwner* owner)
{
    HistoryRegistry& registry = Histories();
    if (!owner)
        registry.standIn = KeptHistories();
    return std::exchange(registry.owner, owner);
}

void SetNewTypePassForInvoke(bool on)
{
    newTypePassForInvoke = on;
}

bool IsNewTypePassForInvokeOn()
{
    return newTypePassForInvoke;
}

void ScrambleShortText(QString& text)
{
    if (IsNewTypePassForInvokeOn())
        ScrambleStoredPassword(text);
    else
        ScrambleCharacterForm(text);
}

// Has to run under the same switch value that was on when the text was scrambled, as the switch
// alone picks the routine. LoadFrameSettings sets the switch, so it belongs before the load of
// this data file.
void UnscrambleShortText(QString& stored)
{
    if (IsNewTypePassForInvokeOn())
        UnscrambleStoredPassword(stored);
    else
        UnscrambleCharacterForm(stored);
}

// ---- section 5

qsizetype MeasureTextsSection(QByteArrayView data)
{
    if (data.size() < 2)
        return 0;
    DataFileReader in(data);
    in.SkipString();
    in.SkipString();
    return in.Ok() ? in.Position() : 0;
}

qsizetype CDataFileA::WriteTextsSection(DataFileWriter& out) const
{
    const qsizetype before = out.Size();
    // The loop works on copies, so scrambling in place leaves the values in memory readable. The
    // order must be that of ReadTextsSection.
    for (QString text : {protectedText, StartupPassword}) {
        ScrambleShortText(text);
        out.WriteString(text);
    }
    return out.Size() - before;
}

qsizetype CDataFileA::ReadTextsSection(QByteArrayView data)
{
    // Measured before anything is assigned, so a broken section leaves both texts as they were.
    const qsizetype length = MeasureTextsSection(data);
    if (length == 0)
        return 0;
    DataFileReader in(data);
    protectedText = in.ReadString();
    StartupPassword = in.ReadString();
    UnscrambleShortText(protectedText);
    UnscrambleShortText(StartupPassword);
    return length;
}

// ---- CDataFileA

QString CDataFileA::TextA() const
{
    return FixedText(textA);
}

QString CDataFileA::TextB() const
{
    return FixedText(textB);
}

void CDataFileA::SetTextA(QStringView text)
{
    SetFixedText(text, textA);
}

void CDataFileA::SetTextB(QStringView text)
{
    SetFixedText(text, textB);
}

bool ValidateDataFileA(QByteArrayView data)
{
    const qsizetype n = data.size();
    // The size test comes first because WordAt reads four bytes unchecked.
    if (n < kDataFileAHeaderSize || n > kDataFileAMaxLength || WordAt(data, 0) != n)
        return false;
    qsizetype offset = MeasureHistories(data);
    if (offset == 0)
        return false;
    // Only gives TrailingSections an object to refer to; just Measure is called on the sections,
    // so the probe is not filled.
    CDataFileA probe;
    TrailingSections sequence(probe);
    for (const DataFileSection* section : sequence.Sections()) {
        // A file may end after any complete section, or right after the histories. The sections
        // missing from it count as valid.
        if (offset >= n)
            break;
        const qsizetype length = section->Measure(data.sliced(offset));
        if (length <= 0 || length > n - offset)
            return false;
        offset += length;
    }
    return true;
}

bool CDataFileA::TakeOverDataFileA(QByteArrayView data)
{
    if (!ValidateDataFileA(data)) {
        MessageBoxById(DataFileInvalidStringId, MB_OK);
        return false;
    }
    const qsizetype n = data.size();
    Foreign(SecondFileSection::PrintSettings).Read(data.sliced(kPrintSettingsOffset, kPrintSettingsSize));
    FindHistories histories;
    qsizetype offset = ReadHistories(data, histories);
    Histories().Active().TakeHistories(std::move(histories));
    ReadFixedText(data.sliced(kTextAOffset, 2 * textA.size()), textA);
    ReadFixedText(data.sliced(kTextBOffset, 2 * textB.size()), textB);
    // A stored 7 becomes 8 in memory, and the next save writes that 8. With no file the counter is
    // left alone.
    loadCounter = WordAt(data, kLoadCounterOffset) + 1;

    TrailingSections sequence(*this);
    for (DataFileSection* section : sequence.Sections()) {
        // Sections that the file does not reach keep the values they have.
        if (offset >= n)
            break;
        // Each reader sees its own section's bytes only.
        const QByteArrayView rest = data.sliced(offset);
        const qsizetype length = section->Measure(rest);
        section->Read(rest.first(length));
        // Advances by the measured length, not by what Read returns, so an owner that takes less
        // than its part does not shift the parts behind it.
        offset += length;
    }
    return true;
}

bool CDataFileA::LoadDataFileA(const QString& path)
{
    CWorkBuf work;
    char* buffer = work.Alloc(kDataFileABufferSize);
    if (!buffer)
        return false;
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) {
        // A first run has no file yet, so the present values stand and the load succeeds without a
        // message.
        if (file.error() == platform::FileError::NotFound || file.error() == platform::FileError::BadPath)
            return true;
        MessageBoxById(DataFileReadErrorStringId, MB_OK);
        return false;
    }
    // The buffer is two bytes larger than the longest accepted file. A longer file therefore fills
    // more than kDataFileAMaxLength bytes and is refused, instead of passing as a file cut short.
    // An empty file gives 0 and is refused as shorter than the header.
    const qint64 n = file.read(buffer, kDataFileABufferSize);
    file.close();
    if (n < 0) {
        MessageBoxById(DataFileReadErrorStringId, MB_OK);
        return false;
    }
    return TakeOverDataFileA(QByteArrayView(buffer, n));
}

bool CDataFileA::SaveDataFileA(const QString& path, bool makeBackup)
{
    CWorkBuf work;
    char* room = work.Alloc(kDataFileABufferSize);
    if (!room)
        return false;
    // The reader refuses anything longer than kDataFileAMaxLength, so nothing longer is written.
    DataFileWriter out(std::span<char>(room, kDataFileAMaxLength));
    const bool headerWhole = WriteHeaderAndHistories(out, *this);
    TrailingSections sequence(*this);
    // The lengths that Write returns are not used; lack of room is tested once, after the walk.
    for (DataFileSection* section : sequence.Sections())
        section->Write(out);
    // Fills in the length through the buffer under the writer. It must come before the validation
    // below, which compares this word with the size.
    if (!out.Overflowed())
        qToLittleEndian(qint32(out.Size()), room);
    // What the next start-up would refuse must not take the place of a file it can read.
    if (!headerWhole || out.Overflowed() || !ValidateDataFileA(out.Written())
        || !WriteBufferToFile(path, out.Written(), false)) {
        MessageBoxById(DataFileWriteErrorStringId, MB_OK);
        return false;
    }
    const QString backup = GetSecondDataFileBackupPath(path);
    // Reached only once the main file is written. The result of the backup is not looked at, so
    // the save still counts as done when the backup fails.
    if (makeBackup && !backup.isEmpty())
        WriteBufferToFile(backup, out.Written(), false);
    return true;
}

qsizetype MeasureConversionTable(QByteArrayView data)
{
    if (data.size() < 9)
        return 0;
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    in.ReadInt32();
    if (count > 10)
        return 0;
    // A count below 1 skips the loop and leaves the two leading words, 8 bytes. The reader is
    // tested on each turn, so a pair that runs past the data gives 0.
    for (qint32 i = 0; i < count && in.Ok(); ++i) {
        in.ReadInt32();
        in.SkipString();
        in.ReadInt32();
        in.SkipString();
    }
    return in.Ok() ? in.Position() : 0;
}
