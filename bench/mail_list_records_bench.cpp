// Building the message list records of a 100,000-message folder from its status and index files,
// with the peak memory of that build; and storing 4 KiB received messages into one folder.
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/store_received.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <thread>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderMessages = 100000;

// Peak resident memory of the process in MiB (VmHWM). Writing "5" to clear_refs restarts the peak
// from the current size, so that the figure belongs to what runs after ResetPeakRss.
double PeakRssMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void ResetPeakRss()
{
    malloc_trim(0);  // what earlier runs freed goes back to the system first
    std::ofstream("/proc/self/clear_refs") << "5";
}

void AppendUtf16(QFile& file, const QString& text)
{
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A folder of n messages as the store leaves it: status records and index records with
// realistic senders, recipients, subjects and ids. The message file itself is not needed for the list.
QString MakeFolder(const QString& dir, int n)
{
    const QString folder = dir + u"/受信.ctx"_s;
    QDir().mkpath(dir + u"/受信"_s);
    QFile status(folder);
    QFile index(dir + u"/受信/受信.hdx"_s);
    if (!status.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly))
        return {};
    QString statusChunk;
    QString indexChunk;
    qint64 offset = 0;
    for (int i = 0; i < n; ++i) {
        statusChunk += (i % 3 == 0) ? u"1000"_s : u"0113"_s;
        statusChunk += u"0\r\n"_s;
        const qint64 length = 8192 + (i % 17) * 64;
        indexChunk += QString::number(offset) + u"\r\n"_s + QString::number(length) + u"\r\n"_s;
        indexChunk += u"山田 太郎 <taro.yamada%1@example.co.jp>\r\n"_s.arg(i % 500);
        indexChunk += u"hanako.suzuki@example.jp\r\n"_s;
        indexChunk += u"Re: 来週の打ち合わせの件について (第%1回)\r\n"_s.arg(i);
        indexChunk += QString::number(1700000000 + qint64(i) * 60) + u"\r\n"_s;
        indexChunk += (i % 10 == 0) ? u"10\r\n"_s : u"00\r\n"_s;
        indexChunk
            += u"<20261214.%1.4F2A0B3C@mail.example.co.jp>\x01<20261213.%2.1111@example.jp>\x01\r\n"_s.arg(i).arg(i
                                                                                                                  / 2);
        offset += length;
        if (indexChunk.size() > 1 << 20) {
            AppendUtf16(status, statusChunk);
            AppendUtf16(index, indexChunk);
            statusChunk.clear();
            indexChunk.clear();
        }
    }
    AppendUtf16(status, statusChunk);
    AppendUtf16(index, indexChunk);
    return folder;
}

// Timed: the holder sized from the status file, both files read whole and every record parsed.
// The peak counts from the memory in use before the build; freeing the records afterwards is not
// timed. Fresh memory is costly where page faults are (a virtual machine): run once more with
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1 to see the build without most of them.
void BM_BuildListRecordsOf100kFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = MakeFolder(dir.path(), kFolderMessages);
    CMailManeger& manager = TheMailManager();
    double peak = 0;
    double before = 0;
    qsizetype filled = 0;
    for (auto _ : state) {
        ResetPeakRss();
        before = PeakRssMiB();
        QElapsedTimer clock;
        clock.start();
        auto holder = std::make_unique<CMlistManager>(folder, true);
        const qint64 holderNs = clock.nsecsElapsed();
        auto statusText = std::make_unique<QString>(manager.ReadFolderStatus(folder));
        auto indexText = std::make_unique<QString>(manager.ReadFolderIndex(folder));
        const qint64 readNs = clock.nsecsElapsed();
        filled = FillListRecords(holder->Records(), *indexText, *statusText);
        benchmark::DoNotOptimize(filled);
        const qint64 totalNs = clock.nsecsElapsed();
        state.SetIterationTime(double(totalNs) / 1e9);
        peak = std::max(peak, PeakRssMiB());
        state.counters["holder_ms"] = double(holderNs) / 1e6;
        state.counters["read_ms"] = double(readNs - holderNs) / 1e6;
        state.counters["fill_ms"] = double(totalNs - readNs) / 1e6;
    }
    state.counters["records"] = double(filled);
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_BuildListRecordsOf100kFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// A received message of 4 KiB in transfer form, as a POP3 server hands it over.
QByteArray ReceivedMessage(int i)
{
    QByteArray message = "Received: from relay.example.net (relay.example.net [192.0.2.1])\r\n"
                         "\tby mx.example.jp with ESMTPS; Mon, 14 Dec 2026 10:00:00 +0900\r\n"
                         "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro.yamada@example.net>\r\n"
                         "To: hanako@example.jp\r\n"
                         "Subject: =?ISO-2022-JP?B?GyRCMnFEREBrJE43bxsoQg==?=\r\n"
                         "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
                         "Message-Id: <"
                         + QByteArray::number(i)
                         + ".4F2A0B3C@example.net>\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\n"
                           "Content-Transfer-Encoding: 7bit\r\n\r\n";
    while (message.size() < 4096 - 5)
        message += "The body of the message, one line after another.\r\n";
    message.truncate(4096 - 7);
    message += "\r\n.\r\n";
    return message;
}

// As a receive stores: on a worker thread, which posts its notices to the frame. Files are not
// flushed per message (a receiver flushes before it lets the server delete).
void BM_StoreReceived4KiBMessages(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);  // tells the interface thread from the workers
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + u"/受信"_s);
    const QString folder = dir.path() + u"/受信.ctx"_s;
    CMailManeger& manager = TheMailManager();
    const QByteArray message = ReceivedMessage(1);
    const int count = int(state.range(0));
    for (auto _ : state) {
        int stored = 0;
        std::thread worker([&] {
            for (int i = 0; i < count; ++i)
                stored += manager.StoreReceivedMessage(nullptr, message, folder, 0, nullptr, nullptr, true, false);
        });
        worker.join();
        benchmark::DoNotOptimize(stored);
    }
    state.counters["messages_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreReceived4KiBMessages)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(20000)->UseRealTime();

}  // namespace
