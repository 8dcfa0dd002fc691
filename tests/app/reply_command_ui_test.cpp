// The reply commands of the running program: a message selected in the inbox is answered through
// the menu's command, and the composition that opens carries what the reply builders, the account's
// settings, the folder's properties and the template store give it.

#include "started_app.h"

#include "app/composition_template.h"
#include "app/menu_bar.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_properties.h"
#include "mail/parsed_message_record.h"
#include "platform/beep.h"
#include "shell/main_frame.h"
#include "support/demo_data_folder.h"
#include "transport/account_file.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>

namespace {

// Drives the reply commands of a started program and checks the compositions they open. The tests
// store messages in the inbox, select rows with ShowInboxSelecting, issue the reply and read the
// newest of Compositions. Signatures, reply headers, quote marks and folder properties are shared
// state that must be in place before the reply is issued. A new composition comes to the front and
// takes the menu's commands with it, so the mail window is brought forward before a further menu
// reply. Refusals show only as beeps, counted here.
int Beeps = 0;
// Installed as a plain function without arguments, so its count has to live outside the fixture;
// SetUp sets it back to 0.
void CountBeep()
{
    ++Beeps;
}

QByteArray JapaneseMessage(const QByteArray& extraHeaders, const QString& subject, const QByteArray& id)
{
    // The extra headers go in as they are, so each must end with its own CRLF. The id is given
    // without angle brackets, which are added here. The two body lines are what the tests look for
    // in the quotes.
    return "From: " + peers::DemoEncodedWord(u"山田 太郎"_s) + " <taro.yamada@example.jp>\r\n"
           + extraHeaders + "Subject: " + peers::DemoEncodedWord(subject) + "\r\n"
           + "Date: Mon, 14 Dec 2026 09:12:00 +0900\r\nMessage-ID: <" + id + ">\r\n"
           + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
             "Content-Transfer-Encoding: 7bit\r\n\r\n"
           + peers::DemoIso2022Jp(u"会議は火曜日の午後二時からです。\r\nご都合はいかがですか。\r\n"_s);
}

class ReplyCommandTest : public StartedApp {
protected:
    void SetUp() override
    {
        // The program has to run first: the inbox path below comes from its account manager.
        StartApp(true);
        previousBeep = platform::SetRefusalBeep(&CountBeep);
        Beeps = 0;
        inbox = TheAccountManager().GetInboxFolderPath(0);
        own = peers::DemoAccount().address.toUtf8();
    }
    void TearDown() override
    {
        platform::SetRefusalBeep(previousBeep);
        StartedApp::TearDown();
    }

    // Files the message as received mail without any server. A failed assertion ends only this
    // helper, not the test that called it.
    void Store(const QByteArray& message)
    {
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, TransferForm(message), inbox, 0, nullptr, nullptr,
                                                          false, false));
    }
    // The inbox shown in the list with the first count rows selected (all of them for -1).
    void ShowInboxSelecting(int count)
    {
        CRegList* list = app->mailWindow->List();
        ASSERT_NE(list, nullptr);
        app->mailWindow->Tree()->SelectFolderByPath(inbox, true);
        list->LoadFolderList(inbox, true);
        // Whatever loading the list may have selected is cleared, so that the count asserted below
        // is exact.
        list->selectionModel()->clearSelection();
        const int rows = count < 0 ? list->GetRowCount() : count;
        ASSERT_LE(rows, list->GetRowCount());
        // Select adds to the selection instead of replacing it, so the rows pile up, and the Rows
        // flag widens the one cell to its whole row.
        for (int row = 0; row < rows; ++row)
            list->selectionModel()->select(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_EQ(list->GetSelectedCount(), rows);
        MailWindowToFront();
    }
    // The mail window in front again, as when the user clicks in its list.
    void MailWindowToFront()
    {
        app->mainFrame->MdiArea()->setActiveSubWindow(app->mailWindow);
        // Lets the change of window be handled before a test asks for the state of a command.
        QCoreApplication::processEvents();
    }
    // False when there is no menu bar, when the command is disabled or when Dispatch declines. A
    // successful Run therefore also proves that the command was enabled; a test of a disabled one
    // has to call Dispatch itself.
    bool Run(int command)
    {
        MenuBar* menus = TheMenuBar(*app);
        return menus && menus->CommandState(command).enabled && menus->Dispatch(command);
    }
    static std::vector<CTesmoDoc*> Compositions() { return TheCompositionTemplate()->Documents(); }
    static QString TextOf(const CTesmoDoc& doc)
    {
        QString text;
        doc.GetWholeText(text);
        return text;
    }
    // The record keeps its recipients as an array with a separate count; a count of 0 gives an
    // empty list.
    static QStringList List(const QString* entries, int count) { return QStringList(entries, entries + count); }

    platform::RefusalBeepFunction previousBeep = nullptr;
    QString inbox;
    QByteArray own;
};

