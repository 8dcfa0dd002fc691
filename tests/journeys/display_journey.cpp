// A folder's display properties: on 受信's property sheet the user turns to the 表示 page, drops
// the list's subject tags, orders the folder newest first, replies under "[nnn From]" and paints
// the folder's name red; the list, the tree and a reply follow, and all of it is there again after
// a restart.
#include "journey.h"

#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "mail/folder_property_sheet.h"
#include "views/dialogs/folder_display_props.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace {

// Runs one journey through a folder's display settings, with no mail servers: SetUp writes three
// tagged messages straight into the inbox, and the test then drives the program over two runs. The
// first run changes the settings in the property sheet and checks the list, a reply's subject and
// the folder name's colour. The second run changes nothing, so the colour and list it finds must
// come from what the first one saved.
class Display : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    // The static counter gives each stored message its own Message-ID, display1, display2 and so
    // on. The subject travels as a base64 encoded word because it may hold Japanese text. The hour
    // goes into the Date header without padding, so callers pass two digits.
    static void StoreMail(const QString& folder, const QByteArray& from, const QString& subject, int hour)
    {
        static int number = 0;
        const QByteArray message = "From: " + from + "\nTo: demo@example.test\nSubject: =?UTF-8?B?"
                                   + subject.toUtf8().toBase64() + "?=\nDate: Mon, 01 Jan 2024 "
                                   + QByteArray::number(hour) + ":00:00 +0900\nMessage-ID: <display"
                                   + QByteArray::number(++number) + "@example.jp>\n\n本文です。\n";
        int ruleHit = -1;
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(message), folder, 2,
                                                          nullptr, &ruleHit, true, false));
    }

    void SetUp() override
    {
        Journey::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked again here before mail is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteDemoAccountWithInbox([](const QString& inbox) {
            // The hours 10, 11 and 12 give the messages distinct dates, so newest first is exactly
            // the reverse of this order.
            StoreMail(inbox, "Taro <taro@example.jp>", u"[ml:123] Hello"_s, 10);
            StoreMail(inbox, "hanako@example.jp", u"[ml:124] 会議の件"_s, 11);
            StoreMail(inbox, "jiro@example.jp", u"[ml:125] 来週の予定"_s, 12);
        }));
    }

    // The subject field of the reply's composition.
    QString CompositionSubject(QMdiSubWindow* window) const
    {
        CompositionTemplate* compositions = TheCompositionTemplate();
        const CTesmoDoc* doc = compositions ? compositions->DocumentOf(window) : nullptr;
        const CTesmoView* view = doc ? compositions->ViewOf(*doc) : nullptr;
        ViewHeaderBar* bar = view ? view->HeaderBar() : nullptr;
        // A missing link anywhere in the chain yields an empty string, so the caller's comparison
        // fails instead of dereferencing null.
        return bar ? bar->FieldText(kHeaderSubjectField) : QString();
    }
};

// 0x00BBGGRR 0x0000FF: red.
const QColor kRed(255, 0, 0);

TEST_F(Display, TheFoldersDisplayPageDropsTagsOrdersTheListRepliesUnderTheSenderAndPaintsTheName)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"[ml:123] Hello"_s, u"[ml:124] 会議の件"_s, u"[ml:125] 来週の予定"_s});

    // The answer is registered before the command runs, so it is ready when the sheet opens.
    user.AnswerNextModal(u"OK"_s, [](QWidget* sheetWidget) {
        auto* sheet = qobject_cast<CFolderPropertyPS*>(sheetWidget);
        ASSERT_NE(sheet, nullptr);
        // The user clicks the page's tab.
        auto* page = sheet->findChild<CPryPage*>();
        ASSERT_NE(page, nullptr);
        sheet->Tabs()->setCurrentWidget(page);
        // The page's controls carry their decimal ids as object names.
        const auto combo = [page](int id) { return page->findChild<QComboBox*>(QString::number(id)); };
        combo(CPryPage::kDisplayTagId)->setCurrentText(u"削除"_s);
        combo(CPryPage::kReplyTagId)->setCurrentText(u"[nnn From]"_s);
        combo(CPryPage::kReplyMarkId)->setCurrentText(u"付加しない"_s);
        combo(CPryPage::kBaseOrderId)->setCurrentText(u"新着順"_s);
        // The colour dialog's choice: red, applied.
        page->colors[CPryPage::kFolderText] = 0x0000FFu;
        // The check box id is offset by the same index that picks the colour slot, so both refer
        // to the folder's name.
        page->findChild<QCheckBox*>(QString::number(CPryPage::kFirstApplyId + CPryPage::kFolderText))->setChecked(true);
    });
    ASSERT_TRUE(user.RunCommand(CFolderTree::ID_FOLDER_PROPERTIES));
    ASSERT_TRUE(user.ModalAnswered(u"the folder property sheet"_s));

    // Stored at 12, 11 and 10 o'clock, with the leading "[ml:nnn] " gone.
    const QStringList newestFirst = {u"来週の予定"_s, u"会議の件"_s, u"Hello"_s};
    ASSERT_TRUE(user.WaitFor([&] { return user.ListSubjects() == newestFirst; },
                             u"the list to show the subjects untagged, newest first"_s, 10000))
        << user.ListSubjects().join(u", "_s).toStdString();
    user.Screenshot(u"display_properties_applied"_s);

    SelectRow(u"Hello"_s);
    ASSERT_TRUE(user.ClickToolButton(u"返信"_s));
    QMdiSubWindow* composition = WaitForComposition(u"the reply's composition to open"_s);
    ASSERT_NE(composition, nullptr);
    // 123 comes from the stored subject's "[ml:123]", although the list no longer shows it, and
    // Taro from the sender's display name. No "Re:" appears because the reply mark was set to
    // 付加しない.
    EXPECT_EQ(CompositionSubject(composition), u"[123 Taro] Hello"_s);
    composition->close();

    // The name shows red while another folder is selected.
    OpenFolder(u"送信"_s);
    EXPECT_GT(user.FolderNamePixels(u"受信"_s, kRed), 0);
    CloseProgram();

    StartProgram();
    // Checked before 受信 is opened, since opening it selects it.
    EXPECT_GT(user.FolderNamePixels(u"受信"_s, kRed), 0);
    OpenFolder(u"受信"_s);
    ASSERT_TRUE(user.WaitFor([&] { return user.ListSubjects() == newestFirst; },
                             u"the list to keep its display after a restart"_s, 10000))
        << user.ListSubjects().join(u", "_s).toStdString();
    user.Screenshot(u"display_properties_after_restart"_s);
}

}  // namespace
