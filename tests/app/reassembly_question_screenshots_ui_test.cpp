// The question whether a selected part of a split message is to be reassembled, as the screen
// shows it: its text whole, いいえ the default (Enter keeps the parts as they are), and its picture
// among the other windows'.

#include "app/message_box_window.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/screenshot_support.h"

#include <QPushButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

TEST(ReassemblyQuestion, AsksWithNoAsTheDefaultAndShowsItsWholeText)
{
    std::unique_ptr<QMessageBox> box(MakeScreenMessageBox(StringTableText(AskReassembleStringId), u"Korvi"_s,
                                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"本メールは分割メッセージメールです。再構成しますか？"_s);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_TRUE(box->defaultButton()->text().startsWith(u"いいえ"_s)) << box->defaultButton()->text().toStdString();
    box->show();
    Pump();
    EXPECT_TRUE(CrampedControls(box.get()).isEmpty());
    Shoot(box.get(), u"reassembly_question"_s);
}
