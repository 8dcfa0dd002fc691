#pragma once
// A folder's display properties: how the list shows a subject's leading tag, whether it shows the
// recipient instead of the sender, the folder's base order and remembered sort key, and a few
// flags. They live in the folder's ".pry" file (eight little-endian u32 words, then a UTF-16 text
// ended by one NUL); a folder with the default record has no such file. One global manager holds
// the record of the folder the message list shows.

#include <QString>
#include <QtGlobal>

struct FolderDisplayProps {
    quint32 ReplyTagMode = 0;      // 0 as is, 1 tag removed, 2 "[nnn]", 3 "[nnn From]"
    quint32 DisplayTagMode = 0;    // 0 as is, 1 tag removed, 2 "[nnn]"
    quint32 ShowRecipient = 0;     // 1: the list shows the recipient
    quint32 ReplyMark = 0;         // 0 the account's setting; n selects a reply mark style
    quint32 RemoveReAfterTag = 0;  // 1: a reply prefix after the tag goes when replying
    quint32 BaseOrder = 0;         // 0 leave, 1 newest first, 2 oldest first, 3 threads
    quint32 SortKey = 0;           // the remembered sort key, 0 none
    quint32 Flags = 0;             // kPryFlag* bits
    QString text;                  // carried from file to file unchanged

    friend bool operator==(const FolderDisplayProps&, const FolderDisplayProps&) = default;
};

// Flags bits.
inline constexpr quint32 kPryFlagDecodeWordsInBody = 2;
inline constexpr quint32 kPryFlagNoOutsideUnreadJump = 4;
inline constexpr quint32 kPryFlagOpenAllThreads = 8;
inline constexpr quint32 kPryFlagCloseAllThreads = 16;
// BaseOrder values.
inline constexpr quint32 kBaseOrderLeave = 0;
inline constexpr quint32 kBaseOrderNewestFirst = 1;
inline constexpr quint32 kBaseOrderOldestFirst = 2;
inline constexpr quint32 kBaseOrderThreads = 3;
// The file's forms: the older one holds only the first five words; the full one the eight words
// and the text; larger files are not read.
inline constexpr qint64 kPryOldFormBytes = 20;
inline constexpr qint64 kPryWordsBytes = 32;
inline constexpr qint64 kPryMaxBytes = 204800;

class CPryManeger {
public:
    virtual ~CPryManeger() = default;

    // Resets the record; 1 with the default for an empty path or a missing file, 1 with the file's
    // record for a file of an accepted length, else 0 with the default.
    int Load(const QString& folder);
    // With a record, takes it first. A default record deletes the file (1); otherwise the full
    // form is written and the result is the write's success.
    int Save(const QString& folder, const FolderDisplayProps* record = nullptr);
    // The same reading as Load into record; the manager is untouched.
    static int LoadRecord(const QString& folder, FolderDisplayProps* record);

    // 1 for a record of the older form (exactly 20 bytes) or of the full form (33 bytes or more).
    static int CheckRecordLength(const FolderDisplayProps* record, qint64 length);
    // Sets (on != 0) or clears the bits of the record's flag word; the other bits stay.
    static void SetRecordFlags(FolderDisplayProps* record, int on, quint32 bits);

    int IsDefault() const;
    quint32 GetShowRecipient() const { return props.ShowRecipient; }
    int TestFlag(quint32 bit) const { return (props.Flags & bit) != 0 ? 1 : 0; }
    // The subject as the list shows it, by DisplayTagMode.
    void MakeDisplaySubject(QString* out, const QString& subject) const;
    // The subject a reply starts from, by ReplyTagMode and RemoveReAfterTag; sender is the From
    // text of the message replied to, whose display name "[nnn From]" puts in the tag.
    void MakeReplySubject(QString* out, const QString& subject, const QString& sender) const;

    FolderDisplayProps props;
};

struct ListFolderProperties {
    int showRecipient = 0;  // the sender column shows the recipients
    int baseOrder = 0;      // 0 as the settings say, 1 newest first, 2 oldest first, 3 threads
    int sortKey = 0;        // the remembered sort key; 0 none
    int flags = 0;          // 8 open all threads, 16 close all threads
};

// The folder's ".pry" record loaded into the one manager, which then holds the shown folder's
// record, and the words the list reads of it.
ListFolderProperties LoadFolderProperties(const QString& folder);
// The subject as the list shows it by the one manager's record.
QString MakeDisplaySubject(const QString& subject);

// The one manager: the record of the folder the list shows.
CPryManeger& ThePryManeger();
// 1 when the folder's ".pry" reads and says unread jumps from outside pass over it.
int IsExemptFromUnreadJump(const QString& folder);
