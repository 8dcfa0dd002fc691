// A message waiting in 送信\待ち is edited again from the edit menu: its composition carries the
// recipients, the subject, the text and the attached file; the drafts hold it at once and the
// outbox no longer does. Sent through Postfix it arrives once and leaves the drafts. A sent
// message edited again while its composition is open brings that composition forward.
#include "journey.h"

#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "transport/com_info.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace {

class ReEdit : public Journey {
protected:
    // A message of the program's own with an attached file, stored as the later-send stores it:
    // in its transfer form, the store keeping the attachment as a file.
    void StoreOwnMessage(const QString& folder, const QString& subject, const QString& extraLines)
    {
        const QString boundary = u"----=_reedit"_s;
        const QString text
            = u"From: demo <"_s + servers.account.address + u">\r\nTo: "_s + servers.account.address
              + u"\r\nSubject: "_s + QString::fromLatin1(peers::DemoEncodedWord(subject))
              + u"\r\nDate: Mon, 14 Dec 2026 09:12:00 +0900\r\n"_s + extraLines
              + u"MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\""_s + boundary + u"\"\r\n\r\n--"_s
              + boundary
              + u"\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"_s
              + QString::fromLatin1(peers::DemoIso2022Jp(u"議題は添付のとおりです。\r\n"_s)) + u"--"_s + boundary
              + u"\r\nContent-Type: text/plain; name=\"agenda.txt\"\r\n"_s
                u"Content-Disposition: attachment; filename=\"agenda.txt\"\r\n\r\n1. budget\r\n2. schedule\r\n--"_s
              + boundary + u"--\r\n"_s;
        const std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
        ASSERT_TRUE(TheMailManager().StoreLocalMessage(job.get(), text, folder, 1, nullptr, false));
    }
    // The folder's stored records with the subject, those taken out but not yet purged included.
    static int MessagesWith(const QString& folder, const QString& subject)
    {
        CMailManeger store;
        const QString index = store.ReadFolderIndex(folder);
        int found = 0;
        for (int n = 0; n < store.CountFolderMessages(folder, nullptr); ++n)
            found += store.GetHeaderPart(store.ReadMessageText(folder, n, index), true).contains(subject) ? 1 : 0;
        return found;
    }
    static std::vector<CTesmoDoc*> Compositions()
    {
        CompositionTemplate* compositions = TheCompositionTemplate();
        return compositions ? compositions->Documents() : std::vector<CTesmoDoc*>();
    }
};

TEST_F(ReEdit, AnOutboxMessageMovesIntoADraftAndIsSentOnce)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    const QString outbox = CurrentFolderSet.waiting;
    const QString drafts = CurrentFolderSet.drafts;
    ASSERT_NO_FATAL_FAILURE(StoreOwnMessage(outbox, u"会議資料"_s, QString()));
    OpenFolder(u"待ち"_s);
    ExpectListed({u"会議資料"_s});
    SelectRow(u"会議資料"_s);

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REEDIT_MESSAGE));
    ASSERT_NE(WaitForComposition(u"the composition of the waiting message"_s), nullptr);
    ASSERT_EQ(Compositions().size(), 1u);
    CTesmoDoc* doc = Compositions().front();
    const ParsedMessageRecord& fields = doc->HeaderSet();
    EXPECT_EQ(fields.subject, u"会議資料"_s);
    ASSERT_EQ(fields.toCount, 1);
    EXPECT_TRUE(fields.to[0].contains(servers.account.address));
    ASSERT_EQ(fields.attachmentCount, 1);
    EXPECT_TRUE(fields.attachmentPaths[0].endsWith(u"agenda.txt"_s)) << fields.attachmentPaths[0].toStdString();
    QString body;
    doc->GetWholeText(body);
    EXPECT_TRUE(body.contains(u"議題は添付のとおりです。"_s)) << body.toStdString();
    // The drafts hold it; the outbox does not.
    EXPECT_EQ(MessagesWith(drafts, u"会議資料"_s), 1);
    EXPECT_TRUE(user.WaitFor([&] { return MessagesWith(outbox, u"会議資料"_s) == 0; },
                             u"the waiting message to leave the outbox"_s));
    EXPECT_FALSE(user.ListSubjects().contains(u"会議資料"_s));
    user.Screenshot(u"reedit_composition"_s);

    const int delivered = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.ClickToolButton(u"直ぐ送信"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(delivered + 1)) << "Postfix delivered nothing";
    // The draft is taken out (the list no longer shows it; its record waits for the purge).
    OpenFolder(u"草稿"_s);
    EXPECT_TRUE(user.WaitFor([&] { return !user.ListSubjects().contains(u"会議資料"_s); },
                             u"the draft to go once the message is sent"_s));
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"会議資料"_s});
    EXPECT_EQ(user.ListSubjects().count(u"会議資料"_s), 1) << user.ListRows().join(u'\n').toStdString();
}

TEST_F(ReEdit, ASentMessageOpenAlreadyBringsItsCompositionForward)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    const QString sent = CurrentFolderSet.sent;
    ASSERT_NO_FATAL_FAILURE(StoreOwnMessage(sent, u"週報"_s, u"X-Korvi-MessageId: weekly.1\r\n"_s));
    OpenFolder(u"送信"_s);
    ExpectListed({u"週報"_s});
    SelectRow(u"週報"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REEDIT_MESSAGE));
    ASSERT_NE(WaitForComposition(u"the composition of the sent message"_s), nullptr);
    ASSERT_EQ(Compositions().size(), 1u);
    EXPECT_EQ(Compositions().front()->storedCopyId, u"weekly.1"_s);
    // The sent message stays where it is.
    EXPECT_EQ(MessagesWith(sent, u"週報"_s), 1);

    OpenFolder(u"送信"_s);
    SelectRow(u"週報"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REEDIT_MESSAGE));
    EXPECT_EQ(Compositions().size(), 1u);
    EXPECT_TRUE(user.WaitFor([&] { return TheCompositionTemplate()->ActiveDocument() == Compositions().front(); },
                             u"the open composition to come forward"_s));
}

}  // namespace
