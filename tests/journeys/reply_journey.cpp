// Reply and get it back: a received message answered from the tool bar, the composition carrying
// the sender, "Re:", the quote and the account's signature from the template store, sent through
// Postfix at once; the copy lands in 送信, and the next receive brings the reply back once, naming
// the original in In-Reply-To.
#include "journey.h"

#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The colleague asks for answers to the team address, which is this account's own: the reply
// comes back into the mailbox the journey receives from.
QByteArray MeetingMail(const QString& teamAddress)
{
    return "From: " + peers::DemoEncodedWord(u"山田 太郎"_s) + " <taro.yamada@example.jp>\r\n"
           "Reply-To: " + teamAddress.toUtf8() + "\r\n"
           "To: " + teamAddress.toUtf8() + "\r\n"
           "Subject: " + peers::DemoEncodedWord(u"会議の件"_s) + "\r\n"
           "Date: Mon, 14 Dec 2026 09:12:00 +0900\r\n"
           "Message-ID: <meeting.1@example.jp>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
           "Content-Transfer-Encoding: 7bit\r\n\r\n"
           + peers::DemoIso2022Jp(u"会議は火曜日の午後二時からです。\r\nご都合はいかがですか。\r\n"_s);
}

// The composition as its window shows it: the title, the header fields and the text.
QString CompositionText(QMdiSubWindow* window)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    const CTesmoDoc* doc = compositions ? compositions->DocumentOf(window) : nullptr;
    if (!doc)
        return {};
    QString text = window->windowTitle() + u'\n';
    // The fields as the header bar shows them.
    const CTesmoView* view = compositions->ViewOf(*doc);
    ViewHeaderBar* bar = view ? view->HeaderBar() : nullptr;
    if (!bar)
        return text + u"(no header bar)"_s;
    text += u"To: "_s + bar->FieldText(kHeaderToField) + u'\n';
    text += u"Subject: "_s + bar->FieldText(kHeaderSubjectField) + u'\n';
    QString body;
    doc->GetWholeText(body);
    return text + body;
}

// The reply kind the list holds for the row of the subject (its icon is drawn from it); -1 when no
// row shows it.
int ReplyKindOfRow(const UserDriver& user, const QString& subject)
{
    const CRegList* list = TheRegList();
    const qsizetype row = user.ListSubjects().indexOf(subject);
    const int item = list && row >= 0 ? list->RowToItem(int(row)) : -1;
    return item >= 0 ? list->Items()[item].replyState & CRegList::kReplyKindBits : -1;
}

using Reply = Journey;

TEST_F(Reply, AReplySentThroughPostfixLandsInSentAndComesBackOnce)
{
    StartMailServers();
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, {MeetingMail(servers.account.address)}));
    WriteMailAccount();
    // The account signs with a signature of the template store, as the template editor and the
    // account sheet would have set it up.
    EditAccount([](CAccountManeger&, AccountOptions& options) {
        ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"チーム署名"_s, u"--\r\n開発チーム 山本\r\n"_s));
        options.signatureTitle = u"チーム署名"_s;
    });
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"会議の件"_s});
    SelectRow(u"会議の件"_s);

    ASSERT_TRUE(user.ClickToolButton(u"返信"_s));
    QMdiSubWindow* composition = WaitForComposition(u"the reply's composition to open"_s);
    ASSERT_NE(composition, nullptr);
    const QString text = CompositionText(composition);
    EXPECT_TRUE(text.contains(servers.account.address)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Re: 会議の件"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"> 会議は火曜日の午後二時からです。"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"開発チーム 山本"_s)) << "no signature in: " << text.toStdString();
    user.Screenshot(u"reply_composition"_s);

    const int delivered = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.ClickToolButton(u"直ぐ送信"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(delivered + 1)) << "Postfix delivered nothing";
    // The answered message on show carries its replied mark at once.
    EXPECT_TRUE(user.WaitFor([&] { return ReplyKindOfRow(user, u"会議の件"_s) == 1; },
                             u"the answered row to show its replied mark"_s, 10000));

    OpenFolder(u"送信"_s);
    ExpectListed({u"Re: 会議の件"_s});

    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"会議の件"_s, u"Re: 会議の件"_s});
    EXPECT_EQ(user.ListSubjects().count(u"Re: 会議の件"_s), 1) << user.ListRows().join(u'\n').toStdString();
    SelectRow(u"Re: 会議の件"_s);
    user.Screenshot(u"reply_received"_s);
    const QString inbox = TheAccountManager().GetInboxFolderPath(0);
    CMailManeger store;
    const QString index = store.ReadFolderIndex(inbox);
    bool namesOriginal = false;
    for (int n = 0; n < store.CountFolderMessages(inbox, nullptr); ++n)
        namesOriginal |= store.ReadMessageText(inbox, n, index).contains(u"In-Reply-To: <meeting.1@example.jp>"_s);
    EXPECT_TRUE(namesOriginal);

    // The mark was written with the list's own records: it is there after a restart.
    CloseProgram();
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"会議の件"_s});
    EXPECT_EQ(ReplyKindOfRow(user, u"会議の件"_s), 1);
}

}  // namespace
