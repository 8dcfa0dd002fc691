#pragma once
// FolderPropertyRecord: the per-folder defaults of new messages, replies and forwards that a
// folder's ".prx" file holds: the four address lists of each kind, template and signature names,
// the From lines and quote marks, the folder icon, the subfolder inheritance bits and the folder's
// own font. CFolderPropertyManeger reads, checks, writes and looks these files up.
//
// The file: 32-bit little-endian integers; strings in UTF-16LE, each ended by one zero unit, with
// no length prefix; a list is its count followed by that many strings. In order: the four new
// lists; fixed subject, fixed body, new signature, reply header; icon index, inheritance bits; two
// reserved strings (a file may end here); the font flag and the 92-byte font (a file may end
// here); the four reply and the four forward lists; reply and forward signature, forward header,
// the three From lines and the three quote marks.

#include "foundation/program_data_file.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// The kinds of message a folder's settings apply to.
enum FolderPropertyKind : int {
    kFolderPropertyNew = 0,
    kFolderPropertyReply = 1,
    kFolderPropertyForward = 2,
};

// The program's default font description, which a folder's font starts as.
LogFontRecord DefaultFolderFont();

struct FolderPropertyRecord {
    static constexpr int kMaxAddresses = 200;
    static constexpr int kMaxFromChars = 200;
    static constexpr int kMaxQuoteMarkChars = 20;
    static constexpr uint32_t kMaxFolderIcon = 10;

    // One address list: count entries of the 200 slots are used.
    struct AddressList {
        int count = 0;
        std::array<QString, kMaxAddresses> entries;
        bool operator==(const AddressList&) const = default;
    };
    // To, Cc, Bcc and Reply-To of one kind of message.
    struct AddressLists {
        AddressList to, cc, bcc, replyTo;
        bool operator==(const AddressLists&) const = default;
        bool IsEmpty() const;
    };

    // Apply-to-subfolders bits.
    static constexpr uint32_t kInheritNew = 0x1;
    static constexpr uint32_t kInheritReply = 0x2;
    static constexpr uint32_t kInheritForward = 0x4;
    // The bit of a kind.
    static uint32_t InheritBit(int kind) { return 1u << kind; }

    AddressLists newLists;
    QString fixedSubject;  // template names; empty: none
    QString fixedBody;
    QString newSignature;
    QString replyHeader;
    uint32_t folderIcon = 0;  // 0 to 10; 0 the standard icon
    uint32_t inheritBits = 0;
    QString reserved1;  // kept and written back
    QString reserved2;
    uint32_t customFontFlag = 0;
    LogFontRecord customFont = DefaultFolderFont();
    AddressLists replyLists;
    AddressLists forwardLists;
    QString replySignature;
    QString forwardSignature;
    QString forwardHeader;
    QString newFrom;  // at most 200 characters each
    QString replyFrom;
    QString forwardFrom;
    QString newQuoteMark;    // always empty
    QString replyQuoteMark;  // at most 20 characters each
    QString forwardQuoteMark;

    bool operator==(const FolderPropertyRecord&) const = default;

    // Back to the defaults.
    void Clear() { *this = FolderPropertyRecord(); }
    // Nothing but defaults: the file is not needed.
    bool IsEmpty() const;
    // No setting of the kind: the icon, the inheritance bits, the font and the reserved strings
    // never count.
    bool IsNewPartEmpty() const;
    bool IsReplyPartEmpty() const;
    bool IsForwardPartEmpty() const;
    bool IsKindEmpty(int kind) const;
};

// The stateless service that reads, checks, writes and looks up folder property files. A folder
// is named by its status file's path.
class CFolderPropertyManeger {
public:
    // Larger files are refused unread.
    static constexpr qint64 kMaxFileSize = 2097152;
    // Shorter files are refused.
    static constexpr qsizetype kMinFileSize = 25;
    // The flag and the font after the reserved strings.
    static constexpr qsizetype kFontFieldsSize = 4 + LogFontRecord::kSize;
    // The inheritance walk gives up after this many levels.
    static constexpr int kMaxInheritanceLevels = 200;

    virtual ~CFolderPropertyManeger() = default;

    // Clears the record and fills it from the folder's file; false when the file is absent,
    // larger than kMaxFileSize or invalid (the record then holds the defaults).
    bool LoadProperties(const QString& folder, FolderPropertyRecord& record) const;
    // Writes the record over the folder's file, or deletes the file when the record holds nothing
    // but defaults. The file is replaced only once the new one is whole on the disk. False when
    // the write failed (the caller shows FolderPropertyWriteErrorStringId).
    bool SaveProperties(const QString& folder, const FolderPropertyRecord& record) const;
    // A new record of the folder's file when it is valid and holds a setting of the kind; none
    // for an empty path, another kind, or while the folder tree does not exist.
    std::unique_ptr<FolderPropertyRecord> LoadForKind(int kind, const QString& folder) const;
    // The record that applies to the folder selected in the tree: its own settings of the kind,
    // else those of the nearest ancestor that holds them and passes them down with its bit.
    std::unique_ptr<FolderPropertyRecord> FindEffectiveProperties(int kind) const;
    // The same walk from the given folder.
    std::unique_ptr<FolderPropertyRecord> FindEffectiveProperties(int kind, const QString& folder) const;
    // The icon index of the folder's file; 0 when the file is absent, too short, broken before
    // the index, or the index is above 10.
    int ReadFolderIconIndex(const QString& folder) const;
    // The font flag, with the font copied to font; 0 with the font untouched when the file is
    // absent, or the flag and font do not lie whole within it.
    uint32_t ReadCustomFont(const QString& folder, LogFontRecord& font) const;

    // Whether the file's bytes hold a property file: the short forms end after the reserved
    // strings or after the font; a list count outside 0 to 200 is refused.
    static bool ValidateImage(QByteArrayView image);
    // The file's bytes for the record.
    static QByteArray BuildImage(const FolderPropertyRecord& record);
};

CFolderPropertyManeger& TheFolderPropertyManager();
