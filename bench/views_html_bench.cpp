// The reading view's HTML display: a 200 KB newsletter (Japanese and English articles, product
// tables, a list, and pictures stored in the message's attachment folder) shown through
// CTesmoView::ShowMessageAsHtml until the browser has painted it. Measured twice: into a view
// whose browser was closed (the browser is made again) and into a view that shows another HTML
// message (the browser is reused, only the page changes); and the repaint alone, for comparison.
//
// The view is a real widget on the offscreen platform, in a temporary data folder; a paint is a
// synchronous repaint of the browser's viewport after the pending events ran.
#include "support/mail_window_document.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "views/message/message_browser.h"
#include "views/message/tesmo_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kPageBytes = 200 * 1024;
constexpr int kPictures = 8;

// Counts the paints of the browser's viewport.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// The newsletter's pictures: a banner and product photos, written as PNG files.
QStringList WritePictures(const QString& folder)
{
    QStringList names;
    QImage banner(600, 140, QImage::Format_RGB32);
    banner.fill(QColor(0x1d, 0x4e, 0x89));
    banner.save(folder + u"banner.png"_s, "PNG");
    for (int i = 0; i < kPictures; ++i) {
        QImage photo(160, 120, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 40, 120, 200));
        QPainter painter(&photo);
        painter.setBrush(QColor::fromHsv(i * 40 + 20, 200, 150));
        painter.drawEllipse(QRect(30, 20, 100, 80));
        painter.end();
        const QString name = u"item%1.png"_s.arg(i);
        photo.save(folder + name, "PNG");
        names << name;
    }
    return names;
}

// About 200 KB of page in UTF-8: articles in Japanese and English, each with a product table
// with pictures and a list.
QString NewsletterPage()
{
    const QString paragraphs[] = {
        u"いつもさくら書房をご利用いただき、誠にありがとうございます。今年も残りわずかとなりました。"
        "日頃のご愛顧に感謝して、冬の特別セールを開催いたします。期間中は全品送料無料です。"_s,
        u"This week's picks range from gardening guides to programming books. Members receive double "
        "points on every order, and orders of three books or more are 10% off until January 10."_s,
        u"新刊のご案内です。人気シリーズの最新刊が発売になりました。ご予約いただいたお客様には、"
        "発売日当日に発送いたします。数量限定の特典付きですので、お早めにお求めください。"_s,
    };
    const QString books[][3] = {
        {u"はじめての家庭菜園"_s, u"佐藤 花子"_s, u"1,980円"_s},
        {u"Learning Qt 6"_s, u"J. Smith"_s, u"4,400円"_s},
        {u"冬の星座図鑑"_s, u"鈴木 一郎"_s, u"2,640円"_s},
        {u"A Short History of Tea"_s, u"M. Brown"_s, u"1,760円"_s},
    };
    QString page
        = u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
          "<title>さくら書房 メールマガジン</title></head><body>"
          "<p><img src=\"banner.png\" width=\"600\" height=\"140\" alt=\"冬の特別セール\"></p>"
          "<h1>さくら書房 メールマガジン 第128号</h1>"_s;
    for (int article = 0; page.toUtf8().size() < kPageBytes; ++article) {
        page += u"<h2>特集 %1: %2</h2>"_s.arg(article + 1).arg(article % 2 ? u"Winter reading"_s : u"冬の読書"_s);
        for (const QString& paragraph : paragraphs)
            page += u"<p>"_s + paragraph + u"</p>"_s;
        page += u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">"
                "<tr><th></th><th>書名</th><th>著者</th><th>価格</th></tr>"_s;
        for (int row = 0; row < 4; ++row) {
            const auto& book = books[(article + row) % 4];
            page += u"<tr><td><img src=\"item%1.png\" width=\"80\" height=\"60\"></td><td>"
                    "<a href=\"https://shop.example.jp/books/%2\">%3</a></td><td>%4</td>"
                    "<td align=\"right\">%5</td></tr>"_s.arg((article + row) % kPictures)
                        .arg(article * 4 + row)
                        .arg(book[0], book[1], book[2]);
        }
        page += u"</table><ul><li>期間中、全品送料無料</li><li>3冊以上のご購入で10%割引</li>"
                "<li>Double points for members</li></ul>"_s;
    }
    page += u"<hr><p><small>配信停止: https://shop.example.jp/unsubscribe</small></p></body></html>"_s;
    return page;
}

QString HtmlMessage(const QString& storedFolder, const QStringList& files, const QString& page)
{
    QStringList references;
    for (const QString& file : files)
        references << storedFolder + u'/' + file;
    return u"From: Sakura Shobo <news@shop.example.jp>\r\nTo: taro@example.co.jp\r\nSubject: Winter sale\r\n"
           "Content-Type: text/html; charset=utf-8\r\nX-Korvi-Attachment-File: "_s
           + references.join(u", "_s) + u"\r\n\r\n"_s + page;
}

