// The workspace and its file (see tesmo_cabinet.h).

#include "app/tesmo_cabinet.h"

#include "foundation/frame_settings.h"
#include "foundation/message_box.h"
#include "foundation/program_data_file.h"
#include "foundation/system_helpers.h"
#include "resources/string_ids.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The place in the list is the header word number: words 13, 14 and 23 are the three marked
// backgrounds and 25 is layout option 1. The array ends just where the font record begins.
constexpr std::array<std::uint32_t, CabinetFontWord> kDefaultHeaderWords = {
    80,         4,          0,          0, 0,          1,          0,          0,          0,
    0,          0,          0,          0, 0x80CCCC99, 0x80FFFF00, 0x00FF0000, 0x000000FF, 0x00FF0000,
    0x00FF0000, 0x00C0C0C0, 0x00008000, 0, 0x00FFFFFF, 0x8000FF00, 0,          1,
};
// Bit 31 of a colour word is the editor's own flag, not part of the colour.
constexpr std::uint32_t kColourMask = 0x00FFFFFF;
// Each window record after its path: placement, active flag, packed modes, three position words.
constexpr qsizetype kRecordTailBytes = WindowPlacement::kLength + 4 + 4 + 12;
// The least header offset, 8, plus the 200 bytes the content check wants after it.
constexpr qsizetype kMinimumFileBytes = 208;
// The file's first word holds the format above these bits and the window record count in them:
// format 2 with 3 records would be 0x02000003.
constexpr int kRecordCountBits = 24;
// Format 0 kept its colours as palette numbers.
constexpr std::uint32_t kPaletteFlag = 0x8000;

// One text for each file type, as description and pattern pairs for FiltersOfText. Adjacent
// literals join, so a cut may fall inside a pair. The rows must stay in step with the English
// ones, as both tables are read with the same index.
constexpr const char16_t* kJapaneseFilters[CabinetFileTypes] = {
    u"テキスト(*.txt)|*.txt|HTML(*.html;*.htm)|*.html;*.htm|すべてのファイル(*.*)|*.*||",
    u"ｿｰｽ(*.c)|*.c|ﾍｯﾀﾞ(*.h)|*.h|ﾘｿｰｽ(*.rc)|*.rc|ｱｾﾝﾌﾞﾗ(*.asm;*.inc)|*.asm;*.inc|ｷｬﾋﾞﾈｯﾄ(*.cab)|*.cab|すべてのﾌｧｲﾙ(*.*)"
    u"|*.*||",
    u"ｿｰｽ(*.c;*.cpp)|*.c;*.cpp|ﾍｯﾀﾞ(*.h;*.hpp)|*.h;*.hpp|ﾘｿｰｽ(*.rc)|*.rc|ｱｾﾝﾌﾞﾗ(*.asm;*.inc)|*.asm;*.inc|ｷｬﾋﾞﾈｯﾄ(*.cab)"
    u"|*.cab|すべてのﾌｧｲﾙ(*.*)|*.*||",
};
constexpr const char16_t* kEnglishFilters[CabinetFileTypes] = {
    u"Text(*.txt)|*.txt|HTML(*.html;*.htm)|*.html;*.htm|All Files(*.*)|*.*||",
    u"Source(*.c)|*.c|Header(*.h)|*.h|Resource(*.rc)|*.rc|Assembler(*.asm;*.inc)|*.asm;*.inc|Cabinet(*.cab)|*.cab|All "
    u"Files(*.*)|*.*||",
    u"Source(*.c;*.cpp)|*.c;*.cpp|Header(*.h;*.hpp)|*.h;*.hpp|Resource(*.rc)|*.rc|Assembler(*.asm;*.inc)|*.asm;*.inc|"
    u"Cabinet(*.cab)|*.cab|All Files(*.*)|*.*||",
};

// Any value but 0 and 1, negative ones included, becomes 2, so the result can index the filter
// tables without a further check.
int FileTypeIndex(int fileType)
{
    return fileType == 0 || fileType == 1 ? fileType : 2;
}

// A list text cut into pairs from its start: to the end, the closing "||" or the tenth pair.
QList<CabinetFilter> FiltersOfText(QStringView text)
{
    QList<CabinetFilter> pairs;
    qsizetype position = 0;
    while (pairs.size() < CabinetMaxFilterPairs && position < text.size()) {
        const qsizetype bar = text.indexOf(u'|', position);
        // Without a further bar the length -1 takes the rest of the text.
        const QStringView description = text.mid(position, bar < 0 ? -1 : bar - position);
        if (description.isEmpty())
            break;
        // Traced on "A|*.a||": the description ends at bar 1, the pattern at bar 5, and the next
        // round starts on bar 6, finds an empty description and stops. An empty pattern does not
        // stop the loop.
        position = bar < 0 ? text.size() : bar + 1;
        const qsizetype next = text.indexOf(u'|', position);
        const QStringView pattern = text.mid(position, next < 0 ? -1 : next - position);
        position = next < 0 ? text.size() : next + 1;
        pairs.append({description.toString(), pattern.toString()});
    }
    return pairs;
}

