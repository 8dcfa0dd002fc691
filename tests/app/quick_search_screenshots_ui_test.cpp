// The quick search's two windows rendered offscreen beside the other windows' pictures: the
// dialog with a Japanese search text and its history, and the progress window in the middle of
// a search over English and Japanese folders.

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
