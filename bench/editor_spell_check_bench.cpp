// The spell check of 1 MB of correct English: the dialog's search from the start of the text to
// its end (the editor's word rules, the link test of each word, Hunspell with the American
// dictionary) finds no flagged word; against Debian's `hunspell -l` listing the misspelt words of
// the same text with the same dictionary, in the same run. Compare the Time column: hunspell runs
// in a child process, so the CPU column of BM_HunspellList counts only this process waiting.
#include "editor/document/tesmo_doc.h"
#include "editor/spell/spell_check_dialog.h"
#include "editor/spell/spell_engine.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr qsizetype kTextUnits = 1024 * 1024;

// Lines of correct American English, with the marks of ordinary prose, up to 1 MB.
const QString& OneMegabyteOfEnglish()
{
    static const QString text = [] {
        const QString lines[] = {
            u"The committee met on Tuesday to discuss the budget for the coming year.\r\n"_s,
            u"Several members asked whether the new building would be finished on time.\r\n"_s,
            u"After a long debate, they agreed to review the plans again next month.\r\n"_s,
            u"It's a well-known fact that good planning saves money, e.g. on repairs.\r\n"_s,
            u"Please send your comments to the secretary before the end of the week.\r\n"_s,
            u"\r\n"_s,
        };
        QString whole;
        whole.reserve(kTextUnits + 100);
        for (int i = 0; whole.size() < kTextUnits; ++i)
            whole += lines[i % std::size(lines)];
        return whole;
    }();
    return text;
}

void BM_KorviSpellCheck(benchmark::State& state)
{
    QTemporaryDir data;
    DataFolders.dataFolder = data.path() + u'/';
    UseUsDic = 1;
    UseBrDic = 0;
    UsDicName = u"en_US"_s;
    UserTlxName = u"userdic.tlx"_s;
    SuggestDepth = 30;
    CheckDotHyphen = 1;
    if (!SpellDictionaryExists(UsDicName)) {
        state.SkipWithError("hunspell-en-us is not installed");
        return;
    }
    auto doc = CTesmoDoc::Create(DocumentTemplate::Composition);
    const QString& text = OneMegabyteOfEnglish();
    doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                                  false);
    CTesmoEV window(*doc);
    window.BindDocumentState(true);
    bool clean = true;
    for (auto _ : state) {
        const std::int16_t session = SpellEng_OpenSession();
        std::uint16_t us = SpellNoLexicon;
        std::uint16_t br = SpellNoLexicon;
        window.OpenUserLexicons(std::uint16_t(session), us, br);
        CSpellCheckDialog dialog(std::uint16_t(session), window, 0, doc->TextLength(), 0);
        dialog.DoModal();
        clean = clean && dialog.NothingFound();
        window.CloseUserLexicons(std::uint16_t(session), us, br);
        SpellEng_CloseSession(std::uint16_t(session));
    }
    if (!clean)
        state.SkipWithError("the text was not found clean");
    state.counters["units"] = double(text.size());
}
BENCHMARK(BM_KorviSpellCheck)->Unit(benchmark::kMillisecond);

void BM_HunspellList(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.path() + u"/text.txt"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no work file");
        return;
    }
    file.write(OneMegabyteOfEnglish().toUtf8());
    file.close();
    qsizetype listed = 0;
    for (auto _ : state) {
        QProcess hunspell;
        hunspell.start(u"hunspell"_s, {u"-d"_s, SpellDictionaryFolder() + u"en_US"_s, u"-l"_s, path});
        if (!hunspell.waitForFinished(-1)) {
            state.SkipWithError("hunspell did not run");
            return;
        }
        listed = hunspell.readAllStandardOutput().size();
    }
    state.counters["listed_bytes"] = double(listed);
}
BENCHMARK(BM_HunspellList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
