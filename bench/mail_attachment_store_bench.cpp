// Storing a received message with a 10 MiB base64 attachment: the text part joined into the
// body, the attachment decoded and written to its file. Bytes processed are attachment bytes.
#include "foundation/base64_utf.h"
#include "foundation/data_folder.h"
#include "mail/mail_manager.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kAttachmentBytes = 10 * 1024 * 1024;

QByteArray messageWithAttachment()
{
    QByteArray data(kAttachmentBytes, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    QByteArray message
        = "From: a@example.com\r\nTo: b@example.jp\r\nSubject: big\r\nMIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nSee the attachment.\r\n"
          "--b\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\n";
    message += EncodeBase64A(data, true);
    message += "\r\n--b--\r\n.\r\n";
    return message;
}

void BM_StoreMessageWith10MiBAttachment(benchmark::State& state)
{
    QTemporaryDir root;
    const QString saved = DataFolders.attachmentFolder;
    DataFolders.attachmentFolder = root.path() + u"/Attachment/"_s;
    QDir().mkpath(DataFolders.attachmentFolder);
    const QByteArray message = messageWithAttachment();
    for (auto _ : state) {
        QString stored, folder;
        if (!TheMailManager().ConvertMultipartForStoreA(message, QString(), -1, &stored, &folder))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(stored);
        state.PauseTiming();
        QDir(DataFolders.attachmentFolder + folder).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kAttachmentBytes);
    DataFolders.attachmentFolder = saved;
}
// Real time: the file is flushed to disk, and that wait is part of storing.
BENCHMARK(BM_StoreMessageWith10MiBAttachment)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same message through the receive store's entry into a folder: the multipart writer keeps the
// text part as the body, writes the attachment's file and appends the message to the folder.
void BM_ReceiveStoreWith10MiBAttachment(benchmark::State& state)
{
    QTemporaryDir root;
    const QString saved = DataFolders.attachmentFolder;
    DataFolders.attachmentFolder = root.path() + u"/Attachment/"_s;
    QDir().mkpath(DataFolders.attachmentFolder);
    QDir(root.path()).mkpath(u"inbox"_s);
    const QString inbox = root.path() + u"/inbox.ctx"_s;
    const QByteArray message = messageWithAttachment();
    for (auto _ : state) {
        if (!TheMailManager().StoreReceivedMessage(nullptr, message, inbox, 0, nullptr, nullptr, true, false))
            state.SkipWithError("store failed");
        state.PauseTiming();
        for (const QString& folder : QDir(DataFolders.attachmentFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(DataFolders.attachmentFolder + folder).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kAttachmentBytes);
    DataFolders.attachmentFolder = saved;
}
BENCHMARK(BM_ReceiveStoreWith10MiBAttachment)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
