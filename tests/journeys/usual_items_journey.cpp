// The composer's usual-items pane: in a new message the pane lists 常用アドレス from the account's
// book; the user takes the focus to it, Enter on 山田 太郎 puts "山田 太郎"<address> into To, Ctrl+Enter on
// 佐藤 花子 into Cc, Enter on a fixed body writes it before the signature. Sent through Postfix,
// the message comes back and Python's email reads the same To, Cc and body. A second message,
// typed into and closed with 保存確認せずに閉じる, goes without a question and leaves 草稿 as it was.
#include "journey.h"

#include "addressbook/address_book.h"
#include "addressbook/adr_maneger.h"
#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "editor/view/tesmo_tree_window.h"
#include "foundation/account_paths.h"
#include "support/child_process.h"
#include "views/message/view_document.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTest>

#include <iostream>
#include <memory>

namespace {

const QString kSubject = u"常用アイテムから宛先"_s;
const QString kGreetingTitle = u"挨拶"_s;
const QString kGreeting = u"いつもお世話になっております。\r\n"_s;
const QString kSignature = u"--\r\n営業部 山本\r\n"_s;

const char kReadBack[] = R"(
import email, email.policy, sys
with open(sys.argv[1], 'rb') as f:
    m = email.message_from_binary_file(f, policy=email.policy.default)
print('SUBJECT', m['Subject'])
print('TO', m['To'])
print('CC', m['Cc'])
body = m.get_body(preferencelist=('plain',)).get_content()
print('BODY', repr(body))
)";

class UsualItems : public Journey {
protected:
    QMdiSubWindow* NewComposition()
    {
        const int before = int(user.OtherWindowTitles().size());
        if (!user.RunCommand(kFileNewCommand))
            return nullptr;
        QMdiSubWindow* composition = nullptr;
        user.WaitFor(
            [&] {
                const QList<QMdiSubWindow*> children = user.Frame()->MdiArea()->subWindowList();
                if (int(user.OtherWindowTitles().size()) <= before)
                    return false;
                for (QMdiSubWindow* child : children) {
                    if (!qobject_cast<CChildFrame*>(child))
                        composition = child;
                }
                return composition != nullptr;
            },
            u"the new message to open"_s, 10000);
        return composition;
    }
    // Puts the pane's current item on the entry with label and presses the key as the user does,
    // having walked there with the arrow keys.
    bool ChooseInPane(CTesmoTree* tree, const QString& label, Qt::KeyboardModifiers modifiers)
    {
        tree->setFocus(Qt::TabFocusReason);
        if (!user.WaitFor([&] { return tree->hasFocus(); }, u"the pane to take the focus"_s, 5000))
            return false;
        // From the top, down through the shown rows (opening closed ones) until the entry is the
        // current one.
        user.PressKey(Qt::Key_Home);
        for (int step = 0; step < 50 && tree->currentIndex().data().toString() != label; ++step) {
            const QModelIndex current = tree->currentIndex();
            if (tree->model()->hasChildren(current) && !tree->isExpanded(current))
                user.PressKey(Qt::Key_Right);
            else
                user.PressKey(Qt::Key_Down);
        }
        if (tree->currentIndex().data().toString() != label) {
            ADD_FAILURE() << "the pane shows no " << label.toStdString();
            return false;
        }
        return user.PressKey(Qt::Key_Return, modifiers);
    }
};

