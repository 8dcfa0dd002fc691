/*
 * Turns the table of reading positions into one section of the program data file and back. Once
 * the section object is installed, the data file code calls it to write, measure and read, and it
 * passes each call to the single manager object, whose records are indexed by account. Folder
 * paths lose the data folder's prefix on writing and regain it on reading, so the section holds
 * relative paths.
 */
#include "transport/account_history.h"

#include "foundation/program_data_file.h"
#include "transport/account_table.h"

#include <algorithm>

namespace {

bool IsNoFolder(const QString& folder)
{
    return folder.isEmpty() || folder == kNoFolder;
}

// A string longer than the section stores is written as replacement.
QString StoredString(const QString& text, QStringView replacement)
{
    // The limit counts UTF-16 units: 100 are still stored, 101 give the replacement.
    return text.size() > kAccountHistoryMaxStringLength ? replacement.toString() : text;
}

class AccountHistoryDataFileSection : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheAccountHistoryManager().WriteSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheAccountHistoryManager().ReadSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return MeasureAccountHistorySection(data, data.size()); }
};

}  // namespace

qsizetype CAccountHistoryManeger::WriteSection(DataFileWriter& out) const
{
    const qsizetype before = out.Size();
    out.WriteInt32(kMaxAccounts);
    for (const AccountFolderRef& record : records) {
        // The prefix goes first, so the length limit applies to the relative path.
        const QString folder = IsNoFolder(record.folder) ? record.folder : StripDataFolderPrefix(record.folder);
        out.WriteString(StoredString(folder, kNoFolder));
        out.WriteInt32(record.itemIndex);
        out.WriteString(StoredString(record.itemId, {}));
        out.WriteString(StoredString(record.secondText, {}));
        for (qint32 number : {record.number1, record.number2})
            out.WriteInt32(number);
        for (qint32 number : record.viewPosition)
            out.WriteInt32(number);
    }
    return out.Size() - before;
}

qsizetype CAccountHistoryManeger::ReadSection(QByteArrayView bytes)
{
    DataFileReader in(bytes);
    const qint32 count = in.ReadInt32();
    // A count of 0 leaves the records as they are and consumes the four bytes of the count.
    if (count <= 0)
        return in.Position();
    const qint32 kept = std::min<qint32>(count, kMaxAccounts);
    for (qint32 i = 0; i < kept && in.Ok(); ++i) {
        AccountFolderRef& record = records[i];
        record.folder = in.ReadString();
        // The mark "*" and an empty folder stay as read, since a prefix would make them look like
        // real paths.
        if (!IsNoFolder(record.folder))
            record.folder = MakeDataFolderPath(record.folder);
        record.itemIndex = in.ReadInt32();
        record.itemId = in.ReadString();
        record.secondText = in.ReadString();
        record.number1 = in.ReadInt32();
        record.number2 = in.ReadInt32();
        for (qint32& number : record.viewPosition)
            number = in.ReadInt32();
    }
    // The records beyond the fiftieth are passed over.
    return count > kept ? MeasureAccountHistorySection(bytes, bytes.size()) : in.Position();
}

qsizetype MeasureAccountHistorySection(QByteArrayView bytes, qsizetype length)
{
    return MeasureForeignSection(ForeignSection::AccountHistory,
                                 bytes.first(std::clamp<qsizetype>(length, 0, bytes.size())));
}

CAccountHistoryManeger& TheAccountHistoryManager()
{
    static CAccountHistoryManeger manager;
    return manager;
}

void InstallAccountHistoryDataFileSection()
{
    static AccountHistoryDataFileSection section;
    // The object is static because the pointer handed over must stay valid after this function
    // returns.
    InstallDataFileSection(ForeignSection::AccountHistory, &section);
}