TEST_F(ReplyCommandTest, AReplyCarriesTheSenderTheQuoteAndTheAccountsSignature)
{
    Store(JapaneseMessage("To: " + own + "\r\n", u"会議の件"_s, "meeting.1@example.jp"));
    // The signature takes two steps: its text is stored under a title, and the account then names
    // that title.
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"いつもの"_s, u"--\r\nデモ 花子\r\n"_s));
    const ScopedSetting signature(DefaultAccountOptions.signatureTitle, u"いつもの"_s);
    ShowInboxSelecting(1);

    ASSERT_TRUE(Run(CMainFrame::ID_REPLY));
    ASSERT_EQ(Compositions().size(), 1u);
    const CTesmoDoc& doc = *Compositions().front();
    const ParsedMessageRecord& header = doc.HeaderSet();
    // The sender arrived as an encoded word and must appear decoded, with the address kept.
    EXPECT_EQ(List(header.to, header.toCount).join(u','), u"山田 太郎 <taro.yamada@example.jp>"_s);
    EXPECT_EQ(header.subject, u"Re: 会議の件"_s);
    // The sent reply names the message it answers.
    EXPECT_EQ(header.parentId, u"<meeting.1@example.jp>"_s);
    EXPECT_TRUE(header.references.contains(u"<meeting.1@example.jp>"_s)) << header.references.toStdString();
    const QString text = TextOf(doc);
    // Both body lines are quoted, each with the mark in front and CRLF between them.
    EXPECT_TRUE(text.contains(u"> 会議は火曜日の午後二時からです。\r\n> ご都合はいかがですか。"_s))
        << text.toStdString();
    // Checked at the end of the text, so the signature has to follow the quote.
    EXPECT_TRUE(text.endsWith(u"--\r\nデモ 花子\r\n"_s)) << text.toStdString();
    // Titled by kind and number unless SubjectTitleForOther asks for the subject.
    EXPECT_TRUE(doc.Title().startsWith(u"返信"_s)) << doc.Title().toStdString();
    // Once sent, the answered message is marked as replied to.
    EXPECT_EQ(doc.replyKind, 1u);
    EXPECT_EQ(doc.parentFolderPath, inbox);
    EXPECT_EQ(Beeps, 0);
}

TEST_F(ReplyCommandTest, AReplyToAllCarriesTheOtherRecipientsButNotTheUser)
{
    Store(JapaneseMessage("To: " + own + ", jiro@example.jp\r\nCc: Hanako <hanako@example.jp>\r\n", u"会議の件"_s,
                          "meeting.2@example.jp"));
    ShowInboxSelecting(1);

    ASSERT_TRUE(Run(CMainFrame::ID_REPLY_ALL));
    ASSERT_EQ(Compositions().size(), 1u);
    const ParsedMessageRecord& header = Compositions().front()->HeaderSet();
    // To and Cc are joined because the test asks only that each person is there and the user is
    // not, wherever the reply puts them.
    const QString recipients = (List(header.to, header.toCount) + List(header.cc, header.ccCount)).join(u'\n');
    EXPECT_TRUE(recipients.contains(u"taro.yamada@example.jp"_s)) << recipients.toStdString();
    EXPECT_TRUE(recipients.contains(u"jiro@example.jp"_s)) << recipients.toStdString();
    EXPECT_TRUE(recipients.contains(u"hanako@example.jp"_s)) << recipients.toStdString();
    EXPECT_FALSE(recipients.contains(QString::fromUtf8(own))) << recipients.toStdString();

    // The plain reply answers the sender alone.
    MailWindowToFront();
    ASSERT_TRUE(Run(CMainFrame::ID_REPLY));
    ASSERT_EQ(Compositions().size(), 2u);
    const ParsedMessageRecord& plain = Compositions().back()->HeaderSet();
    // The same message now gives one recipient, though it names two more people besides the user.
    EXPECT_EQ(plain.toCount, 1);
    EXPECT_EQ(plain.ccCount, 0);
}