// The language is looked up on each call, so lists built earlier keep the language they were built
// in.
QList<CabinetFilter> BuiltInFilters(int fileType)
{
    const int index = FileTypeIndex(fileType);
    return FiltersOfText(EnglishInterface != 0 ? kEnglishFilters[index] : kJapaneseFilters[index]);
}

// Face, height, character set and pitch follow the interface language; weight, precision and
// quality are common to both.
LogFontRecord DefaultFont()
{
    LogFontRecord font;
    font.weight = 400;
    font.outPrecision = 3;
    font.clipPrecision = 2;
    font.quality = 1;
    if (EnglishInterface != 0) {
        font.height = 10;
        font.charSet = 0;
        font.pitchAndFamily = 49;
        font.SetFaceName(u"Courier New");
    } else {
        font.height = 13;
        font.charSet = 128;
        font.pitchAndFamily = 50;
        font.SetFaceName(u"MS UI Gothic");
    }
    return font;
}

// Both ends belong to the range.
bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return value >= low && value <= high;
}

// Only the low 16 bits count: 0x8001 to 0x8010 pass, 0x8011 fails because its number is 17, and
// 0x0005 fails because the flag is absent.
bool IsPaletteWord(std::uint32_t value)
{
    return (value & kPaletteFlag) != 0 && InRange(value & 0x7FFF, 1, 16);
}

// There is no bounds check here: the caller must know that four bytes lie at the offset.
std::uint32_t WordAt(QByteArrayView data, qsizetype offset)
{
    return qFromLittleEndian<std::uint32_t>(data.data() + offset);
}

// The header must span every word tested here. Wrap column, editor switch and file type are
// bounded in each format, the colours only in the palette format.
bool HeaderWordsValid(QByteArrayView header, bool paletteFormat)
{
    auto word = [&](int i) { return WordAt(header, qsizetype(i) * 4); };
    if (!InRange(word(CabinetWrapWord), 10, 250) || word(CabinetEditorSwitchWord) > 1
        || word(CabinetFileTypeWord) >= CabinetFileTypes)
        return false;
    if (!paletteFormat)
        return true;
    // The marked backgrounds carry the palette flag beside their number; the colours in words 15
    // to 22 must be the bare number, 1 to 16.
    for (int i : {13, 14, 23})
        if (!IsPaletteWord(word(i)))
            return false;
    for (int i = 15; i <= 22; ++i)
        if (!InRange(word(i), 1, 16))
            return false;
    return true;
}

// The three stored filter lists; nothing when one breaks its bounds.
std::optional<std::array<QList<CabinetFilter>, CabinetFileTypes>> ReadFilterLists(DataFileReader& in)
{
    std::array<QList<CabinetFilter>, CabinetFileTypes> lists;
    for (QList<CabinetFilter>& list : lists) {
        const qint32 count = in.ReadInt32();
        // The count is bounded before the loop, so a damaged one cannot drive it. Zero is accepted
        // and gives an empty list.
        if (!in.Ok() || count < 0 || count > CabinetMaxFilterPairs)
            return std::nullopt;
        for (qint32 i = 0; i < count; ++i) {
            QString description = in.ReadString();
            QString pattern = in.ReadString();
            if (!in.Ok())
                return std::nullopt;
            list.append({std::move(description), std::move(pattern)});
        }
    }
    return lists;
}

// A 32-bit value when four bytes remain, else the default.
std::uint32_t OptionalWord(DataFileReader& in, std::uint32_t fallback)
{
    // With one to three bytes left nothing is consumed, so the optional values after this one fall
    // back to their defaults too.
    return in.Remaining() >= 4 ? std::uint32_t(in.ReadInt32()) : fallback;
}

// The list is all or nothing: a bad count, a failed read or one path that is too long leaves it
// empty.
void ReadFileList(DataFileReader& in, QStringList& files)
{
    files.clear();
    if (in.Remaining() < 4)
        return;
    const qint32 count = in.ReadInt32();
    if (count < 0 || count > CabinetMaxFiles)
        return;
    // Paths gather in a local list, so that an early return cannot leave half of them in the
    // workspace.
    QStringList read;
    for (qint32 i = 0; i < count; ++i) {
        QString path = in.ReadString();
        if (!in.Ok() || path.size() > CabinetPathUnits)
            return;
        read.append(std::move(path));
    }
    files = std::move(read);
}

}  // namespace