TEST_F(UsualItems, AddressesAndAFixedBodyFromThePaneGoOutAsPutIn)
{
    StartMailServers();
    WriteMailAccount();
    const QString address = servers.account.address;
    EditAccount([&](CAccountManeger&, AccountOptions& options) {
        ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"署名"_s, kSignature));
        options.signatureTitle = u"署名"_s;
        ASSERT_TRUE(CTemplateManeger::WriteBodyContent(kGreetingTitle, kGreeting));
        CTemplateManeger& store = TheTemplateManager();
        store.bodies.count = 1;
        store.bodies.titles[0] = kGreetingTitle;
        ASSERT_TRUE(store.SaveBodyIndex());
        // The usual book: both people reach the account's own mailbox on the test server.
        auto book = std::make_unique<AddressBookRecord>();
        book->name = QString::fromUtf16(kDefaultBookName);
        book->count = 3;
        book->display[0] = u"山田 太郎"_s;
        book->address[0] = address;
        book->display[1] = u"取引先"_s;
        book->address[1] = u"\t"_s;
        book->display[2] = u"佐藤 花子\t\t取引先"_s;
        book->address[2] = address;
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(*book));
    });
    StartProgram();
    QMdiSubWindow* composition = NewComposition();
    ASSERT_NE(composition, nullptr);
    auto* tree = composition->findChild<CTesmoTree*>();
    ASSERT_TRUE(tree && tree->isVisible()) << "the composition has no usual-items pane";
    ASSERT_GE(tree->model()->rowCount(), 1);
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), u"常用アドレス"_s);
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    auto* cc = composition->findChild<QLineEdit*>(QString::number(kHeaderCcField));
    auto* subject = composition->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
    ASSERT_TRUE(to && cc && subject);

    QTest::mouseClick(subject, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return subject->hasFocus(); }, u"the subject to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(kSubject));

    ASSERT_TRUE(ChooseInPane(tree, u"山田 太郎"_s, Qt::NoModifier));
    // The name holds a blank, which separates the field's entries: it goes in quotes, the address
    // right behind it.
    EXPECT_EQ(to->text(), u"\"山田 太郎\"<"_s + address + u'>');
    ASSERT_TRUE(ChooseInPane(tree, u"佐藤 花子"_s, Qt::ControlModifier));
    EXPECT_EQ(cc->text(), u"\"佐藤 花子\"<"_s + address + u'>');
    ASSERT_TRUE(ChooseInPane(tree, kGreetingTitle, Qt::NoModifier));
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTexts().join(u'\n').contains(u"お世話になって"_s); },
                             u"the fixed body to be in the text"_s, 5000));
    const QString text = user.OtherWindowTexts().join(u'\n');
    EXPECT_LT(text.indexOf(u"いつもお世話に"_s), text.indexOf(u"営業部 山本"_s)) << text.toStdString();
    // The status bar follows the caret: the line pane shows five digits, the column pane three.
    const QStringList panes = user.StatusPanes();
    EXPECT_TRUE(panes.filter(QRegularExpression(u"^\\d{5}$"_s)).size() == 1
                && panes.filter(QRegularExpression(u"^\\d{3}$"_s)).size() >= 1)
        << panes.join(u'|').toStdString();
    user.Screenshot(u"usual_items_composer"_s);

    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(SendNowCommandId));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().isEmpty(); }, u"the composition to close"_s, 10000));
    const QList<quint32> uids = servers.servers.dovecot.MessageUids(servers.account.user, u"INBOX"_s);
    ASSERT_FALSE(uids.isEmpty());
    const QByteArray delivered = servers.servers.dovecot.StoredMessage(servers.account.user, u"INBOX"_s, uids.last());
    const QString copy = home.path() + u"/delivered.eml"_s;
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(delivered);
    }
    QByteArray output;
    QByteArray errors;
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, QString::fromLatin1(kReadBack), copy}, QString(), &output,
                                  &errors, 60000))
        << errors.toStdString();
    const QString read = QString::fromUtf8(output);
    EXPECT_TRUE(read.contains(u"SUBJECT "_s + kSubject + u'\n')) << read.toStdString();
    EXPECT_TRUE(read.contains(u"TO 山田 太郎 <"_s + address + u">\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"CC 佐藤 花子 <"_s + address + u">\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"いつもお世話になっております。\\n"_s)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"営業部 山本"_s)) << read.toStdString();
    std::cout << read.toStdString();

    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({kSubject});
    SelectRow(kSubject);
    ExpectShown(u"いつもお世話になっております。"_s);

    // A second message, typed into, closed without the save question: nothing goes to 草稿.
    QMdiSubWindow* second = NewComposition();
    ASSERT_NE(second, nullptr);
    auto* secondSubject = second->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
    ASSERT_TRUE(secondSubject);
    QTest::mouseClick(secondSubject, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return secondSubject->hasFocus(); }, u"the subject to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"書きかけ"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.TypeText(u"保存しない本文"_s));
    // The program runs in this process: its own tables name the folder.
    const QString draftsPath = GetAccountDraftsBoxPath(0);
    const bool draftsExisted = QFileInfo::exists(draftsPath);
    QByteArray draftsBefore;
    if (draftsExisted) {
        QFile file(draftsPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        draftsBefore = file.readAll();
    }
    ASSERT_TRUE(user.RunCommand(33223));
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().isEmpty(); },
                             u"the modified message to close without a question"_s, 10000));
    EXPECT_TRUE(user.AnsweredModalTexts().isEmpty()) << user.AnsweredModalTexts().join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo::exists(draftsPath), draftsExisted);
    if (draftsExisted) {
        QFile file(draftsPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), draftsBefore);
    }
}

}  // namespace