TEST_F(ReplyCommandTest, MoreMessagesThanOneCommandOpensBeepAndOpenTheLimit)
{
    // Each message has its own id and subject, so the inbox shows twelve separate rows.
    for (int n = 1; n <= 12; ++n)
        Store(
            JapaneseMessage("To: " + own + "\r\n", u"件 %1"_s.arg(n), "many." + QByteArray::number(n) + "@example.jp"));
    const ScopedSetting limit(UnitOpeningCount, 10);
    ShowInboxSelecting(-1);
    ASSERT_EQ(app->mailWindow->List()->GetSelectedCount(), 12);

    ASSERT_TRUE(Run(CMainFrame::ID_REPLY));
    // One beep for the whole command, not one for each of the two messages left over.
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Compositions().size(), 10u);
    for (const CTesmoDoc* doc : Compositions())
        EXPECT_TRUE(doc->HeaderSet().subject.startsWith(u"Re: 件 "_s)) << doc->HeaderSet().subject.toStdString();
}

TEST_F(ReplyCommandTest, AFoldersEmptyMarkDropsTheSignatureForThatFolderOnly)
{
    Store(JapaneseMessage("To: " + own + "\r\n", u"会議の件"_s, "meeting.3@example.jp"));
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"いつもの"_s, u"--\r\nデモ 花子\r\n"_s));
    const ScopedSetting signature(DefaultAccountOptions.signatureTitle, u"いつもの"_s);
    // The mark for an empty value is itself a setting, so it is fixed here to the same text that
    // the folder's signature carries below.
    const ScopedSetting empty(DollarEmpty, u"$EMPTY"_s);
    FolderPropertyRecord properties;
    properties.replySignature = u"$EMPTY"_s;
    ASSERT_TRUE(CFolderPropertyManeger().SaveProperties(inbox, properties));
    ShowInboxSelecting(1);

    ASSERT_TRUE(Run(CMainFrame::ID_REPLY));
    ASSERT_EQ(Compositions().size(), 1u);
    const QString withoutSignature = TextOf(*Compositions().front());
    // The quote must still be there: only the signature is dropped, not the rest of the text.
    EXPECT_TRUE(withoutSignature.contains(u"> 会議は火曜日"_s)) << withoutSignature.toStdString();
    EXPECT_FALSE(withoutSignature.contains(u"デモ 花子"_s)) << withoutSignature.toStdString();
    // The folder's choice counts for this reply alone and must not be written into the account's
    // options.
    EXPECT_EQ(DefaultAccountOptions.signatureTitle, u"いつもの"_s);

    // Without the folder's value the account's own signature is there again.
    ASSERT_TRUE(CFolderPropertyManeger().SaveProperties(inbox, FolderPropertyRecord()));
    MailWindowToFront();
    ASSERT_TRUE(Run(CMainFrame::ID_REPLY));
    ASSERT_EQ(Compositions().size(), 2u);
    EXPECT_TRUE(TextOf(*Compositions().back()).endsWith(u"--\r\nデモ 花子\r\n"_s));
}

TEST_F(ReplyCommandTest, TheAccountsQuoteMarkAndReplyHeaderShapeTheQuoteUnlessTheFolderSetsItsOwn)
{
    Store(JapaneseMessage("To: " + own + "\r\n", u"会議の件"_s, "meeting.5@example.jp"));
    ASSERT_TRUE(CTemplateManeger::WriteReplyHeaderContent(u"丁寧"_s, u"以下、引用いたします。\r\n%B"_s));
    const ScopedSetting header(DefaultAccountOptions.replyHeaderTemplate, u"丁寧"_s);
    // The mark is stored between double quotes that do not show in the result: the quoted line
    // starts with the bar and the space. The folder's mark below is given without quotes.
    const ScopedSetting mark(DefaultAccountOptions.replyQuoteMark, u"\"| \""_s);
    struct Case {
        const char* name;
        QString folderMark;
        QString quoted;
    };
    const Case cases[] = {
        {"the account's", QString(), u"| 会議は火曜日の午後二時からです。"_s},
        {"the folder's", u"# "_s, u"# 会議は火曜日の午後二時からです。"_s},
    };
    ShowInboxSelecting(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderPropertyRecord properties;
        // An empty mark in the first case means the folder sets none, so the account's applies; in
        // the second the folder's wins over it.
        properties.replyQuoteMark = c.folderMark;
        ASSERT_TRUE(CFolderPropertyManeger().SaveProperties(inbox, properties));
        MailWindowToFront();
        // Compositions of earlier rounds stay open, so the count is compared with the one before:
        // 0 to 1, then 1 to 2.
        const size_t before = Compositions().size();
        ASSERT_TRUE(Run(CMainFrame::ID_REPLY));
        ASSERT_EQ(Compositions().size(), before + 1);
        const QString text = TextOf(*Compositions().back());
        // The stored header text must open the reply, ahead of the quote.
        EXPECT_TRUE(text.startsWith(u"以下、引用いたします。"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.quoted)) << text.toStdString();
        EXPECT_EQ(DefaultAccountOptions.replyQuoteMark, u"\"| \""_s);
    }
}