// The copied words and the font fill separate parts of the header. Font and filters depend on the
// interface language at this moment.
CTesmoCabinet::CTesmoCabinet()
{
    std::copy(kDefaultHeaderWords.begin(), kDefaultHeaderWords.end(), header.begin());
    SetDisplaySettingsBlock(DefaultFont());
    for (int type = 0; type < CabinetFileTypes; ++type)
        filters[size_t(type)] = BuiltInFilters(type);
}

// The font lives inside the header as raw words. They are laid out as little-endian bytes again,
// so that the record's own reader can decode them on any host.
LogFontRecord CTesmoCabinet::DisplaySettingsBlock() const
{
    char bytes[LogFontRecord::kSize];
    for (qsizetype i = 0; i < LogFontRecord::kSize / 4; ++i)
        qToLittleEndian(header[size_t(CabinetFontWord + i)], bytes + 4 * i);
    DataFileReader in(QByteArrayView(bytes, LogFontRecord::kSize));
    return LogFontRecord::Read(in);
}

// The reverse of DisplaySettingsBlock. The record must write all its kSize bytes, because the
// buffer is not cleared first.
void CTesmoCabinet::SetDisplaySettingsBlock(const LogFontRecord& font)
{
    char bytes[LogFontRecord::kSize];
    DataFileWriter out(bytes);
    font.Write(out);
    for (qsizetype i = 0; i < LogFontRecord::kSize / 4; ++i)
        header[size_t(CabinetFontWord + i)] = qFromLittleEndian<std::uint32_t>(bytes + 4 * i);
}

// Each pair ends in one bar and no closing second bar is added: one pair gives
// "Text(*.txt)|*.txt|". An empty list gives an empty text.
QString CTesmoCabinet::BuildFilterString(int fileType) const
{
    QString text;
    for (const CabinetFilter& pair : filters[size_t(FileTypeIndex(fileType))])
        text += pair.description + u'|' + pair.pattern + u'|';
    return text;
}

// Gives the built-in pairs, not those loaded into the workspace, and returns their number. Entries
// of out past that number stay as they were. FiltersOfText stops at the array's size, so the index
// stays inside.
int CTesmoCabinet::GetDefaultFilters(int fileType, std::array<CabinetFilter, CabinetMaxFilterPairs>& out)
{
    const QList<CabinetFilter> pairs = BuiltInFilters(fileType);
    for (qsizetype i = 0; i < pairs.size(); ++i)
        out[size_t(i)] = pairs[i];
    return int(pairs.size());
}

EditorLayoutSettings CTesmoCabinet::LayoutSettings() const
{
    // The header's editor words in the order of the document's option block; the last option
    // (marked-string changes modify) has no word and keeps the document's default.
    EditorLayoutSettings layout;
    layout.wrapColumn = header[CabinetWrapWord];
    layout.tabWidth = header[CabinetTabWord];
    layout.lineSpacing = header[3];
    layout.characterSpacing = header[4];
    layout.font = DisplaySettingsBlock();
    // Word wrap is a member of its own, since the file keeps it after the highlight words and not
    // in the header.
    layout.options[0] = wordWrap;
    layout.options[1] = header[25];
    layout.options[2] = header[CabinetEditorSwitchWord];
    // The order crosses here and again below: words 6 and 5 feed options 3 and 4, words 10 and 9
    // feed options 7 and 8. Putting the indices in rising order would exchange those switches.
    layout.options[3] = header[6];
    layout.options[4] = header[5];
    layout.options[5] = header[7];
    layout.options[6] = header[8];
    layout.options[7] = header[10];
    layout.options[8] = header[9];
    layout.options[9] = header[11];
    return layout;
}

// The mask clears the whole top byte, so the default 0x80CCCC99 of word 13 is handed out as
// 0x00CCCC99. Of the two underline colours only the first is used here; the second is just carried
// through the file.
EditorDisplaySettings CTesmoCabinet::DisplaySettings() const
{
    EditorDisplaySettings display;
    display.markedLineBackground = header[13] & kColourMask;
    display.markedStringBackground = header[14] & kColourMask;
    display.keyword = header[CabinetHighlightColourWord] & kColourMask;
    display.lineEndMark = header[18] & kColourMask;
    display.blankMark = header[19] & kColourMask;
    display.text = header[21] & kColourMask;
    display.background = header[CabinetClientBackgroundWord] & kColourMask;
    display.tagJumpBackground = header[23] & kColourMask;
    display.underline = underlineColours[0] & kColourMask;
    display.link = urlColour & kColourMask;
    display.keywords.assign(words.begin(), words.end());
    display.keywordCase = matchCase != 0;
    display.keywordWholeWord = wholeWords != 0;
    return display;
}

