// The header records of a mixed Japanese/English corpus of received messages, as the receive
// store makes them per message (header decode, ParseMessageHeader, the folder's list record),
// and, when GMime 3 is installed, GMime's parse of the same messages into the same facts: From,
// To and Cc names and addresses, the decoded Subject, the Date as a time, Message-Id, In-Reply-To
// and the References list.
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "tests/support/header_record_corpus.h"

#include <benchmark/benchmark.h>

#include <memory>

#ifdef KORVI_BENCH_GMIME
#include <gmime/gmime.h>

#include <dlfcn.h>
#include <iconv.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#endif

using namespace Qt::StringLiterals;

namespace {

// The records of one message: what the store keeps of its header.
qsizetype KorviRecords(const CMailManeger& manager, const QByteArray& message, ParsedMessageRecord& record,
                       const FolderStoreJob& job)
{
    const QString header = manager.DecodeHeaderPartA(message, -1);
    qsizetype bodyOffset = 0;
    const qsizetype bodyLength = manager.GetBodyRangeA(message, &bodyOffset);
    const QString stored = header + u"\r\n"_s + QString::fromLatin1(message.sliced(bodyOffset, bodyLength));
    manager.ParseMessageHeader(stored, record, true, true);
    const QString listRecord = manager.BuildIndexRecord(&job, header, 0, stored.size(), 0);
    return listRecord.size() + record.subject.size();
}

void BM_KorviHeaderRecords(benchmark::State& state)
{
    static const QList<QByteArray> messages = header_record_corpus::Messages();
    CMailManeger manager;
    auto record = std::make_unique<ParsedMessageRecord>();
    FolderStoreJob job;
    job.receiveTime = 1797206400;
    qint64 bytes = 0;
    // One untimed pass, as on GMime's side.
    for (const QByteArray& message : messages) {
        bytes += message.size();
        benchmark::DoNotOptimize(KorviRecords(manager, message, *record, job));
    }
    for (auto _ : state) {
        for (const QByteArray& message : messages)
            benchmark::DoNotOptimize(KorviRecords(manager, message, *record, job));
    }
    state.SetItemsProcessed(state.iterations() * messages.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_KorviHeaderRecords)->Unit(benchmark::kMillisecond);

#ifdef KORVI_BENCH_GMIME

// GMime 3 opens and closes an iconv descriptor for every encoded word it decodes, and glibc loads
// and unloads the charset's module each time: that, not parsing, would be most of GMime's time.
// While GMime's half runs, this program keeps one descriptor per pair of charsets open instead: a
// closed descriptor is reset and handed out again at the next open of the same pair. Korvi's half
// runs with the plain iconv_open, as the program does.
class IconvPool {
public:
    static IconvPool& Instance()
    {
        static IconvPool pool;
        return pool;
    }

    // Pooling on or off; descriptors pooled before stay pooled.
    void SetPooling(bool on) { pooling_ = on; }

    iconv_t Open(const char* to, const char* from)
    {
        if (!pooling_)
            return realOpen_(to, from);
        std::lock_guard lock(mutex_);
        const Key key{to, from};
        std::vector<iconv_t>& idle = idle_[key];
        if (!idle.empty()) {
            const iconv_t cd = idle.back();
            idle.pop_back();
            return cd;
        }
        const iconv_t cd = realOpen_(to, from);
        if (cd != iconv_t(-1))
            keys_[cd] = key;
        return cd;
    }

    int Close(iconv_t cd)
    {
        std::lock_guard lock(mutex_);
        const auto found = keys_.find(cd);
        if (found == keys_.end())
            return realClose_(cd);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        idle_[found->second].push_back(cd);
        return 0;
    }

private:
    using Key = std::pair<std::string, std::string>;
    using OpenFunction = iconv_t (*)(const char*, const char*);
    using CloseFunction = int (*)(iconv_t);

    IconvPool()
        : realOpen_(reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "iconv_open"))),
          realClose_(reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "iconv_close")))
    {}

    std::mutex mutex_;
    std::atomic<bool> pooling_{false};
    OpenFunction realOpen_;
    CloseFunction realClose_;
    std::map<Key, std::vector<iconv_t>> idle_;
    std::map<iconv_t, Key> keys_;
};

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from)
{
    return IconvPool::Instance().Open(to, from);
}

extern "C" int iconv_close(iconv_t cd)
{
    return IconvPool::Instance().Close(cd);
}

namespace {

// Names and addresses of an address list, walked as a caller of the record would.
size_t TouchAddresses(InternetAddressList* list)
{
    size_t total = 0;
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (const char* name = internet_address_get_name(address))
            total += strlen(name);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            total += strlen(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        else if (INTERNET_ADDRESS_IS_GROUP(address))
            total += TouchAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
    }
    return total;
}

size_t GmimeRecords(const QByteArray& message)
{
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size()));
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!parsed)
        return 0;
    size_t total = TouchAddresses(g_mime_message_get_from(parsed));
    total += TouchAddresses(g_mime_message_get_addresses(parsed, GMIME_ADDRESS_TYPE_TO));
    total += TouchAddresses(g_mime_message_get_addresses(parsed, GMIME_ADDRESS_TYPE_CC));
    if (const char* subject = g_mime_message_get_subject(parsed))
        total += strlen(subject);
    if (GDateTime* date = g_mime_message_get_date(parsed))
        total += size_t(g_date_time_to_unix(date));
    if (const char* id = g_mime_message_get_message_id(parsed))
        total += strlen(id);
    if (const char* inReplyTo = g_mime_object_get_header(GMIME_OBJECT(parsed), "In-Reply-To")) {
        if (char* parent = g_mime_utils_decode_message_id(inReplyTo)) {
            total += strlen(parent);
            g_free(parent);
        }
    }
    if (const char* references = g_mime_object_get_header(GMIME_OBJECT(parsed), "References")) {
        if (GMimeReferences* list = g_mime_references_parse(nullptr, references)) {
            for (int i = 0; i < g_mime_references_length(list); ++i)
                total += strlen(g_mime_references_get_message_id(list, i));
            g_mime_references_free(list);
        }
    }
    g_object_unref(parsed);
    return total;
}

void BM_GmimeHeaderRecords(benchmark::State& state)
{
    g_mime_init();
    IconvPool::Instance().SetPooling(true);
    static const QList<QByteArray> messages = header_record_corpus::Messages();
    qint64 bytes = 0;
    // One untimed pass: GMime keeps one iconv descriptor per charset open in its own cache from
    // the first use on, so the timed passes measure parsing, not the loading of charset modules.
    for (const QByteArray& message : messages) {
        bytes += message.size();
        benchmark::DoNotOptimize(GmimeRecords(message));
    }
    for (auto _ : state) {
        for (const QByteArray& message : messages)
            benchmark::DoNotOptimize(GmimeRecords(message));
    }
    IconvPool::Instance().SetPooling(false);
    state.SetItemsProcessed(state.iterations() * messages.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_GmimeHeaderRecords)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
