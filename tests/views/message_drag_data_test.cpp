// The payload of a message drag survives the trip through QMimeData, and anything else dropped on a
// folder is told apart from it.
#include "views/list/message_drag_data.h"

#include <QMimeData>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MessageDragDataTest, ThePayloadComesBackAsWritten)
{
    const MessageDragData sent{u"Account1/受信.ctx"_s, {u"<a@example.test>"_s, u""_s, u"<会議@例.jp>"_s}};
    QMimeData mime;
    WriteMessageDragData(sent, mime);
    EXPECT_EQ(ReadMessageDragData(mime), sent);
}

TEST(MessageDragDataTest, OtherOrDamagedDataIsNoPayload)
{
    QMimeData files;
    files.setText(u"/home/user/mail.eml"_s);
    EXPECT_FALSE(ReadMessageDragData(files));

    QMimeData cut;
    WriteMessageDragData({u"Account1/受信.ctx"_s, {u"<a@example.test>"_s}}, cut);
    const QString type = QString::fromLatin1(kMessageDragMimeType);
    cut.setData(type, cut.data(type).left(9));
    EXPECT_FALSE(ReadMessageDragData(cut));
}
