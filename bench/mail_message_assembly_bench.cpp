// Assembling an outgoing message of 1 MiB of Japanese text with a 5 MiB attachment: header
// lines, the ISO-2022-JP body, the base64 attachment and the dot-stuffing of the whole text.
#include "foundation/mailer_settings.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void BM_AssembleMessageWithAttachment(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString attachment = folder.path() + u"/data.bin"_s;
    {
        QByteArray bytes(5 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile file(attachment);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the attachment");
            return;
        }
    }
    auto record = std::make_unique<ParsedMessageRecord>();
    record->sender = QString::fromUtf16(u"山田 太郎 <taro@example.jp>");
    record->toCount = 20;
    for (int i = 0; i < 20; ++i)
        record->to[i] = u"member%1@example.jp"_s.arg(i);
    record->subject = QString::fromUtf16(u"月次報告書と添付資料の送付について");
    // 1 MiB of text: Japanese lines with ASCII among them, some beginning with ".".
    const QString line = QString::fromUtf16(u"本日の会議の議事録をお送りします。Agenda item 3: budget review.\r\n");
    const QString dotLine = u".period at the start of a line\r\n"_s;
    while (record->body.size() * 2 < 1024 * 1024)
        record->body += record->body.size() % 7 == 0 ? dotLine : line;
    record->attachmentCount = 1;
    record->attachmentPaths[0] = attachment;
    OutgoingAccountSettings job;
    job.charsetCode = 0;

    qint64 bytes = 0;
    for (auto _ : state) {
        const QString message = TheSmtpManager().BuildOutgoingMessage(&job, *record, QString(), QString());
        bytes = message.size();
        benchmark::DoNotOptimize(message.constData());
    }
    state.counters["message_bytes"] = double(bytes);
}
BENCHMARK(BM_AssembleMessageWithAttachment)->Unit(benchmark::kMillisecond);

}  // namespace
