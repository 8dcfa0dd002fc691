// Parsing the header of a typical 4 KiB received message into a ParsedMessageRecord.
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A header as mailing lists and big providers write them: relays, authentication results, a
// signature, folded address lists and encoded words; the body fills the message to 4 KiB.
QString typicalMessage()
{
    QString header;
    // arg() replaces every %1 in the string, so one i numbers the relay, its address, the id and
    // the minute. With i at most 5 the minute stays two digits, 10:00 to 10:05.
    for (int i = 0; i < 6; ++i)
        header += u"Received: from relay%1.example.net (relay%1.example.net [192.0.2.%1])\r\n"
                                 "\tby mx.example.jp (Postfix) with ESMTPS id 4F2A%1B3C\r\n"
                                 "\tfor <taro@example.jp>; Mon, 14 Dec 2026 10:0%1:00 +0900 (JST)\r\n"_s
                      .arg(i);
    // The To line mixes address forms: an encoded name, a quoted name whose comma does not
    // separate addresses, a name in parentheses and a bare bracketed address. Lines starting with
    // a tab or space continue the field above, and the final empty line ends the header.
    header += u"DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.net; s=s1;\r\n"
        "\th=from:to:subject:date:message-id; bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=;\r\n"
        "\tb=dzdVyOfAKCdLXdJOc9G2q8LoXSlEniSbav+yuU4zGeeruD00lszZVoG4ZHRNiYzR\r\n"
        "Authentication-Results: mx.example.jp; spf=pass smtp.mailfrom=example.net; dkim=pass\r\n"
        "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro.yamada@example.net>\r\n"
        "To: =?UTF-8?B?6Yi05pyo6Iqx5a2Q?= <hanako@example.jp>, \"Doe, John\" <john@example.com>,\r\n"
        " alice@example.org (Alice), <bob@example.org>\r\n"
        "Cc: list@example.org\r\n"
        "Subject: =?ISO-2022-JP?B?GyRCMnFEREBrJE43bxsoQg==?=\r\n"
        " =?ISO-2022-JP?B?GyRCJEskRCQkJEYbKEI=?=\r\n"
        "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
        "Message-Id: <20261214100500.4F2A0B3C@example.net>\r\n"
        "In-Reply-To: <20261213090000.1111@example.jp>\r\n"
        "References: <20261212080000.0000@example.jp>\r\n <20261213090000.1111@example.jp>\r\n"
        "List-Id: <list.example.org>\r\nList-Unsubscribe: <mailto:leave@example.org>\r\n"
        "X-Mailer: Some Mailer 1.0\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"_s;
    QString message = header;
    while (message.size() < 4096 - 5)
        message += u"The body of the message, one line after another.\r\n"_s;
    // The loop leaves at least 4091 characters, so this cuts to 4089, possibly in mid-line. The
    // five-character ending then closes that line and adds the lone dot, 4094 in all.
    message.truncate(4096 - 7);
    message += u"\r\n.\r\n"_s;
    return message;
}

void BM_ParseMessageHeader(benchmark::State& state)
{
    const QString message = typicalMessage();
    CMailManeger manager;
    // Created once and refilled by each pass, so its allocation stays out of the timing.
    auto record = std::make_unique<ParsedMessageRecord>();
    QString extra;
    for (auto _ : state) {
        manager.ParseMessageHeader(message, *record, true, true, &extra);
        benchmark::DoNotOptimize(record->subject.constData());
    }
    state.SetItemsProcessed(state.iterations());
    // size() counts characters; the text is ASCII, so this equals the received bytes, 4094 per
    // pass, not the 8188 that UTF-16 takes in memory.
    state.SetBytesProcessed(state.iterations() * message.size());
}
BENCHMARK(BM_ParseMessageHeader);

// Decoding the same header as received bytes, as storing a received message does first.
void BM_DecodeHeaderPartA(benchmark::State& state)
{
    // Converted before the timed loop; ASCII text loses nothing in Latin-1.
    const QByteArray message = typicalMessage().toLatin1();
    CMailManeger manager;
    for (auto _ : state) {
        const QString header = manager.DecodeHeaderPartA(message);
        benchmark::DoNotOptimize(header.constData());
    }
    state.SetItemsProcessed(state.iterations());
    // The whole message counts here, body included, as in the parsing benchmark, so the two byte
    // rates share one basis.
    state.SetBytesProcessed(state.iterations() * message.size());
}
BENCHMARK(BM_DecodeHeaderPartA);

}  // namespace