// A data folder with the newsletter stored in it, and a reading view 800x600.
class Fixture {
public:
    Fixture()
    {
        const QString base = dir.path() + u'/';
        DataFolders = DataFolderPaths();
        DataFolders.baseFolder = base;
        DataFolders.dataFolder = base;
        DataFolders.accountFolder = base + u"Account/"_s;
        DataFolders.attachmentFolder = base + u"Attachment/"_s;
        DataFolders.workFolder = base + u"Work/"_s;
        for (const QString* folder :
             {&DataFolders.accountFolder, &DataFolders.attachmentFolder, &DataFolders.workFolder})
            QDir().mkpath(*folder);
        DisplayHtmlMail = 1;
        CheckSecurityBase = 1;
        HighSecurity = 0;

        const QString stored = u"20261216_0001"_s;
        const QString folder = DataFolders.attachmentFolder + stored + u'/';
        QDir().mkpath(folder);
        QStringList files = WritePictures(folder);
        files.prepend(u"banner.png"_s);
        page = NewsletterPage();
        newsletter = HtmlMessage(stored, files, page);

        const QString other = u"20261215_0002"_s;
        QDir().mkpath(DataFolders.attachmentFolder + other);
        QImage(4, 4, QImage::Format_RGB32).save(DataFolders.attachmentFolder + other + u"/logo.png"_s, "PNG");
        shortMessage
            = HtmlMessage(other, {u"logo.png"_s},
                          u"<html><body><p><img src=\"logo.png\">会議の議事録をお送りします。</p></body></html>"_s);

        view = CTesmoView::Create(document);
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
    }
    ~Fixture() { view.reset(); }

    // Shows the message and paints the browser; the browser's viewport, or null.
    QWidget* ShowAndPaint(const QString& message)
    {
        view->ShowMessageAsHtml(message);
        if (!view->IsBrowserShown())
            return nullptr;
        QApplication::processEvents();
        QWidget* viewport = view->Browser()->viewport();
        viewport->repaint();
        return viewport;
    }

    QTemporaryDir dir;
    QString page, newsletter, shortMessage;
    MailWindowDocument document;
    std::unique_ptr<CTesmoView> view;
};

// Made on first use, gone before the QApplication is.
std::unique_ptr<Fixture> TheFixtureInstance;
Fixture& TheFixture()
{
    if (!TheFixtureInstance)
        TheFixtureInstance = std::make_unique<Fixture>();
    return *TheFixtureInstance;
}

// The page is really shown, pictures included.
bool CheckShown(benchmark::State& state, Fixture& fixture)
{
    if (!fixture.ShowAndPaint(fixture.newsletter)) {
        state.SkipWithError("the newsletter was not shown");
        return false;
    }
    const MessageBrowser& browser = *fixture.view->Browser();
    if (!browser.toPlainText().contains(u"第128号"_s)) {
        state.SkipWithError("the newsletter's text is not in the browser");
        return false;
    }
    const QStringList& log = browser.PolicyLog();
    const auto loaded
        = std::count_if(log.begin(), log.end(), [](const QString& line) { return line.startsWith(u"loaded "_s); });
    if (loaded < kPictures) {
        state.SkipWithError("the newsletter's pictures did not load");
        return false;
    }
    // A repaint of the shown browser paints at once (the measured loop relies on it).
    PaintCounter counter;
    QWidget* viewport = fixture.view->Browser()->viewport();
    viewport->installEventFilter(&counter);
    viewport->repaint();
    viewport->removeEventFilter(&counter);
    if (counter.paints == 0) {
        state.SkipWithError("a repaint of the browser did not paint");
        return false;
    }
    state.counters["page_KB"] = double(fixture.page.toUtf8().size()) / 1024.0;
    return true;
}

void Measure(benchmark::State& state, bool closeFirst)
{
    Fixture& fixture = TheFixture();
    if (!CheckShown(state, fixture))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        if (closeFirst) {
            fixture.view->CloseBrowser(true);
        } else {
            fixture.ShowAndPaint(fixture.shortMessage);
        }
        QApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fixture.ShowAndPaint(fixture.newsletter));
    }
    state.SetBytesProcessed(state.iterations() * fixture.page.toUtf8().size());
}

// The browser is made for the page (the view showed plain text before).
void BM_ShowNewsletterIntoClosedBrowser(benchmark::State& state)
{
    Measure(state, true);
}
BENCHMARK(BM_ShowNewsletterIntoClosedBrowser)->Unit(benchmark::kMillisecond);

// The browser shows another HTML message and takes the newsletter's page.
void BM_ShowNewsletterAfterAnotherPage(benchmark::State& state)
{
    Measure(state, false);
}
BENCHMARK(BM_ShowNewsletterAfterAnotherPage)->Unit(benchmark::kMillisecond);

// The paint alone of the shown newsletter's first screen: what of the above is not the page's
// parsing, layout and pictures.
void BM_RepaintShownNewsletter(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    if (!CheckShown(state, fixture))
        return;
    QWidget* viewport = fixture.view->Browser()->viewport();
    for (auto _ : state)
        viewport->repaint();
}
BENCHMARK(BM_RepaintShownNewsletter)->Unit(benchmark::kMillisecond);

}  // namespace

// The view is a widget: a QApplication on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheFixtureInstance.reset();
    return 0;
}
