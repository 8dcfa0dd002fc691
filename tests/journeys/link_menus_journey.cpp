// Links in a received message: in the reading view the user right-clicks a web address and opens
// it in the browser (the desktop gets exactly that link), right-clicks a mail address and writes
// to it, and right-clicks the id on the References line and is taken to the message it names.
// Links of other kinds are never opened: the status bar says why. No servers: the mail is stored
// before the program starts, as a receive stores it.
#include "journey.h"

#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/link_rules.h"
#include "editor/view/memo_copy_dialog.h"
#include "editor/view/tesmo_ev_window.h"
#include "mail/account_flags.h"
#include "support/recording_desktop_starter.h"
#include "transport/account_table.h"
#include "views/message/tesmo_view.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

namespace {

const QString kLinkPlanSubject = u"旅程のご案内"_s;
const QString kLinkReplySubject = u"Re: 旅程のご案内"_s;
const QString kLinkHostileSubject = u"怪しいお知らせ"_s;
const QString kLinkWebAddress = u"https://example.jp/ryokou/plan.html"_s;
const QString kLinkMailAddress = u"sato@example.jp"_s;
// 会議 and よろしくお願いします, percent-encoded as a page or a message writes them.
const QString kLinkMailto
    = u"mailto:sato@example.jp?subject=%E4%BC%9A%E8%AD%B0&body=%E3%82%88%E3%82%8D%E3%81%97%E3%81%8F"_s;
const QString kLinkMailtoSubject = u"会議の連絡先"_s;

class LinkMenus : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            Store(inbox, kLinkPlanSubject, 9, "<plan@example.jp>", {}, u"三日目の予定を送ります。\n"_s);
            Store(inbox, kLinkReplySubject, 10, "<reply@example.jp>", "References: <plan@example.jp>\n",
                  u"詳しくは "_s + kLinkWebAddress + u" をご覧ください。\n連絡先: "_s + kLinkMailAddress
                      + u" までどうぞ。\n"_s);
            Store(inbox, kLinkMailtoSubject, 12, "<mailto@example.jp>", {},
                  u"お問い合わせは "_s + kLinkMailto + u" へ。\n"_s);
            Store(inbox, kLinkHostileSubject, 11, "<hostile@example.jp>", {},
                  u"file:///tmp/run.sh\ntelnet://example.jp/\nhttps://example.jp/"_s + QString(10000, u'a') + u"\n"_s);
        }));
        // The reading view shows the whole header, References line included.
        WriteProfile(u"Mailer"_s, u"RegulateViewHeader"_s, u"1"_s);
    }

    static void Store(const QString& inbox, const QString& subject, int hour, const QByteArray& id,
                      const QByteArray& extraHeader, const QString& body)
    {
        const QByteArray message = "From: =?UTF-8?B?" + u"山田"_s.toUtf8().toBase64()
                                   + "?= <yamada@example.jp>\nTo: demo@example.test\nSubject: =?UTF-8?B?"
                                   + subject.toUtf8().toBase64() + "?=\nDate: Mon, 01 Jan 2024 "
                                   + QByteArray::number(hour) + ":00:00 +0900\nMessage-ID: " + id + "\n"
                                   + extraHeader
                                   + "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                                     "Content-Transfer-Encoding: 8bit\n\n"
                                   + body.toUtf8();
        int ruleHit = -1;
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(message), inbox, 2,
                                                          nullptr, &ruleHit, true, false));
    }

    CTesmoEV* ReadingWindow() const
    {
        CTesmoView* view = user.MailWindow() ? user.MailWindow()->View() : nullptr;
        return view && view->Editor() ? qobject_cast<CTesmoEV*>(view->Editor()->Widget()) : nullptr;
    }

    // Right-clicks the reading view on the first character of text, choosing item in the menu
    // that opens.
    void RightClickAndChoose(const QString& text, const QString& item)
    {
        CTesmoEV* window = ReadingWindow();
        ASSERT_NE(window, nullptr);
        QString whole;
        window->Document().GetWholeText(whole);
        const qsizetype at = whole.indexOf(text);
        ASSERT_GE(at, 0) << whole.toStdString();
        TextCell cell;
        window->ColumnRowOfOffset(std::uint32_t(at), cell);
        const QPoint point = window->ColumnRowToPoint(cell) + QPoint(window->CharWidth() / 2, window->RowHeight() / 2);
        user.ChooseInNextMenu(item);
        QTest::mouseClick(window->viewport(), Qt::RightButton, {}, point);
        ASSERT_TRUE(user.MenuChosen(item));
        QApplication::processEvents();
    }

    QMdiSubWindow* Composition() const
    {
        for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList()) {
            if (!qobject_cast<CChildFrame*>(child))
                return child;
        }
        return nullptr;
    }
};

