// Storing message files and texts into folders without a server: the import and drop paths.
// A file holds the message as it is, so it is put into transfer form (dot-stuffed, with its end
// line) before it goes through the store of received messages.

#include "transport/pop3_client.h"

#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

#include <QFile>

#include <memory>

namespace {

constexpr int kStoreKindNoJob = 0;
constexpr int kStoreKindIncoming = 2;

// The whole file, or nothing when it cannot be read or is larger than MaxReceiveMailLen.
bool ReadMessageFile(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxReceiveMailLen)
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool ReadWideMessageFile(const QString& path, QString* text)
{
    bool ok = false;
    *text = ReadUnicodeTextFile(path, qint64(MaxReceiveMailLen) * 2, &ok, true);
    return ok;
}

// The internal byte form of a text: one byte per character when every character is one,
// else UTF-8.
QByteArray TextToMessageBytes(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    }
    return text.toLatin1();
}

}  // namespace

bool CPop3Maneger::StoreMessageFileIntoFolder(const QString& filePath, const QByteArray* text, const QString& folder,
                                              bool refuseZeroByte)
{
    QByteArray bytes;
    if (text != nullptr)
        bytes = *text;
    else if (!ReadMessageFile(filePath, &bytes))
        return false;
    if (refuseZeroByte && bytes.contains('\0'))
        return false;
    return TheMailManager().StoreReceivedMessage(nullptr, ApplyDotStuffingA(bytes, true), folder, kStoreKindNoJob,
                                                 nullptr, nullptr, true, false);
}

bool CPop3Maneger::StoreMessageFileIntoFolderW(const QString& filePath, const QString* text, const QString& folder,
                                               bool refuseZeroByte)
{
    QString message;
    if (text != nullptr)
        message = *text;
    else if (!ReadWideMessageFile(filePath, &message))
        return false;
    if (refuseZeroByte && message.contains(QChar(u'\0')))
        return false;
    return TheMailManager().StoreReceivedMessageW(nullptr, ApplyDotStuffing(message, true), folder, kStoreKindNoJob,
                                                  nullptr, nullptr, true, false);
}

bool CPop3Maneger::StoreMessageIntoFolderPath(QByteArrayView bytes, const QString& folder, qint64 receiveTime)
{
    CAccountManeger& accounts = TheAccountManager();
    int account = accounts.GetAccountIndexOfFolder(folder);
    if (account < 0)
        account = CurrentAccountIndex;
    std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(account));
    if (!job)
        return false;
    if (receiveTime != 0)
        job->receiveTime = receiveTime;
    return TheMailManager().StoreReceivedMessage(job.get(), ApplyDotStuffingA(bytes.toByteArray(), true), folder,
                                                 kStoreKindIncoming, nullptr, nullptr, true, false);
}

bool CPop3Maneger::StoreMessageFileWithAccount(const QString& filePath, const QString& folder, qint64 receiveTime)
{
    QString text;
    if (!ReadWideMessageFile(filePath, &text))
        return false;
    return StoreMessageIntoFolderPath(TextToMessageBytes(text), folder, receiveTime);
}
