// The list's message texts, each against a Python reference in the same run: 10,000 selected
// messages saved as a UNIX mailbox against Python's mailbox module writing the same messages, and
// a word found in the last of 100,000 messages against Python reading the ".mbx" and searching
// each message's text (the word in a body, and the last message's subject, which the header
// summary shows).
//
// The folders are written here from their layout (UTF-16LE, CR LF) in a temporary data folder;
// the list is a real widget on the offscreen platform. KORVI_LIST_TEXTS_SAVED and
// KORVI_LIST_TEXTS_SEARCHED set smaller counts for quick runs.
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "platform/modal.h"
#include "views/list/reg_list.h"
#include "list_bench_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSavedMessages = 10000;
constexpr int kSearchedMessages = 100000;
constexpr int kBodyCharacters = 600;
const QString kWord = u"見積書の最終版"_s;

CRegList* theList = nullptr;
QTemporaryDir* dataFolder = nullptr;

int CountFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QByteArray Utf16Bytes(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

// n messages; the last one holds the word.
void WriteFolder(const QString& folder, int n)
{
    for (const QString& path : {folder, GetIndexPath(folder), GetMailboxPath(folder)})
        QDir().mkpath(QFileInfo(path).absolutePath());
    QFile status(folder), index(GetIndexPath(folder)), mailbox(GetMailboxPath(folder));
    status.open(QIODevice::WriteOnly | QIODevice::Truncate);
    index.open(QIODevice::WriteOnly | QIODevice::Truncate);
    mailbox.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QString body
        = QString(u"打ち合わせの資料です。0123456789 "_s).repeated(kBodyCharacters / 20 + 1).left(kBodyCharacters);
    qint64 offset = 0;
    for (int i = 0; i < n; ++i) {
        const QString text
            = u"From: 山田 <yamada@example.jp>\r\nSubject: 件名 %1\r\nMessage-Id: <t%1@example.jp>\r\n\r\n"_s.arg(i)
              + body + (i == n - 1 ? kWord : QString()) + u"\r\n.\r\n"_s;
        const QByteArray bytes = Utf16Bytes(text);
        mailbox.write(bytes);
        index.write(Utf16Bytes(QString::number(offset) + u"\r\n"_s + QString::number(bytes.size())
                               + u"\r\nyamada@example.jp\r\nto@example.jp\r\n件名 "_s + QString::number(i)
                               + u"\r\n1700000000\r\n00\r\n<t"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s));
        status.write(Utf16Bytes(u"11000\r\n"_s));
        offset += bytes.size();
    }
}

QString Account(const QString& name)
{
    return DataFolders.accountFolder + u"Account1/"_s + name;
}

bool RunPython(const QString& script, const QStringList& arguments)
{
    QProcess python;
    python.start(u"python3"_s, QStringList{u"-c"_s, script} + arguments);
    return python.waitForFinished(-1) && python.exitCode() == 0;
}

void BM_SaveAsMailbox(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_TEXTS_SAVED", kSavedMessages);
    const QString folder = Account(u"保存元.ctx"_s);
    WriteFolder(folder, n);
    theList->Reload(folder, true);
    theList->selectAll();
    const QString path = dataFolder->path() + u"/saved.mbox"_s;
    for (auto _ : state) {
        QFile::remove(path);
        if (!theList->SaveSelectedToFile(path, CRegList::kSaveAsMailbox))
            state.SkipWithError("the save failed");
    }
    state.counters["messages"] = n;
}

void BM_PythonMailboxOfTheSameMessages(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_TEXTS_SAVED", kSavedMessages);
    const QString folder = Account(u"保存元py.ctx"_s);
    WriteFolder(folder, n);
    // The messages are read from the ".mbx" as the list reads them, then added to an mbox.
    const QString script
        = uR"(
import mailbox, os, sys
data = open(sys.argv[1], 'rb').read().decode('utf-16-le')
path = sys.argv[2]
if os.path.exists(path):
    os.remove(path)
box = mailbox.mbox(path)
box.lock()
for text in data.split('\r\n.\r\n')[:-1]:
    box.add(mailbox.mboxMessage(text.encode('cp932', errors='replace')))
box.flush()
box.unlock()
)"_s;
    const QString path = dataFolder->path() + u"/python.mbox"_s;
    for (auto _ : state) {
        if (!RunPython(script, {GetMailboxPath(folder), path}))
            state.SkipWithError("python failed");
    }
    state.counters["messages"] = n;
}

void BM_FindWordInTheLastMessage(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_TEXTS_SEARCHED", kSearchedMessages);
    const QString folder = Account(u"検索.ctx"_s);
    WriteFolder(folder, n);
    theList->Reload(folder, true);
    for (auto _ : state) {
        state.PauseTiming();
        theList->clearSelection();
        state.ResumeTiming();
        if (!theList->FindInMessages(kWord, true, 0) || theList->GetNextSelectedRow(-1) != n - 1)
            state.SkipWithError("the word was not found in the last row");
    }
    state.counters["messages"] = n;
}

// A text whose first character stands in every message's header: each message's header summary
// is built and searched with its body.
void BM_FindSubjectOfTheLastMessage(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_TEXTS_SEARCHED", kSearchedMessages);
    const QString folder = Account(u"検索件名.ctx"_s);
    WriteFolder(folder, n);
    theList->Reload(folder, true);
    const QString subject = u"件名 %1\r\n"_s.arg(n - 1);
    for (auto _ : state) {
        state.PauseTiming();
        theList->clearSelection();
        state.ResumeTiming();
        if (!theList->FindInMessages(subject, true, 0) || theList->GetNextSelectedRow(-1) != n - 1)
            state.SkipWithError("the subject was not found in the last row");
    }
    state.counters["messages"] = n;
}

void BM_PythonFindOfTheSameWord(benchmark::State& state)
{
    const int n = CountFromEnvironment("KORVI_LIST_TEXTS_SEARCHED", kSearchedMessages);
    const QString folder = Account(u"検索py.ctx"_s);
    WriteFolder(folder, n);
    // Message by message through the index's offsets, as the list reads them.
    const QString script
        = uR"(
import sys
index = open(sys.argv[2], 'rb').read().decode('utf-16-le').split('\r\n')
word = sys.argv[3]
with open(sys.argv[1], 'rb') as mbx:
    for k in range(0, len(index) - 1, 8):
        mbx.seek(int(index[k]))
        if word in mbx.read(int(index[k + 1])).decode('utf-16-le'):
            print(k // 8)
            break
)"_s;
    for (auto _ : state) {
        if (!RunPython(script, {GetMailboxPath(folder), GetIndexPath(folder), kWord}))
            state.SkipWithError("python failed");
    }
    state.counters["messages"] = n;
}

BENCHMARK(BM_SaveAsMailbox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PythonMailboxOfTheSameMessages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindWordInTheLastMessage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindSubjectOfTheLastMessage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PythonFindOfTheSameWord)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Oldest first: the word's message is the last row, so the find reads every message.
    NewItemOnTop = 0;
    return RunListBenchmarks(argc, argv, dataFolder, theList);
}