TEST_F(LinkMenus, URLAddressAndReferencedIdOfAReceivedMessage)
{
    RecordingDesktopStarter desktop;
    StartProgram();
    OpenFolder(u"受信"_s);
    SelectRow(kLinkReplySubject);
    ExpectShown(u"連絡先"_s);
    user.Screenshot(u"link_menus_reading_view"_s);

    // The web address goes to the desktop as it stands, as its one argument.
    RightClickAndChoose(kLinkWebAddress, u"ブラウザで開く"_s);
    ASSERT_TRUE(user.WaitFor([&] { return !desktop.starts.isEmpty(); }, u"the browser to be started"_s));
    EXPECT_EQ(desktop.starts.last().arguments, QStringList{kLinkWebAddress});

    // The address: a composition to it.
    RightClickAndChoose(kLinkMailAddress, u"この宛先へメッセージ作成"_s);
    QMdiSubWindow* composition = WaitForComposition(u"the composition to the address"_s);
    ASSERT_NE(composition, nullptr);
    const CTesmoDoc* doc = TheCompositionTemplate()->DocumentOf(composition);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->HeaderSet().to[0].contains(kLinkMailAddress)) << doc->HeaderSet().to[0].toStdString();
    composition->close();
    QApplication::processEvents();
    user.Frame()->ActivateMailWindow();

    // The id on the References line: the message it names is selected.
    SelectRow(kLinkReplySubject);
    ExpectShown(u"連絡先"_s);
    RightClickAndChoose(u"<plan@example.jp>"_s, u"このIdのメッセージへ"_s);
    ASSERT_TRUE(
        user.WaitFor([&] { return user.SelectedSubject() == kLinkPlanSubject; }, u"the referred message selected"_s))
        << user.SelectedSubject().toStdString();
}

// A mailto link clicked once in the reading view (clicks act on mail addresses when
// EnSCForEmail is on): a new message to its address, with its subject and body decoded.
TEST_F(LinkMenus, AClickedMailtoLinkFillsToSubjectAndBody)
{
    WriteProfile(u"Mailer"_s, u"EnSCForEmail"_s, u"1"_s);
    StartProgram();
    OpenFolder(u"受信"_s);
    SelectRow(kLinkMailtoSubject);
    ExpectShown(u"お問い合わせ"_s);
    CTesmoEV* window = ReadingWindow();
    ASSERT_NE(window, nullptr);
    QString whole;
    window->Document().GetWholeText(whole);
    const qsizetype at = whole.indexOf(kLinkMailAddress);
    ASSERT_GE(at, 0) << whole.toStdString();
    TextCell cell;
    window->ColumnRowOfOffset(std::uint32_t(at + 2), cell);
    const QPoint point = window->ColumnRowToPoint(cell) + QPoint(window->CharWidth() / 2, window->RowHeight() / 2);
    QTest::mouseClick(window->viewport(), Qt::LeftButton, {}, point);
    QMdiSubWindow* composition = WaitForComposition(u"the composition of the mailto link"_s);
    ASSERT_NE(composition, nullptr);
    const CTesmoDoc* doc = TheCompositionTemplate()->DocumentOf(composition);
    ASSERT_NE(doc, nullptr);
    const ParsedMessageRecord& header = doc->HeaderSet();
    ASSERT_GE(header.toCount, 1);
    EXPECT_EQ(header.to[0], kLinkMailAddress);
    EXPECT_EQ(header.subject, u"会議"_s);
    QString text;
    doc->GetWholeText(text);
    EXPECT_TRUE(text.contains(u"よろしく"_s)) << text.toStdString();
    user.Screenshot(u"link_menus_mailto_composition"_s);
}

