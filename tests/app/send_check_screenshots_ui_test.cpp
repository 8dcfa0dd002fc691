// The composer's questions before sending, rendered offscreen beside the other windows' pictures:
// the long-line question and the recipient confirmation of a Japanese message.

#include "editor/document/send_check_dialog.h"
#include "mail/parsed_message_record.h"
#include "support/screenshot_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

TEST(SendCheckScreenshots, LongLineQuestion)
{
    CLongLineDialog dialog;
    dialog.show();
    EXPECT_TRUE(CrampedControls(&dialog).isEmpty()) << CrampedControls(&dialog).join(u", "_s).toStdString();
    Shoot(&dialog, u"long_line_dialog"_s);
}

TEST(SendCheckScreenshots, RecipientConfirmation)
{
    auto record = std::make_unique<ParsedMessageRecord>();
    record->subject = u"来週の打ち合わせについて"_s;
    record->sender = u"山田 太郎 <taro@example.jp>"_s;
    record->toCount = 2;
    record->to[0] = u"佐藤 花子 <hanako@example.jp>"_s;
    record->to[1] = u"鈴木 一郎 <ichiro@example.co.jp>"_s;
    record->ccCount = 1;
    record->cc[0] = u"project-team@example.jp"_s;
    CSendAdrCheckDialog dialog(*record, u"仕事"_s, false);
    dialog.show();
    EXPECT_TRUE(CrampedControls(&dialog).isEmpty()) << CrampedControls(&dialog).join(u", "_s).toStdString();
    Shoot(&dialog, u"send_adr_check_dialog"_s);
}