// Built on the first call, so the interface language must be set before then for the default font
// and filters to follow it.
CTesmoCabinet& TheCabinet()
{
    static CTesmoCabinet cabinet;
    return cabinet;
}

// Checks the two leading words, the header, the highlight words and the window records before
// anything is taken over. What follows the highlight words is not checked here, as
// ReadCabinetContent has a default for each value there.
bool IsValidCabinetContent(QByteArrayView data)
{
    const qsizetype size = data.size();
    if (size < kMinimumFileBytes || size >= CabinetBufferBytes)
        return false;
    const std::uint32_t head = WordAt(data, 0);
    const std::uint32_t format = head >> kRecordCountBits;
    const std::uint32_t records = head & ((1u << kRecordCountBits) - 1);
    const std::uint32_t headerOffset = WordAt(data, 4);
    // The records lie between byte 8 and the header, so a smaller offset would break the slice
    // that walks them below.
    if (format > CabinetFormat || headerOffset < 8 || qsizetype(headerOffset) + 200 > size)
        return false;
    if (!HeaderWordsValid(data.sliced(headerOffset, CabinetHeaderBytes), format == 0))
        return false;
    DataFileReader words(data.sliced(headerOffset + CabinetHeaderBytes));
    // The number of words is stored twice, in the header and before the list, and both must agree.
    const qint32 count = words.ReadInt32();
    if (count < 0 || count > CabinetMaxWords
        || std::uint32_t(count) != WordAt(data, headerOffset + CabinetWordCountWord * 4))
        return false;
    for (qint32 i = 0; i < count; ++i)
        if (words.SkipString() < 0)
            return false;
    if (records > CabinetMaxWindowRecords)
        return false;
    // The records must fill the space up to the header exactly: with no records the header offset
    // has to be 8.
    DataFileReader walk(data.first(headerOffset).sliced(8));
    for (std::uint32_t i = 0; i < records; ++i) {
        walk.SkipString();
        walk.ReadBytes(kRecordTailBytes);
        if (!walk.Ok())
            return false;
    }
    return walk.Ok() && walk.Remaining() == 0;
}

// The check comes before the first assignment, so refused content leaves the workspace as it was.
// Window records are checked but not handed out here.
bool ReadCabinetContent(CTesmoCabinet& cabinet, QByteArrayView data)
{
    if (!IsValidCabinetContent(data))
        return false;
    const qsizetype headerOffset = WordAt(data, 4);
    for (int i = 0; i < CabinetHeaderWords; ++i)
        cabinet.header[size_t(i)] = WordAt(data, headerOffset + qsizetype(i) * 4);

    DataFileReader in(data.sliced(headerOffset + CabinetHeaderBytes));
    const qint32 stored = in.ReadInt32();
    cabinet.words.clear();
    for (qint32 i = 0; i < stored; ++i) {
        QString word = in.ReadString();
        // A word that is too long is dropped without failing the load; the header's count is then
        // set again, so 5 stored words with one dropped give 4.
        if (word.size() <= CabinetWordUnits)
            cabinet.words.append(std::move(word));
    }
    cabinet.header[CabinetWordCountWord] = std::uint32_t(cabinet.words.size());
    cabinet.wordWrap = OptionalWord(in, 1);

    // The built-in lists go in first and stay when the content ends here or its own lists are
    // refused.
    for (int type = 0; type < CabinetFileTypes; ++type)
        cabinet.filters[size_t(type)] = BuiltInFilters(type);
    // WriteCabinetContent stores no filter index, so each successful load starts again from 0.
    cabinet.filterIndex = 0;
    if (in.Remaining() > 0) {
        // A list that breaks its bounds leaves the built-in lists and ends the reading there.
        const auto lists = ReadFilterLists(in);
        // The place where the next value begins is unknown after a broken list. An empty reader
        // makes everything after it take its default.
        if (!lists) {
            in = DataFileReader({});
        } else {
            cabinet.filters = *lists;
        }
    }
    // From here on the order must match that of WriteCabinetContent, since the values carry no
    // tags.
    cabinet.wholeWords = OptionalWord(in, 1);
    cabinet.matchCase = OptionalWord(in, 1);
    cabinet.underlineColours[0] = OptionalWord(in, 0x00400080);
    cabinet.underlineColours[1] = OptionalWord(in, 0x00400080);
    ReadFileList(in, cabinet.files);
    cabinet.urlColour = in.Ok() ? OptionalWord(in, 0x00FF0000) : 0x00FF0000;
    return true;
}

