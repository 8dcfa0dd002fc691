#pragma once
// The program data file: the settings that do not fit the ini profile, kept in a binary file
// beside the data (its path is DataFolders.dataFile). The file is 26 sections back to back with
// no header; integers are 32-bit little-endian, strings UTF-16LE units ended by one zero unit.
// Some sections belong to CDataFile, the others to their owners in higher subsystems (the
// account table, the marks, the sounds, ...), which reach the file through DataFileSection.
//
// Reading validates the whole file before one value is taken over; every section's measure
// refuses a section that does not lie whole within the data, so no reader runs past the end. A
// valid file that ends early loads the sections it has; the later ones keep their values.
// Writing builds the whole file in memory within the size the reader accepts and puts it on the
// disk in one step beside the old file, so an interrupted save leaves the old file intact.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <utility>

// The working buffer of the file, and the longest file the reader accepts: it keeps two bytes
// after the data for string terminators.
constexpr qsizetype kDataFileBufferSize = 0x3C000;
constexpr qsizetype kDataFileMaxLength = kDataFileBufferSize - 2;

// Appends the file's fields into a fixed room. A field that does not fit is not written and the
// writer remembers the overflow; nothing after it is written either.
class DataFileWriter {
public:
    explicit DataFileWriter(std::span<char> room) : room_(room) {}

    void WriteInt32(qint32 value);
    // The text's units up to its first zero unit, then one zero unit.
    void WriteString(QStringView text);
    void WriteBytes(QByteArrayView bytes);

    qsizetype Size() const { return size_; }
    bool Overflowed() const { return overflowed_; }
    QByteArrayView Written() const { return QByteArrayView(room_.data(), size_); }

private:
    bool Reserve(qsizetype bytes);

    std::span<char> room_;
    qsizetype size_ = 0;
    bool overflowed_ = false;
};

// Walks the fields of a section within its data. A field that does not lie whole within the
// data makes the reader fail: it then gives zeros and empty strings and stays failed.
class DataFileReader {
public:
    explicit DataFileReader(QByteArrayView data) : data_(data) {}

    qint32 ReadInt32();
    QString ReadString();
    // Steps over a string; returns its length in characters (-1 when it does not end in the data).
    qsizetype SkipString();
    QByteArrayView ReadBytes(qsizetype count);

    bool Ok() const { return ok_; }
    qsizetype Position() const { return position_; }
    qsizetype Remaining() const { return data_.size() - position_; }

private:
    QByteArrayView data_;
    qsizetype position_ = 0;
    bool ok_ = true;
};

// One section of the file. The three operations share one contract: Measure gives the length
// of the section at the start of data (data's size is the bytes left), or 0 when the section
// breaks its bounds or does not lie whole within data; Read takes the values over from a
// section that Measure accepted and gives the bytes consumed; Write appends the section and
// gives the bytes written.
class DataFileSection {
public:
    virtual ~DataFileSection() = default;
    virtual qsizetype Write(DataFileWriter& out) = 0;
    virtual qsizetype Read(QByteArrayView data) = 0;
    virtual qsizetype Measure(QByteArrayView data) const = 0;
};

// A count (at most maxCount; a count below 1 is an empty section of 4 bytes, or invalid with
// negativeIsInvalid), then count entries that entry() walks. The section's length, or 0.
template <typename Entry>
qsizetype MeasureCountedEntries(QByteArrayView data, qint32 maxCount, bool negativeIsInvalid, Entry entry)
{
    DataFileReader in(data);
    const qint32 count = in.ReadInt32();
    if (!in.Ok() || count > maxCount || (negativeIsInvalid && count < 0))
        return 0;
    for (qint32 i = 0; i < count && in.Ok(); ++i) {
        if (!entry(in))
            return 0;
    }
    return in.Ok() ? in.Position() : 0;
}

// A list section: int32 count (at most maxCount), then that many strings.
qsizetype MeasureStringList(QByteArrayView data, qint32 maxCount, bool negativeIsInvalid);

// Serves for a section whose owner does not exist yet: keeps the bytes that the last load found
// for it and writes them back unchanged (defaultBytes until then), measured by the owner's layout.
class KeptSection : public DataFileSection {
public:
    using Measurer = std::function<qsizetype(QByteArrayView)>;
    KeptSection(Measurer measure, QByteArray defaultBytes)
        : measure_(std::move(measure)), bytes_(std::move(defaultBytes))
    {}

