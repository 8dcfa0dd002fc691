#pragma once
// CDivManager: division of a message for mobile recipients. Some mobile-phone addresses take only
// short mail, so a message to them goes out as several messages, each holding a piece of the body
// and a part tag on its subject (" [k/n]"); the copy in the sent folder keeps the whole body and
// a summary tag (" #[1/n...n/n]"). A table of at most five address texts with a piece size each
// says which recipients are concerned.
//
// Pieces are counted in characters, but a piece never ends between CR and LF nor between the two
// halves of a surrogate pair: such a piece ends one character early, so that every part is text of
// its own and none is longer than the recipient takes.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

class DataFileWriter;
struct ParsedMessageRecord;

inline constexpr int kDivisionEntryCount = 5;
// The entries the settings page shows and edits; the others keep what the data file holds.
inline constexpr int kEditableDivisionEntries = 3;
inline constexpr int kDefaultDivisionSize = 500;
inline constexpr int kMaxDivisionParts = 100;
// Bounds of the settings page's fields.
inline constexpr int kMaxDivisionAddressLength = 250;
inline constexpr int kMinDivisionSize = 20;
inline constexpr int kMaxDivisionSize = 1000000;

using DivisionParts = std::array<QString, kMaxDivisionParts>;

class CDivManager {
public:
    CDivManager();
    virtual ~CDivManager();

    // 1 when the record's body was divided into two or more pieces (in parts, their number in
    // count); 0 when division is off, the message has an attachment, no recipient matches, the
    // body is not longer than the piece size, or, with requireTag, the subject carries no summary
    // tag.
    int DivideMessage(const ParsedMessageRecord& record, DivisionParts& parts, int* count, int requireTag) const;
    // The subject without a summary tag, right-trimmed, and " [k+1/n]".
    static QString MakePartSubject(const QString& subject, int k, int n);
    // The subject without a summary tag, right-trimmed, and " #[1/n...n/n]".
    static QString MakePartSubjectEx(const QString& subject, int n);
    // The piece size of the first entry found in a To, then Cc, then Bcc address (case ignored);
    // 0 when none matches.
    int FindDivisionSize(const ParsedMessageRecord& record) const;
    // Cuts the body into pieces of size characters, at most kMaxDivisionParts (the last takes the
    // rest); an empty body or a size below 2 gives the body as one piece. Returns the count.
    static int SplitBody(const QString& body, int size, DivisionParts& parts);
    // The subject without its summary tag, right-trimmed.
    static QString StripDivisionTag(const QString& subject);

    // The section of the program data file: int32 count (5 when written), then per entry the
    // address text (UTF-16, NUL-terminated) and its int32 piece size.
    qsizetype WriteSection(DataFileWriter& out) const;
    // Reads a section that ValidateDivSection accepted; gives the bytes consumed.
    qsizetype ReadSection(QByteArrayView data);

    std::array<QString, kDivisionEntryCount> addressTexts;
    std::array<qint32, kDivisionEntryCount> pieceSizes{};
};

// The length of the section at the start of data: 4 for a count below 1, 0 (refused) for a count
// above 5 or entries that run past the data.
qsizetype ValidateDivSection(QByteArrayView data);
// The subject's text from its last "#" on, right-trimmed, is a summary tag.
bool IsDivisionSummaryTagged(QStringView subject);

// The program's division table.
CDivManager& TheDivManager();
// Makes the division table the owner of its section of the program data file.
void InstallDivisionDataFileSection();
