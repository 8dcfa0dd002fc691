// The quick search's two windows rendered offscreen beside the other windows' pictures: the
// dialog with a Japanese search text and its history, and the progress window in the middle of
// a search over English and Japanese folders.

#include "rules/forward/afadr_dialog.h"
#include "rules/forward/afwd_dialog.h"
#include "rules/search/gf_state_dialog.h"
#include "rules/search/quick_find_dialog.h"
#include "support/screenshot_support.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QuickSearchScreenshots, QuickFindDialog)
{
    CQuickFindDialog dialog;
    dialog.m_history = {u"打ち合わせ"_s, u"invoice 2024"_s, u"見積書"_s};
    dialog.m_target = 3;
    dialog.m_widthsDistinct = 1;
    dialog.m_showResult = 1;
    QTimer::singleShot(0, &dialog, [&dialog] {
        Shoot(&dialog, u"quick_find_dialog"_s);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}

TEST(QuickSearchScreenshots, ProgressWindow)
{
    CGFStateDialog progress;
    progress.SetSearchingText(u"プロジェクト会議.mbx"_s);
    progress.SetFoundCount(27);
    progress.show();
    Pump();
    Shoot(&progress, u"gf_state_dialog"_s);
}

// ---- Auto-forward: the list dialog and the own-address dialog.
TEST(AutoForwardScreenshots, AfwdDialog)
{
    CAfwdDialog dialog;
    dialog.m_folderDisplayName = [](const QString& relative) { return relative.section(u'.', 0, 0); };
    dialog.m_enabled = 1;
    dialog.m_toAddress = u"keitai@example.jp"_s;
    dialog.m_accounts = {0, 1};
    dialog.m_accountNames = {u"仕事"_s, u"自宅"_s};
    dialog.m_entries = {u"0仕事/受信箱.ctx"_s, u"1仕事/プロジェクト.ctx"_s + QChar(0x0001) + u"boss@example.jp"_s};
    dialog.m_selected = 0;
    dialog.m_divided = 1;
    QTimer::singleShot(0, &dialog, [&dialog] {
        Shoot(&dialog, u"afwd_dialog"_s);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}

TEST(AutoForwardScreenshots, AfadrDialog)
{
    CAfadrDialog dialog;
    dialog.m_folderName = u"仕事/プロジェクト"_s;
    dialog.m_address = u"boss@example.jp"_s;
    QTimer::singleShot(0, &dialog, [&dialog] {
        Shoot(&dialog, u"afadr_dialog"_s);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}
// ----
