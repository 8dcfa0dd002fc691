// Quick find over 1 GiB of mail with 100,000 hits: the run alone (hits counted), the run with
// every result line made and appended to a text as the result window's document takes it, and
// grep -rnF over the same mail (as UTF-8, the form grep reads) writing its lines to a file.
// The message files are UTF-16, as the store writes them; every file is in the page cache.

#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "rules/search/find_replace_maneger_a.h"
#include "rules/search/quick_search.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFiles = 64;
constexpr qint64 kFileBytes = (qint64(1) << 30) / kFiles;  // UTF-16 bytes of each file
constexpr int kHits = 100000;
const QString kWord = u"会議"_s;

struct Corpus {
    QTemporaryDir folder;
    QString wideFolder;  // the attachments folder of the data folder: UTF-16 files
    QString utf8Folder;  // the same mail as UTF-8 for grep
};

// Mail lines, one in so many holding the word, so that the whole corpus has kHits hits.
Corpus& TheCorpus()
{
    static Corpus corpus;
    static const bool made = [] {
        corpus.wideFolder = corpus.folder.filePath(u"data/Attachment/"_s);
        corpus.utf8Folder = corpus.folder.filePath(u"utf8/"_s);
        QDir().mkpath(corpus.wideFolder);
        QDir().mkpath(corpus.utf8Folder);
        const QString plain
            = u"Received: from mail.example.com by mx.example.net; Mon, 1 Jan 2024 00:00:00 +0900 "
              u"本日の打ち合わせの件でご連絡します。\r\n"_s;
        const QString hit = u"Subject: 来週の会議の議題について(第3回) 資料は共有フォルダにあります\r\n"_s;
        const qint64 linesPerFile = kFileBytes / (plain.size() * 2);
        const qint64 hitsPerFile = kHits / kFiles + 1;
        const qint64 every = linesPerFile / hitsPerFile;
        int hitsWritten = 0;
        for (int f = 0; f < kFiles; ++f) {
            QString text;
            text.reserve(qsizetype(kFileBytes / 2 + 4096));
            for (qint64 line = 0; line < linesPerFile; ++line) {
                const bool isHit = line % every == every / 2 && hitsWritten < kHits;
                hitsWritten += isHit ? 1 : 0;
                text += isHit ? hit : plain;
            }
            const QString name = u"mail"_s + QString::number(f) + u".txt"_s;
            QFile wide(corpus.wideFolder + name);
            QFile utf8(corpus.utf8Folder + name);
            if (!wide.open(QIODevice::WriteOnly) || !utf8.open(QIODevice::WriteOnly))
                return false;
            wide.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            utf8.write(text.toUtf8());
        }
        DataFolders.dataFolder = corpus.folder.filePath(u"data/"_s);
        DataFolders.attachmentFolder = corpus.wideFolder;
        return hitsWritten == kHits;
    }();
    (void)made;
    return corpus;
}

class ResultText final : public QuickSearchNeighbours {
public:
    explicit ResultText(bool keepLines) : keepLines_(keepLines) {}
    void AppendResultLine(const QString& line) override
    {
        ++hits;
        if (keepLines_)
            text += line;
    }
    void CloseResultDocument() override {}
    void ShowSearchingFile(const QString&) override {}
    void ShowFoundCount(int) override {}
    bool StopRequested() override { return false; }
    void SearchEnded() override {}

    QString text;
    int hits = 0;

private:
    bool keepLines_;
};

void RunQuickFind(benchmark::State& state, bool keepLines)
{
    TheCorpus();
    GlobalFindCodeDecision = 1;
    CFindReplaceManegerA engine;
    for (auto _ : state) {
        ResultText result(keepLines);
        QuickSearch::Request request;
        request.target = QuickFindAttachments;
        request.pattern = MakeQuickFindTargetPath(QuickFindAttachments, {});
        request.subFolders = true;
        request.text = kWord;
        QuickSearch run(engine, result, request);
        run.RunToEnd();
        if (result.hits != kHits)
            state.SkipWithError("wrong number of hits");
        benchmark::DoNotOptimize(result.text.constData());
    }
    state.counters["hits"] = kHits;
}

void BM_QuickFindEngineOnly(benchmark::State& state)
{
    RunQuickFind(state, false);
}
BENCHMARK(BM_QuickFindEngineOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickFindIntoResultText(benchmark::State& state)
{
    RunQuickFind(state, true);
}
BENCHMARK(BM_QuickFindIntoResultText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepRecursiveFixed(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(TheCorpus().utf8Folder);
    const QByteArray word = kWord.toUtf8();
    const QByteArray output = QFile::encodeName(TheCorpus().folder.filePath(u"grep-output.txt"_s));
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Not /dev/null: GNU grep stops at the first match when its output goes nowhere.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        char grepName[] = "grep";
        char options[] = "-rnF";
        char* argv[]
            = {grepName, options, const_cast<char*>(word.constData()), const_cast<char*>(folder.constData()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0)
            state.SkipWithError("cannot start grep");
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
}
BENCHMARK(BM_GrepRecursiveFixed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