    qsizetype Write(DataFileWriter& out) override;
    qsizetype Read(QByteArrayView data) override;
    qsizetype Measure(QByteArrayView data) const override { return measure_(data); }

private:
    Measurer measure_;
    QByteArray bytes_;
};

// The owners installed for a file's foreign sections, and the stand-ins that serve until then.
template <typename Section, int Count>
class SectionOwners {
public:
    using StandInMaker = std::unique_ptr<KeptSection> (*)(Section);
    explicit SectionOwners(StandInMaker make) : make_(make) {}

    DataFileSection& Active(Section section)
    {
        const auto i = static_cast<size_t>(section);
        if (owners_[i])
            return *owners_[i];
        if (!standIns_[i])
            standIns_[i] = make_(section);
        return *standIns_[i];
    }

    // Returns the previous owner; null puts a fresh stand-in in place.
    DataFileSection* Install(Section section, DataFileSection* owner)
    {
        const auto i = static_cast<size_t>(section);
        if (!owner)
            standIns_[i] = make_(section);
        return std::exchange(owners_[i], owner);
    }

private:
    StandInMaker make_;
    std::array<DataFileSection*, Count> owners_{};
    std::array<std::unique_ptr<KeptSection>, Count> standIns_;
};

// The sections that higher subsystems own, by owner.
enum class ForeignSection {
    AccountSlotsFirst,    // account table: slots 1-20 (count 1 to 20, or 50)
    AccountFlagsFirst,    // account table: flag words, first part
    MessageMarks,         // marks: count at most 8
    SoundsFirst,          // sounds: first table, count at most 24
    KeywordSets,          // extended keyword sets: at most 5 sets of at most 200 words of at most 30 characters
    MoveMenu,             // move menu: 1 to 20 groups of at most 20 entries
    AccountRecordsFirst,  // account table: news records, first part (in-use word, then a used account's record)
    AccountSlotsSecond,   // account table: slots 21-50 (count 1 to 30, or 50)
    AccountFlagsSecond,
    AccountRecordsSecond,
    AccountHistory,   // account history: count not negative
    TabBar,           // tab bar: count at most 20
    AutoForward,      // auto-forward list: count at most 50
    MessageDivision,  // message division table: count at most 5
    SoundsSecond,     // sounds: second table, count at most 96
    ReservedSending,  // reserved-sending table: count 0 to 50
};
constexpr int kForeignSectionCount = 16;

// The longest word of an extended keyword set that the file holds: the keyword dialog accepts
// words of up to 30 characters, and a file that was saved must load again.
constexpr qsizetype kMaxKeywordSetWordLength = 30;

// Installs the owner of a section and returns the previous one (null while the stand-in serves).
// Null puts a fresh stand-in in place: until its owner exists, a section keeps the bytes that the
// last load found for it and writes them back unchanged (its empty or default form when
// nothing was loaded), and it measures them by the owner's layout, so the file stays whole.
DataFileSection* InstallDataFileSection(ForeignSection section, DataFileSection* owner);

// The bytes of a section's empty or default form, as its stand-in writes it.
QByteArray DefaultSectionBytes(ForeignSection section);
// The length of a foreign section at the start of data by its owner's layout, or 0 when it is
// invalid; the owners measure with it, so the stand-in and the owner never disagree.
qsizetype MeasureForeignSection(ForeignSection section, QByteArrayView data);

// What the data file needs of the shell and the administration profile; both install it later.
class DataFileServices {
public:
    virtual ~DataFileServices() = default;
    // Applies the administrator's fixed account values after a load.
    virtual void ApplyAdminSlotTemplates() {}
    // True when the program itself made the current dial-up connection and it is still active.
    virtual bool IsOwnDialupConnectionUp() { return false; }
};
// Null restores the services that do nothing. Returns the previous one.
DataFileServices* SetDataFileServices(DataFileServices* services);