// Lays out two leading words, the window records, the header and then the lists and single values.
// The result is empty when it does not fit.
QByteArray WriteCabinetContent(const CTesmoCabinet& cabinet, std::span<const CabinetWindowRecord> records)
{
    // One byte less than the reader's buffer, because the check refuses content of
    // CabinetBufferBytes or more.
    std::vector<char> room(size_t(CabinetBufferBytes - 1));
    DataFileWriter out(room);
    // Room for the count and the header offset, which are known only after the records are written
    // and are filled in at the end.
    out.WriteInt32(0);
    out.WriteInt32(0);
    std::uint32_t written = 0;
    for (const CabinetWindowRecord& record : records) {
        // Further records are left out, as a file with more would be refused on reading.
        if (written == CabinetMaxWindowRecords)
            break;
        out.WriteString(record.path);
        const WindowPlacement& p = record.placement;
        // Eleven 32-bit values, 44 bytes. They must add up to the kLength that kRecordTailBytes
        // counts, or the walk over the records loses its place.
        for (qint32 value : {qint32(WindowPlacement::kLength), qint32(p.flags), qint32(p.showCommand), p.minX, p.minY,
                             p.maxX, p.maxY, p.left, p.top, p.right, p.bottom})
            out.WriteInt32(value);
        out.WriteInt32(record.active ? 1 : 0);
        // One byte for each mode, the first lowest: 2, 1 and 3 give 0x00030102. A mode above 255
        // would run into its neighbour.
        out.WriteInt32(qint32(record.modes[0] | (record.modes[1] << 8) | (record.modes[2] << 16)));
        for (std::int32_t value : record.position)
            out.WriteInt32(value);
        ++written;
    }
    const qsizetype headerOffset = out.Size();

    // A copy, so that the count can be matched to the present word list while the workspace stays
    // constant.
    std::array<std::uint32_t, CabinetHeaderWords> header = cabinet.header;
    header[CabinetWordCountWord] = std::uint32_t(cabinet.words.size());
    for (std::uint32_t word : header)
        out.WriteInt32(qint32(word));
    out.WriteInt32(qint32(cabinet.words.size()));
    for (const QString& word : cabinet.words)
        out.WriteString(word);
    out.WriteInt32(qint32(cabinet.wordWrap));
    for (const QList<CabinetFilter>& list : cabinet.filters) {
        out.WriteInt32(qint32(list.size()));
        for (const CabinetFilter& pair : list) {
            out.WriteString(pair.description);
            out.WriteString(pair.pattern);
        }
    }
    for (std::uint32_t word :
         {cabinet.wholeWords, cabinet.matchCase, cabinet.underlineColours[0], cabinet.underlineColours[1]})
        out.WriteInt32(qint32(word));
    out.WriteInt32(qint32(cabinet.files.size()));
    for (const QString& path : cabinet.files)
        out.WriteString(path);
    out.WriteInt32(qint32(cabinet.urlColour));
    if (out.Overflowed())
        return {};

    QByteArray bytes(out.Written().data(), out.Size());
    // The count is of the records really written, not of those passed in.
    qToLittleEndian((CabinetFormat << kRecordCountBits) | written, bytes.data());
    qToLittleEndian(std::uint32_t(headerOffset), bytes.data() + 4);
    return bytes;
}

// A missing file returns false without a message and leaves the workspace as it is; a file that
// cannot be opened or is refused shows a warning.
bool LoadCabinet()
{
    QFile file(CabinetPath);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBoxText(u"Failed to read from Cabinet"_s, MB_OK | MB_ICONWARNING);
        return false;
    }
    // A longer file fills this limit exactly, and the size check then refuses it, so a cut file is
    // never taken for a whole one.
    const QByteArray data = file.read(CabinetBufferBytes);
    if (!ReadCabinetContent(TheCabinet(), data)) {
        MessageBoxById(CabinetInvalidStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Without a path it returns false silently; other failures show a warning.
bool SaveCabinet(std::span<const CabinetWindowRecord> records)
{
    if (CabinetPath.isEmpty())
        return false;
    const QByteArray bytes = WriteCabinetContent(TheCabinet(), records);
    // QSaveFile writes beside the target and replaces it only in commit, so a short write leaves
    // the old file in place.
    QSaveFile file(CabinetPath);
    // A workspace too large for the reader is not written: the previous file stays.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        MessageBoxText(u"Failed to write to Cabinet"_s, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
