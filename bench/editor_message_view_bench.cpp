// Selecting a message to its painted text: CTesmoView::ShowMessageText on the mail window's view
// (the whole text replaced and laid out in the editing window) and the repaint of the window, for
// a 4 KB Japanese message, which must fit a 16 ms frame, and a 1 MB one.
#include "editor/document/tesmo_doc.h"
#include "editor/view/message_view_parts_window.h"
#include "views/message/tesmo_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QString>

#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kHeaderLines = 4;

// A message of about bytes bytes in its two-byte Japanese form: a header, then body lines of mixed
// Japanese and English, some quoted, some longer than the wrap column.
QString JapaneseMessage(qsizetype bytes)
{
    QString text
        = u"From: 山田 太郎 <taro@example.jp>\r\nTo: 花子 <hanako@example.jp>\r\n"
          u"Subject: 来週の会議の件について\r\nDate: Tue, 15 Dec 2026 10:00:00 +0900\r\n\r\n"_s;
    const QStringList lines{
        u"お疲れさまです。来週の会議の資料を添付いたしますので、ご確認をお願いいたします。"_s,
        u"This is the message body; the meeting is on Tuesday at 10:00 in room 3."_s,
        u"> 以前のメールより: 資料の件、承知しました。よろしくお願いします。"_s,
        u"議題は次のとおりです。一、予算の見直し。二、日程の調整。三、その他の連絡事項。これらについて事前にご検討ください。"_s,
        u""_s,
    };
    const qsizetype units = bytes / 2;
    text.reserve(units + 200);
    for (int i = 0; text.size() < units; ++i) {
        text += lines[i % lines.size()];
        text += u"\r\n"_s;
    }
    return text;
}

// The mail window's document and its message view, shown on the offscreen platform.
struct MailWindowView {
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    std::unique_ptr<CTesmoView> view;
    QWidget* editor = nullptr;
    // Counts the paints, so that a run shows it painted at all.
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;

    MailWindowView()
    {
        InstallMessageViewParts();
        view = CreateMessageView(*doc);
        view->resize(800, 600);
        view->show();
        QCoreApplication::processEvents();
        editor = view->Editor()->Widget();
        static_cast<CTesmoEV*>(editor)->viewport()->installEventFilter(&paints);
    }
};

void ShowMessage(benchmark::State& state, qsizetype bytes)
{
    MailWindowView shown;
    const QString message = JapaneseMessage(bytes);
    const ShownMessage selected{u"受信箱"_s, 0, u"<bench@example.jp>"_s};
    auto* window = static_cast<CTesmoEV*>(shown.editor);
    for (auto _ : state) {
        shown.view->ShowMessageText(message, kHeaderLines, selected);
        QCoreApplication::processEvents();
        window->viewport()->repaint();
    }
    state.counters["paints"] = benchmark::Counter(shown.paints.count, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(shown.doc->RowCount());
    state.counters["units"] = double(message.size());
}

void BM_ShowMessage4K(benchmark::State& state)
{
    ShowMessage(state, 4 * 1024);
}
BENCHMARK(BM_ShowMessage4K)->Unit(benchmark::kMillisecond);

void BM_ShowMessage1M(benchmark::State& state)
{
    ShowMessage(state, 1024 * 1024);
}
BENCHMARK(BM_ShowMessage1M)->Unit(benchmark::kMillisecond);

}  // namespace

// The view and its editing window are widgets: a QApplication on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