// The platform's font record: 92 bytes in the file.
struct LogFontRecord {
    qint32 height = 0;
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 400;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 128;
    quint8 outPrecision = 3;
    quint8 clipPrecision = 2;
    quint8 quality = 1;
    quint8 pitchAndFamily = 0;
    std::array<char16_t, 32> faceName{};

    static constexpr qsizetype kSize = 92;
    void Write(DataFileWriter& out) const;
    static LogFontRecord Read(DataFileReader& in);
    QString FaceName() const;
    void SetFaceName(QStringView name);
    bool operator==(const LogFontRecord&) const = default;
};

// The index into the fixed face table of the face that every default font slot copies.
constexpr int kDefaultFontFaceIndex = 5;
constexpr int kFontSlotCount = 8;
// The fixed table of eight face records; all default slots copy entry kDefaultFontFaceIndex
// with height 9.
LogFontRecord FixedFontFace(int index);

// The dial-up settings: the first fields of every CDataFile, stored by the account settings file.
struct DialupBlock {
    qint32 useDialup = 0;
    QString entryName;
    qint32 redialCount = 5;
    qint32 redialIntervalSeconds = 5;
    qint32 specifyCredentials = 0;
    QString userName;
    QString password;  // plain in memory; in the file scrambled, or the keyring's marker
    qint32 autoDisconnect = 0;

    bool operator==(const DialupBlock&) const = default;
};

// The length of a dial-up block record at the start of data, or 0 when it does not lie whole
// within data.
qsizetype MeasureDialupBlock(QByteArrayView data);

class CDataFile {
public:
    static constexpr qsizetype kOpenWithCapacity = 20;
    static constexpr qsizetype kNumberingPatternCapacity = 20;
    static constexpr qsizetype kHeaderFieldCapacity = 50;
    static constexpr qsizetype kSendConfirmationCapacity = 30;

    CDataFile();
    virtual ~CDataFile() = default;
    CDataFile(const CDataFile&) = default;
    CDataFile& operator=(const CDataFile&) = default;

    void SetDialupDefaults();
    // The dial-up block record; the password goes to the keyring under secretKey when it takes
    // it, else to the file scrambled (foundation/password_store.h; an empty key: the file).
    qsizetype WriteDialupBlock(DataFileWriter& out, const QString& secretKey = {}) const;
    // Reads a record that MeasureDialupBlock accepted; the password comes back plain.
    qsizetype ReadDialupBlock(QByteArrayView data, const QString& secretKey = {});
    void CopyDialupBlock(DialupBlock& target) const;
    // Before and after every job: EnableAutoDisconnectSwitch and this block's auto-disconnect are
    // on, and DiscOnlyByMe is off or the connection is the program's own.
    bool ShouldAutoDisconnect() const;

    // Writes every section; on failure shows 59420 and leaves the file as it was. With
    // makeBackup the same bytes also go to GetDataFileBackupPath(), whatever that gives. Bytes
    // that ValidateDataFile would refuse are written nowhere (a failure), and neither is a file
    // given to KeepDataFileUnwritten.
    bool SaveDataFile(const QString& path, bool makeBackup);

    // The web manager's text of this object: always empty.
    QString WebManagerText() const { return {}; }

    DialupBlock dialup;
    QStringList openWithPrograms;   // programs offered by "アプリケーションで開く"
    QStringList numberingPatterns;  // line-start patterns of automatic wrapping
    QStringList headerFields;       // display-field list of the reading view ("Subject:", "!...")
    QStringList sendConfirmations;  // flag character + address pattern
    std::array<QString, 3> treePositions;
    std::array<LogFontRecord, kFontSlotCount> fonts;
};

// The program data file's own values.
extern CDataFile DataFile;

// TRUE when data form a valid file: 4 <= size < kDataFileBufferSize and every section present
// lies whole within the data and keeps its bounds.
bool ValidateDataFile(QByteArrayView data);

// A data file that the start-up could not read and could not move aside: no save writes over it
// for the rest of the run, so what it still holds can be recovered.
void KeepDataFileUnwritten(const QString& path);

// Reads, validates and parses the file into DataFile and the section owners, then applies the
// administrator's fixed account values. A missing file counts as success with nothing read.
// Shows 59419 when the file cannot be opened or read and 59421 when it is invalid; then returns
// false and changes nothing.
bool LoadDataFile(const QString& path);
