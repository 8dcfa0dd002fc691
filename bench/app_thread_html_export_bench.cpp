// Exporting 10,000 messages in 1,000 threads as HTML pages, as the list's thread export writes
// them: per thread its links and its messages escaped with their quoted lines marked, the page
// written as UTF-16 with its byte-order mark, then the index of every link. The anchor, in the
// same run: a Python script writing the same pages from the same texts with html.escape. Both
// are timed by the wall clock (the script runs in a child process).
#include "app/thread_html_export_command.h"
#include "mail/html_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "message_count.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultThreads = 1000;
constexpr int kMessagesPerThread = 10;

// KORVI_EXPORT_THREADS=n exports n threads (for quick iterations).
int ThreadCount()
{
    static const int count = MessageCountFromEnvironment("KORVI_EXPORT_THREADS", kDefaultThreads);
    return count;
}

// A message as the reading view shows it: a decoded header, an empty line, a body of about 1.5 kB
// with quoted lines, an address and the characters HTML must escape.
QString DisplayText(int thread, int i)
{
    QString text
        = u"From: 鈴木 一郎 <ichiro@example.jp>\r\nTo: hanako@example.jp\r\n"_s
          u"Subject: <見積> & 納期の件 "_s
          + QString::number(thread) + u"\r\nDate: Tue, 15 Dec 2026 08:30:00 +0900\r\n\r\n"_s;
    for (int line = 0; line < 12; ++line) {
        if (line % 4 == 1)
            text += u"> 前回の「お見積り」について、A&B 社の条件は <5% です。\r\n"_s;
        else
            text += u"お世話になっております。スレッド "_s + QString::number(thread) + u" の "_s + QString::number(i)
                    + u" 通目です。\"引用\" と 'ß' を含みます。\r\n"_s;
    }
    return text + u"</pre><script>alert(1)</script>\r\n"_s;
}

// The list text: the subject indented by its depth, replies behind the thread line.
QString ListText(int thread, int i)
{
    const QString subject = u"<見積> & 納期の件 "_s + QString::number(thread);
    return i == 0 ? subject : QString(qMin(i, 5), u'\u3000') + u'\u2514' + u"Re: "_s + subject;
}

// The selection of the thread being exported, as the list would give it.
class ThreadPages final : public ThreadExportSource {
public:
    ThreadPages()
    {
        for (int thread = 0; thread < ThreadCount(); ++thread) {
            for (int i = 0; i < kMessagesPerThread; ++i) {
                lists.push_back(ListText(thread, i));
                displays.push_back(DisplayText(thread, i));
            }
        }
    }
    int SelectedMessageCount() const override { return kMessagesPerThread; }
    QString SelectedListText(int i) const override { return lists[size_t(current * kMessagesPerThread + i)]; }
    QString SelectedDisplayText(int i) const override { return displays[size_t(current * kMessagesPerThread + i)]; }

    int current = 0;
    std::vector<QString> lists;
    std::vector<QString> displays;
};

ThreadPages& Pages()
{
    static ThreadPages pages;
    return pages;
}

void BM_ExportThreadsAsHtml(benchmark::State& state)
{
    ThreadPages& pages = Pages();
    ThreadExportSource* previous = SetThreadExportSource(&pages);
    const QString head = BuiltInThreadPageHead();
    const QString foot = BuiltInThreadPageFoot();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        const QString folder = out.path() + u'/';
        state.ResumeTiming();
        QString index;
        for (int n = 0; n < ThreadCount(); ++n) {
            pages.current = n;
            const QString fileName = ThreadPageFileName(n);
            QString links;
            const QString body = BuildThreadHtmlParts(fileName, u"qv", &links, QString());
            index += links;
            if (!WriteThreadPage(folder + fileName, head + links + u"<hr>"_s + body + foot))
                state.SkipWithError("a page was not written");
        }
        if (!WriteThreadPage(folder + QString::fromUtf16(kThreadIndexPageFile), head + index + foot))
            state.SkipWithError("the index was not written");
    }
    SetThreadExportSource(previous);
    state.SetItemsProcessed(state.iterations() * ThreadCount() * kMessagesPerThread);
    state.counters["messages"] = ThreadCount() * kMessagesPerThread;
}
BENCHMARK(BM_ExportThreadsAsHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same pages by Python: the list and display texts, NUL-separated after the head and foot,
// read from one UTF-8 file; the header is the text up to its first empty line.
constexpr auto kPythonPages
    = uR"(
import html, os, sys
source, out, per = sys.argv[1], sys.argv[2], int(sys.argv[3])
parts = open(source, encoding='utf-8').read().split('\0')
head, foot, texts = parts[0], parts[1], parts[2:]
index = []
for n in range(len(texts) // (2 * per)):
    name = 'qvh%d.html' % n
    links, bodies = [], []
    for i in range(per):
        listed, shown = texts[2 * (n * per + i)], texts[2 * (n * per + i) + 1]
        anchor = 'qv%d' % i
        links.append('<a href="%s#%s">%s</a>\r\n' % (name, anchor, html.escape(listed)))
        text = html.escape(shown)
        end = text.find('\r\n\r\n')
        end = len(text) if end < 0 else end + 2
        bodies.append('<a name="%s"> </a>\r\n<div><font class="headf">%s</font></div>%s\r\n<hr>'
                      % (anchor, text[:end], text[end:]))
    page = ''.join(links)
    index.append(page + '<br>\r\n')
    with open(os.path.join(out, name), 'w', encoding='utf-16', newline='') as f:
        f.write(head + page + '<hr>' + ''.join(bodies) + foot)
with open(os.path.join(out, 'qvhindex.html'), 'w', encoding='utf-16', newline='') as f:
    f.write(head + ''.join(index) + foot)
)";

void BM_PythonHtmlEscapePages(benchmark::State& state)
{
    const ThreadPages& pages = Pages();
    QTemporaryDir work;
    const QString source = work.filePath(u"texts.txt"_s);
    {
        QStringList parts{BuiltInThreadPageHead(), BuiltInThreadPageFoot()};
        for (size_t i = 0; i < pages.lists.size(); ++i)
            parts << pages.lists[i] << pages.displays[i];
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(parts.join(QChar(0)).toUtf8()) < 0) {
            state.SkipWithError("the texts were not written");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        state.ResumeTiming();
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, QString::fromUtf16(kPythonPages), source, out.path(),
                                    QString::number(kMessagesPerThread)});
        if (!python.waitForFinished(-1) || python.exitCode() != 0)
            state.SkipWithError("python3 failed");
    }
    state.SetItemsProcessed(state.iterations() * ThreadCount() * kMessagesPerThread);
    state.counters["messages"] = ThreadCount() * kMessagesPerThread;
}
BENCHMARK(BM_PythonHtmlEscapePages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