TEST_F(ReplyCommandTest, AGivenTextIsQuotedInsteadOfTheBodyUnlessTheMarkAsksForTheViewsSelection)
{
    Store(JapaneseMessage("To: " + own + "\r\n", u"会議の件"_s, "meeting.6@example.jp"));
    struct Case {
        const char* name;
        QString accountMark;
        QStringList quoted;
        QStringList unquoted;
    };
    const Case cases[] = {
        {"the given text alone", u"\"> \""_s, {u"> ご都合は"_s}, {u"会議は火曜日"_s}},
        // Nothing is selected in the reading view, which the mark asks for: the given text is
        // dropped, and the whole body is quoted with the mark that follows %y.
        {"%y without a selection", u"\"%y| \""_s, {u"| 会議は火曜日"_s, u"| ご都合は"_s}, {u"%y"_s}},
    };
    ShowInboxSelecting(1);
    // Only the second line of the body, so the first line's absence or presence tells whether the
    // given text or the whole body was quoted.
    const QString given = u"ご都合はいかがですか。\r\n"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scoped to the round, so each case starts with its own mark.
        const ScopedSetting mark(DefaultAccountOptions.replyQuoteMark, c.accountMark);
        const size_t before = Compositions().size();
        // Called on the frame itself because a menu command carries only its number and could not
        // pass the text.
        ASSERT_EQ(app->mainFrame->ReplyFromMailWindow(0, &given), 1);
        ASSERT_EQ(Compositions().size(), before + 1);
        const QString text = TextOf(*Compositions().back());
        for (const QString& quoted : c.quoted)
            EXPECT_TRUE(text.contains(quoted)) << quoted.toStdString() << " not in:\n" << text.toStdString();
        for (const QString& unquoted : c.unquoted)
            EXPECT_FALSE(text.contains(unquoted)) << unquoted.toStdString() << " in:\n" << text.toStdString();
        // The mark must come out as it went in, %y included, even when the reply works with a
        // shorter one.
        EXPECT_EQ(DefaultAccountOptions.replyQuoteMark, c.accountMark);
    }
}

TEST_F(ReplyCommandTest, TheReplyCommandsAreEnabledWhileAMessageIsSelected)
{
    Store(JapaneseMessage("To: " + own + "\r\n", u"会議の件"_s, "meeting.4@example.jp"));
    MenuBar* menus = TheMenuBar(*app);
    ASSERT_NE(menus, nullptr);
    ShowInboxSelecting(0);
    EXPECT_FALSE(menus->CommandState(CMainFrame::ID_REPLY).enabled);
    EXPECT_FALSE(menus->CommandState(CMainFrame::ID_REPLY_ALL).enabled);
    // Sent past the disabled state on purpose: with nothing selected it must open no composition.
    menus->Dispatch(CMainFrame::ID_REPLY);
    EXPECT_TRUE(Compositions().empty());

    ShowInboxSelecting(1);
    EXPECT_TRUE(menus->CommandState(CMainFrame::ID_REPLY).enabled);
    EXPECT_TRUE(menus->CommandState(CMainFrame::ID_REPLY_ALL).enabled);

    // A composition in front that is a message, not a plain file, has no reply of its own.
    ASSERT_TRUE(Run(CMainFrame::ID_REPLY));
    ASSERT_EQ(Compositions().size(), 1u);
    // The new composition has to become the active window before the menu is asked again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(menus->CommandState(CMainFrame::ID_REPLY).enabled);
    // Reached anyway (a key, a posted command), the reply beeps and leaves the list's message be.
    ASSERT_TRUE(menus->Dispatch(CMainFrame::ID_REPLY));
    // Dispatch reports success although the reply is refused, so the beep is the only sign. The
    // count runs from the start of the test, so the earlier dispatch without a selection made no
    // sound.
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Compositions().size(), 1u);
    // With a composition in front its account's index is returned, here 0; with the mail window in
    // front, as below, it is -1.
    EXPECT_EQ(app->mainFrame->GetActiveComposerAccount(), 0);
    EXPECT_NE(app->mainFrame->GetActiveComposerEditView(), nullptr);

    // The mail window brought forward takes the command again.
    app->mainFrame->ActivateMailWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(app->mainFrame->MdiArea()->currentSubWindow(), app->mailWindow);
    EXPECT_EQ(app->mainFrame->GetActiveComposerAccount(), -1);
    EXPECT_TRUE(menus->CommandState(CMainFrame::ID_REPLY).enabled);
}

}  // namespace
