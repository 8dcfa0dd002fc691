// Receiving a large message over the TLS socket on loopback: 100 MiB from a TLS server thread,
// read through CAySocket::Receive in the POP3 client's 16 KiB + 1 buffer. The server's certificate
// is a throw-away one made by the openssl program; the client accepts it as an untrusted server.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "transport/ay_socket.h"

#include "tls_loopback_peer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 TransferBytes = 100LL * 1024 * 1024;
constexpr int ReceiveBufferBytes = 16 * 1024 + 1;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "transport_socket_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The peer's bytes: the same 1 MiB block until TransferBytes are out.
QByteArrayView transferBlock(qint64 offset)
{
    static const QByteArray chunk(1024 * 1024, 'x');
    return offset < TransferBytes ? QByteArrayView(chunk) : QByteArrayView();
}

void BM_ReceiveOverTls(benchmark::State& state)
{
    application();
    static ServerCertificate certificate;
    if (!certificate.ok) {
        state.SkipWithError("openssl could not make a certificate");
        return;
    }
    EnableWaitingTime2 = 1;
    ComWaitingMs2 = int(state.range(1));
    RetrySocketRcv = 1;
    WorkerThreadSwitch = int(state.range(0));
    CommunicatingFlag = 1;
    std::vector<char> buffer(ReceiveBufferBytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::promise<quint16> portPromise;
        std::future<quint16> portFuture = portPromise.get_future();
        std::unique_ptr<QThread> server = startTlsPeer(certificate, portPromise, transferBlock);
        const quint16 port = portFuture.get();
        CAySocket socket(1, 0, 0, 0);
        QString errorText;
        int error = 0;
        if (!socket.Create() || !socket.ConnectWait(u"127.0.0.1"_s, port, &error, nullptr) ||
            !socket.NegotiateTls(u"localhost"_s, errorText)) {
            state.SkipWithError("could not connect");
            server->wait();
            return;
        }
        state.ResumeTiming();
        qint64 received = 0;
        for (;;) {
            const int n = socket.Receive(buffer.data(), ReceiveBufferBytes, &error, 0, nullptr);
            if (n <= 0)
                break;
            received += n;
        }
        state.PauseTiming();
        server->wait();
        if (received != TransferBytes)
            state.SkipWithError("short transfer");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * TransferBytes);
}

// Arguments: the worker-thread switch (1 threaded form with its socket window, 0 inline form) and
// the wait timer period in ms.
BENCHMARK(BM_ReceiveOverTls)->Args({1, 500})->Args({0, 500})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