TEST_F(LinkMenus, LinksOfOtherKindsAreNeverOpened)
{
    RecordingDesktopStarter desktop;
    StartProgram();
    OpenFolder(u"受信"_s);
    SelectRow(kLinkHostileSubject);
    ExpectShown(u"telnet"_s);
    struct Case {
        QString link;
        QString why;
    };
    const Case cases[] = {
        {u"file:///tmp/run.sh"_s, LinkRefusalText(LinkVerdict::CopyOnly)},
        {u"telnet://example.jp/"_s, LinkRefusalText(LinkVerdict::CopyOnly)},
        {u"https://example.jp/aaaa"_s, LinkRefusalText(LinkVerdict::TooLong)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        RightClickAndChoose(c.link, u"ブラウザで開く"_s);
        EXPECT_TRUE(desktop.starts.isEmpty()) << desktop.starts.last().arguments.join(u' ').toStdString();
        EXPECT_TRUE(user.WaitFor([&] { return user.StatusPanes().join(u'\n').contains(c.why); },
                                 u"the status bar to say why"_s))
            << user.StatusPanes().join(u'\n').toStdString();
    }
}

// メモ帳へコピー: a phrase selected in the reading view becomes a memo in the memo-pad account's
// inbox (here the demo account's own), with the subject the user gives it.
TEST_F(LinkMenus, ASelectedPhraseIsCopiedToTheMemoPad)
{
    StartProgram();
    TheAccountManager().SetAccountFlag(0, true, kFlagMemoPad);
    OpenFolder(u"受信"_s);
    SelectRow(kLinkReplySubject);
    ExpectShown(u"連絡先"_s);
    CTesmoEV* window = ReadingWindow();
    ASSERT_NE(window, nullptr);
    QString whole;
    window->Document().GetWholeText(whole);
    const qsizetype at = whole.indexOf(u"連絡先"_s);
    ASSERT_GE(at, 0);
    window->SelectInsertedRange(std::uint32_t(at), std::uint32_t(at) + 2, false, false);

    QString offered;
    user.AnswerNextModal(u"OK"_s, [&offered](QWidget* dialog) {
        auto* subject = dialog->findChild<QLineEdit*>(QString::number(CMemoCopyDialog::SubjectEditId));
        auto* body = dialog->findChild<QPlainTextEdit*>(QString::number(CMemoCopyDialog::BodyEditId));
        ASSERT_TRUE(subject && body);
        offered = body->toPlainText();
        subject->setText(u"メモ: 連絡先"_s);
    });
    ASSERT_TRUE(user.RunCommand(CopyToMemoPadCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the memo dialog"_s));
    EXPECT_TRUE(offered.endsWith(u"連絡先"_s)) << offered.toStdString();
    EXPECT_TRUE(offered.contains(u"Subject:"_s)) << "the header is quoted first";
    ASSERT_TRUE(
        user.WaitFor([&] { return user.ListSubjects().contains(u"メモ: 連絡先"_s); }, u"the memo in the inbox"_s))
        << user.ListSubjects().join(u" / "_s).toStdString();
    TheAccountManager().SetAccountFlag(0, false, kFlagMemoPad);
}

}  // namespace
