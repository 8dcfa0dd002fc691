#pragma once
// The account history: where the user was reading in each account (folder, selected message,
// reading-view position), so that the position comes back when the account becomes current
// again, also after a restart. The message list reads and writes the records by account index;
// the program data file keeps all of them as one section.

#include "foundation/account_records.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <array>

class DataFileWriter;

// The folder written for no folder, and the longest string the section stores.
inline constexpr QStringView kNoFolder = u"*";
inline constexpr qsizetype kAccountHistoryMaxStringLength = 100;

// A folder with a position in it. The tab bar and the message list keep records of this type
// too; copying copies every field.
struct AccountFolderRef {
    QString folder = kNoFolder.toString();  // full path of the folder's ".ctx" file; "*": no folder
    qint32 itemIndex = -1;                  // selected item of the message list; -1: none
    QString itemId;                         // id string of the selected message's list record
    QString secondText;                     // the history itself leaves it empty
    qint32 number1 = 0;                     // numbers 1 and 2: not used by the history
    qint32 number2 = 0;
    std::array<qint32, 3> viewPosition{};  // the reading view's top line and caret
    qint32 transient = 0;                  // kept in memory only

    bool operator==(const AccountFolderRef&) const = default;
};

class CAccountHistoryManeger {
public:
    // Every record: folder "*", item index -1, the rest empty or 0.
    CAccountHistoryManeger() = default;
    virtual ~CAccountHistoryManeger() = default;

    // The section: int32 count (written as 50), then per record the folder (relative to the data
    // folder), item index, item id, second text and numbers 1 to 5. A string longer than
    // kAccountHistoryMaxStringLength is not stored (a folder becomes "*", a text empty).
    // Returns the bytes written.
    qsizetype WriteSection(DataFileWriter& out) const;
    // Reads a section that MeasureAccountHistorySection accepted: its first records (at most 50)
    // replace the first records here, the others stay. Returns the bytes consumed, records
    // beyond the fiftieth included.
    qsizetype ReadSection(QByteArrayView bytes);

    std::array<AccountFolderRef, kMaxAccounts> records;
};

// The section's length at the start of bytes (length bytes of them), or 0 when it is invalid: a
// negative count, or a record that does not lie whole within length.
qsizetype MeasureAccountHistorySection(QByteArrayView bytes, qsizetype length);

CAccountHistoryManeger& TheAccountHistoryManager();

// Makes the history the owner of its section of the program data file; the start-up calls it
// before the file is loaded.
void InstallAccountHistoryDataFileSection();
