// Reading one large FETCH reply over TLS on loopback: 10,000 untagged FETCH responses, each with a
// literal of about 4 KiB (40 MiB in all), then the tagged OK, from a TLS server thread, read
// through CImapManeger::ImapReadServerData over CAySocket. Compare its rate with
// transport_socket_bench, which reads plain bytes through the same socket.
#include "foundation/mailer_settings.h"
#include "transport/imap_client.h"

#include "tls_loopback_peer.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int MessageCount = 10000;
constexpr qint64 ReplyBytes = 40LL * 1024 * 1024;
const QByteArray Tag = "A0004";

// The whole reply: each message a literal of mail-like CR LF lines, sized so that the reply is
// ReplyBytes long.
const QByteArray& fetchReply()
{
    static const QByteArray reply = [] {
        QByteArray out;
        out.reserve(ReplyBytes);
        const QByteArray tagged = Tag + " OK Fetch completed (0.001 + 0.000 secs).\r\n";
        for (int n = 1; n <= MessageCount; ++n) {
            const QByteArray number = QByteArray::number(n);
            const QByteArray head = "* " + number + " FETCH (UID " + number + " RFC822.SIZE ";
            // What is left for this response, spread evenly over the responses still to come.
            const qint64 share = (ReplyBytes - tagged.size() - out.size()) / (MessageCount - n + 1);
            // head + size digits + " BODY[] {" + size digits + "}\r\n" + data + ")\r\n"
            qint64 literal = share - head.size() - 15;
            literal -= 2 * QByteArray::number(literal).size();
            QByteArray data;
            data.reserve(literal);
            data += "Subject: message " + number + "\r\n\r\n";
            const QByteArray line = "The body of a message as received, one line after another.\r\n";
            while (data.size() + line.size() <= literal)
                data += line;
            data += QByteArray(literal - data.size(), 'x');
            const QByteArray size = QByteArray::number(literal);
            out += head + size + " BODY[] {" + size + "}\r\n" + data + ")\r\n";
        }
        out += tagged;
        return out;
    }();
    return reply;
}

// The peer's bytes: the reply in 1 MiB blocks.
QByteArrayView replyBlock(qint64 offset)
{
    const QByteArray& reply = fetchReply();
    constexpr qint64 block = 1024 * 1024;
    return offset < reply.size() ? QByteArrayView(reply).sliced(offset, qMin(block, reply.size() - offset))
                                 : QByteArrayView();
}

void BM_ReadFetchReplyOverTls(benchmark::State& state)
{
    const ServerCertificate* certificate = prepareTlsBenchmark(state);
    if (!certificate)
        return;
    MaxReceiveMailLen = 44040192;
    const qint64 expected = fetchReply().size();
    for (auto _ : state) {
        state.PauseTiming();
        TlsLoopbackSession session = openTlsLoopbackSession(*certificate, replyBlock);
        if (!session.socket) {
            state.SkipWithError("could not connect");
            session.peer->wait();
            return;
        }
        CImapManeger client;
        QByteArray reply;
        state.ResumeTiming();
        const bool read = client.ImapReadServerData(session.socket.get(), Tag, &reply, nullptr);
        state.PauseTiming();
        session.socket.reset();
        session.peer->wait();
        if (!read || reply.size() != expected) {
            state.SkipWithError("the reply did not arrive whole");
            return;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * expected);
}

// Arguments as transport_socket_bench: the worker-thread switch (1 threaded form with its socket
// window, 0 inline form) and the wait timer period in ms.
BENCHMARK(BM_ReadFetchReplyOverTls)
    ->Args({1, 500})
    ->Args({0, 500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
