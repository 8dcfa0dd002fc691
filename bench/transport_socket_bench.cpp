// Receiving a large message over the TLS socket on loopback: 100 MiB from a TLS server thread,
// read through CAySocket::Receive in the POP3 client's 16 KiB + 1 buffer. The server's certificate
// is a throw-away one made by the openssl program; the client accepts it as an untrusted server.
#include "tls_loopback_peer.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 TransferBytes = 100LL * 1024 * 1024;
constexpr int ReceiveBufferBytes = 16 * 1024 + 1;

// The peer's bytes: the same 1 MiB block until TransferBytes are out.
QByteArrayView transferBlock(qint64 offset)
{
    static const QByteArray chunk(1024 * 1024, 'x');
    return offset < TransferBytes ? QByteArrayView(chunk) : QByteArrayView();
}

void BM_ReceiveOverTls(benchmark::State& state)
{
    const ServerCertificate* certificate = prepareTlsBenchmark(state);
    if (!certificate)
        return;
    std::vector<char> buffer(ReceiveBufferBytes);
    for (auto _ : state) {
        state.PauseTiming();
        TlsLoopbackSession session = openTlsLoopbackSession(*certificate, transferBlock);
        if (!session.socket) {
            state.SkipWithError("could not connect");
            session.peer->wait();
            return;
        }
        state.ResumeTiming();
        qint64 received = 0;
        for (;;) {
            int error = 0;
            const int n = session.socket->Receive(buffer.data(), ReceiveBufferBytes, &error, 0, nullptr);
            if (n <= 0)
                break;
            received += n;
        }
        state.PauseTiming();
        session.peer->wait();
        if (received != TransferBytes)
            state.SkipWithError("short transfer");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * TransferBytes);
}

// Arguments: the worker-thread switch (1 threaded form with its socket window, 0 inline form) and
// the wait timer period in ms.
BENCHMARK(BM_ReceiveOverTls)
    ->Args({1, 500})
    ->Args({0, 500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
