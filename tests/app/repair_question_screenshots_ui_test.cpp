// The question before a folder's files are rebuilt, as the screen shows it: its three lines whole,
// いいえ the default (Enter leaves the folder alone), and its picture among the other windows'.

#include "app/message_box_window.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/screenshot_support.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

TEST(RepairQuestion, AsksWithNoAsTheDefaultAndShowsItsWholeText)
{
    std::unique_ptr<QMessageBox> box(MakeScreenMessageBox(StringTableText(RepairFolderQuestionStringId), u"Korvi"_s,
                                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().count(u'\n'), 2);
    EXPECT_TRUE(box->text().endsWith(u"実行しますか？"_s));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_TRUE(box->defaultButton()->text().startsWith(u"いいえ"_s)) << box->defaultButton()->text().toStdString();
    box->show();
    Pump();
    EXPECT_TRUE(CrampedControls(box.get()).isEmpty());
    Shoot(box.get(), u"repair_question"_s);
}
