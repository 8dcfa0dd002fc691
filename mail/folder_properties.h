#pragma once
// FolderPropertyRecord: the per-folder defaults of new messages, replies and forwards that a
// folder's ".prx" file holds: the four address lists of each kind, template and signature names,
// the From lines and quote marks, the folder icon, the subfolder inheritance bits and the folder's
// own font.

#include <QString>

#include <array>
#include <cstdint>

// The program's stored font description (92 bytes in the file).
struct StoredFontDescription {
    int32_t height = 13;  // points when at most 100 in magnitude, else device units times 100
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 128;
    uint8_t outputPrecision = 3;
    uint8_t clipPrecision = 2;
    uint8_t quality = 1;
    uint8_t pitchAndFamily = 0x32;
    QString faceName = QStringLiteral("MS UI Gothic");  // at most 32 UTF-16 units in the file
};

struct FolderPropertyRecord {
    static constexpr int kMaxAddresses = 200;

    // One address list: count entries of the 200 slots are used.
    struct AddressList {
        int count = 0;
        std::array<QString, kMaxAddresses> entries;
    };
    // To, Cc, Bcc and Reply-To of one kind of message.
    struct AddressLists {
        AddressList to, cc, bcc, replyTo;
    };

    // Apply-to-subfolders bits.
    static constexpr uint32_t kInheritNew = 0x1;
    static constexpr uint32_t kInheritReply = 0x2;
    static constexpr uint32_t kInheritForward = 0x4;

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
    StoredFontDescription customFont;
    AddressLists replyLists;
    AddressLists forwardLists;
    QString replySignature;
    QString forwardSignature;
    QString forwardHeader;
    QString newFrom;  // at most 200 characters each
    QString replyFrom;
    QString forwardFrom;
    QString newQuoteMark;  // always empty
    QString replyQuoteMark;  // at most 20 characters each
    QString forwardQuoteMark;

    // Back to the defaults.
    void Clear() { *this = FolderPropertyRecord(); }
};
