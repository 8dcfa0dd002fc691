// The query's three windows rendered offscreen beside the other windows' pictures, each with
// Japanese and with English data: the condition dialog (a condition with its field buttons, and
// a plain search with every limit on), the progress window, and the result window.

#include "rules/search/find_replace_maneger_a.h"
#include "rules/search/query_dialog.h"
#include "rules/search/query_maneger.h"
#include "rules/search/query_result_dialog.h"
#include "rules/search/query_state_dialog.h"
#include "support/screenshot_support.h"

#include <QDateTime>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills the query's windows with fixed data and hands each to Shoot() under its own picture name.
// The condition dialog is modal, so its picture is taken from inside its loop: a zero timer queued
// before DoModal() shoots and then rejects, which makes DoModal() return 2. The progress and
// result windows are not run modally; they are shown, given a turn of the event loop by Pump() and
// then shot. The result window reads its rows from a query engine, which has to be filled before
// the window is refilled.
void ShootQueryDialog(const QuerySettingsBlock& settings, const QStringList& history, const QString& name)
{
    CQueryDialog dialog;
    dialog.m_settings = settings;
    dialog.m_history = history;
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        Shoot(&dialog, name);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}

QueryResultRecord Hit(const QString& subject, const QString& from, qint64 time, const QString& folder)
{
    QueryResultRecord hit;
    hit.valid = 1;
    hit.subject = subject;
    hit.from = from;
    hit.time = time;
    hit.folder = folder;
    return hit;
}

// The finder, the engine and the window each build on the one before, so they are declared in that
// order and destroyed in reverse.
void ShootResults(const std::vector<QueryResultRecord>& hits, const QString& name)
{
    CFindReplaceManegerA finder;
    CQueryManeger engine(finder);
    engine.Reset();
    ASSERT_TRUE(engine.AddResults(hits));
    CQueryResultDialog window(engine);
    // The window lives on the stack. Deleting itself on close would free memory that was never
    // allocated on the heap.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // The rows are put in after the engine has its hits and before the window is shown, so the
    // picture has the full list.
    window.Refill();
    window.resize(700, 260);
    window.show();
    Pump();
    Shoot(&window, name);
}

}  // namespace

TEST(QueryScreenshots, ConditionDialogJapanese)
{
    QuerySettingsBlock settings;
    settings.text = u"{s=会議} and {b=資料}"_s;
    settings.place = QueryPlaceCondition;
    settings.range = QueryRangeAllAccounts;
    settings.widthsDistinct = 1;
    // Both dates get the same midnight although neither limit is switched on here; the English
    // test sets startOn and endOn as well.
    settings.startDate = settings.endDate = QDateTime(QDate(2026, 12, 1), QTime(0, 0)).toSecsSinceEpoch();
    ShootQueryDialog(settings, {u"会議"_s, u"見積書"_s}, u"query_dialog"_s);
}

TEST(QueryScreenshots, ConditionDialogEnglishWithLimits)
{
    QuerySettingsBlock settings;
    settings.text = u"quarterly report"_s;
    settings.place = QueryPlaceWhole;
    settings.range = QueryRangeAccount;
    settings.matchCase = 1;
    settings.wholeWord = 1;
    settings.startOn = settings.endOn = 1;
    settings.startDate = QDateTime(QDate(2026, 11, 1), QTime(0, 0)).toSecsSinceEpoch();
    settings.endDate = QDateTime(QDate(2026, 12, 15), QTime(0, 0)).toSecsSinceEpoch();
    settings.unreadOnly = 1;
    settings.markOn = 1;
    settings.markIndex = 8;
    ShootQueryDialog(settings, {u"quarterly report"_s}, u"query_dialog_english"_s);
}

TEST(QueryScreenshots, ProgressWindow)
{
    CQueryStateDialog progress;
    progress.SetAccountText(u"仕事"_s);
    // Folder 3 of 12, with 27 hits added; the English window below is left without a found count.
    progress.SetFolderProgress(u"プロジェクト"_s, 3, 12);
    progress.AddFoundCount(27);
    progress.show();
    Pump();
    Shoot(&progress, u"query_state_dialog"_s);

    CQueryStateDialog english;
    english.SetAccountText(u"Private"_s);
    english.SetFolderProgress(u"Inbox"_s, 1, 4);
    english.show();
    Pump();
    Shoot(&english, u"query_state_dialog_english"_s);
}

TEST(QueryScreenshots, ResultWindow)
{
    // The hits are offset from this time in seconds: 3600 gives 10:30, 7200 gives 11:30, and 86400
    // the next day at 9:30.
    const qint64 base = QDateTime(QDate(2026, 12, 10), QTime(9, 30)).toSecsSinceEpoch();
    ShootResults(
        {Hit(u"定例会議の資料について"_s, u"山田 太郎 <taro.yamada@example.co.jp>"_s, base, u"/d/Account1/受信.ctx"_s),
         Hit(u"会議資料の送付（第3四半期の売上報告と来期の計画についての詳細な説明）"_s,
             u"鈴木 花子 <hanako@example.jp>"_s, base + 3600, u"/d/Account1/受信/プロジェクト.ctx"_s),
         Hit(u"Re: 会議の議事録と資料"_s, u"佐藤 <sato@example.jp>"_s, base + 7200, u"/d/Account2/送信済み.ctx"_s)},
        u"query_result_dialog"_s);
    ShootResults({Hit(u"Quarterly report for the board meeting"_s, u"John Smith <john@example.com>"_s, base,
                      u"/d/Account3/Inbox.ctx"_s),
                  Hit(u"Re: Board meeting agenda"_s, u"Alice <alice@example.com>"_s, base + 86400,
                      u"/d/Account3/Archive.ctx"_s)},
                 u"query_result_dialog_english"_s);
}
