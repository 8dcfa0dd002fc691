// Looking for the earlier saved copies of a composition in a drafts folder of 20,000 messages, as
// saving or sending a composition does: every unread message's header is read for its
// composition id. No message list is installed, so nothing is deleted and every iteration scans
// the same folder.
#include "mail/mail_manager.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDrafts = 20000;

QString DraftText(int number)
{
    return u"From: taro.yamada@example.net\r\n"
           "To: hanako@example.jp\r\n"
           "Subject: draft %1\r\n"
           "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
           "X-Korvi-MessageId: 20261214100500.%2\r\n\r\n"
           "A saved composition, one line of body.\r\n.\r\n"_s.arg(number)
               .arg(number, 10, 36, QChar(u'0'));
}

void BM_DeleteStoredCopies(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + u"/草稿"_s);
    const QString folder = dir.path() + u"/草稿.ctx"_s;
    CMailManeger manager;
    const QString record = manager.BuildStatusRecord(nullptr, folder, 0, 0, 0, false);
    for (int n = 0; n < kDrafts; ++n) {
        if (manager.AppendMessageToFolder(nullptr, folder, DraftText(n), QString(), record, 0) < 0) {
            state.SkipWithError("append failed");
            return;
        }
    }
    // The composition saved last: its copy is the folder's last message.
    const QString compositionId = u"20261214100500.%1"_s.arg(kDrafts - 1, 10, 36, QChar(u'0'));
    for (auto _ : state)
        manager.DeleteStoredCopies(folder, compositionId, 0);
    state.SetItemsProcessed(state.iterations() * kDrafts);
}
BENCHMARK(BM_DeleteStoredCopies)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
