#pragma once
// The second data file: the print settings, the find histories, the custom colours, the menus,
// the user tools and tool-bar buttons, and two short protected texts, kept in a binary file beside
// the program data file (named after the program with the extension "daa"). It opens with a
// 604-byte header whose first word is the file's own length; the three histories' strings follow
// from offset 604, then twelve sections. Integers, strings and sections are those of the program
// data file (program_data_file.h).
//
// Reading validates the whole file before one value is taken over, and no reader runs past the
// data. Writing builds the file in memory within the size the reader accepts and puts it on the
// disk in one step beside the old file, so an interrupted save leaves the old file intact.

#include "foundation/program_data_file.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <array>

// The working buffer of the file, and the longest file the reader accepts.
constexpr qsizetype kDataFileABufferSize = 204800;
constexpr qsizetype kDataFileAMaxLength = kDataFileABufferSize - 2;
constexpr qsizetype kDataFileAHeaderSize = 604;
// Words 1 to 118 of the header.
constexpr qsizetype kPrintSettingsSize = 472;

// The three histories of the find and search manager: the find history, the editor's find and
// replace history and the query history, each of at most 20 entries of at most 80, 80 and 260
// characters.
constexpr int kFindHistoryCount = 3;
constexpr qsizetype kFindHistoryCapacity = 20;
constexpr std::array<qsizetype, kFindHistoryCount> kFindHistoryEntryLength = {80, 80, 260};

struct FindHistories {
    std::array<QStringList, kFindHistoryCount> entries;
    // Header word 122: bit 0 the first option, bit 1 set when the second option is off, bit 2
    // the third; words 123 and 124 two further option values.
    bool firstOption = false;
    bool secondOption = true;
    bool thirdOption = false;
    qint32 fourthOption = 0;
    qint32 fifthOption = 0;

    bool operator==(const FindHistories&) const = default;
};

// The find and search manager installs itself as the owner of the histories; until then a
// stand-in keeps what the last load found and gives it back to the save.
class FindHistoryOwner {
public:
    virtual ~FindHistoryOwner() = default;
    virtual FindHistories Histories() const = 0;
    virtual void TakeHistories(FindHistories histories) = 0;
};
// Null puts a fresh stand-in in place. Returns the previous owner (null while the stand-in serves).
FindHistoryOwner* InstallFindHistoryOwner(FindHistoryOwner* owner);

// The parts of the file that higher subsystems own.
enum class SecondFileSection {
    PrintSettings,        // header words 1-118: 472 bytes
    UserTools,            // section 1: at most 20 tool-menu records, the tool records, the editor buttons
    ConversionTable,      // section 3: the editor's free-conversion table, at most 10 pairs
    ContextMenusFirst,    // section 4: at most 30 command identifiers
    ExtendedMenusFirst,   // section 6: 1 to 20 menus of titles and 5-byte items
    ExtendedMenusSecond,  // section 9: 1 to 20 menus of strings
    MailerButtons,        // section 10: the mail window's tool-bar buttons
    ContextMenusSecond,   // section 11: as section 4
    ContextMenusThird,    // section 12: two lists of at most 30 bytes
};
constexpr int kSecondFileSectionCount = 9;

// An int32 count below 1 (4 bytes), or at most maxCount int32 identifiers: the list's length, or 0.
qsizetype MeasureIdentifierList(QByteArrayView data, qint32 maxCount);
// The free-conversion table: a count of at most 10 pairs and the new-document flag, then each
// pair's two code types and texts, whole within the data; its length up to the last pair (8 for
// no pair), or 0. The escape-sequence word that may follow is no part of it.
qsizetype MeasureConversionTable(QByteArrayView data);

// Section 1: at most kMaxToolMenuRecords tool-menu records (three strings, three int32), at most
// maxTools tool records (int32, four strings, four int32), then an identifier list of at most
// maxButtons. The section's length, or 0.
constexpr int kMaxToolMenuRecords = 20;
qsizetype MeasureUserToolsSection(QByteArrayView data, quint32 maxTools, qint32 maxButtons);

// Installs the owner of a part and returns the previous one (null while the stand-in serves).
// Null puts a fresh stand-in in place: it keeps the bytes that the last load found and writes
// them back unchanged (the part's empty form when nothing was loaded), measured by the owner's
// layout.
DataFileSection* InstallDataFileASection(SecondFileSection section, DataFileSection* owner);

// The bytes of a part's empty form, as its stand-in writes it.
QByteArray DefaultSectionBytes(SecondFileSection section);

// The [Settings] switch NewTypePassForInvoke: the two protected texts go through the full
// password scrambler instead of its character layer alone. The shell sets it when it reads
// [Settings]; off until then.
void SetNewTypePassForInvoke(bool on);
bool IsNewTypePassForInvokeOn();

// The stored forms of the two protected texts, in place. With NewTypePassForInvoke on, those of
// ScrambleStoredPassword; otherwise the character layer, or the wide form for a text that the
// character layer would not give back exactly.
void ScrambleShortText(QString& text);
void UnscrambleShortText(QString& stored);

class CDataFileA {
public:
    static constexpr qsizetype kTextALength = 32;
    static constexpr qsizetype kTextBLength = 16;

    CDataFileA() = default;
    virtual ~CDataFileA() = default;
    CDataFileA(const CDataFileA&) = default;
    CDataFileA& operator=(const CDataFileA&) = default;

    // Reads, validates and takes over the file. A missing file counts as success with nothing
    // read. Shows 59419 when the file cannot be opened or read and 59421 when it is invalid; then
    // returns false and changes nothing.
    bool LoadDataFileA(const QString& path);
    // Takes over a whole file's bytes; shows 59421 and changes nothing when they are invalid.
    bool TakeOverDataFileA(QByteArrayView data);
    // Writes the file; on failure (more than the reader accepts, or a write error) shows 59420
    // and leaves the old file as it was. With makeBackup the same bytes also go to
    // GetSecondDataFileBackupPath(path), whatever that gives.
    bool SaveDataFileA(const QString& path, bool makeBackup);

    // Section 5: the protected text, then the start-up password (StartupPassword), each
    // scrambled by ScrambleShortText.
    qsizetype WriteTextsSection(DataFileWriter& out) const;
    qsizetype ReadTextsSection(QByteArrayView data);

    QString TextA() const;
    QString TextB() const;
    // Keeps at most kTextALength / kTextBLength units, up to the first zero unit.
    void SetTextA(QStringView text);
    void SetTextB(QStringView text);

    std::array<char16_t, kTextALength + 1> textA{};
    std::array<char16_t, kTextBLength + 1> textB{};
    // The stored value plus one after every load.
    qint32 loadCounter = 0;
    QString protectedText;
};

// The second data file's own values.
extern CDataFileA DataFileA;

// The length of section 5 at the start of data, or 0 when either string does not end in it.
qsizetype MeasureTextsSection(QByteArrayView data);

// TRUE when data form a valid file: 604 <= size <= kDataFileAMaxLength, the first word is the
// size, the histories keep their bounds and every section present lies whole within the data.
bool ValidateDataFileA(QByteArrayView data);
