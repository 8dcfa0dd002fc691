// The message list's commands on a received message: a mark from the menu shows in the marked
// count and stays in the folder's status file, the forwarded icon is set, the message is exported
// to a mailbox file, and rereading it as received (its dialog answered by keyboard) stores it
// once more into the inbox.
#include "journey.h"
#include "foundation/mailer_settings.h"

#include "mail/folder_paths.h"
#include "platform/code_page_932.h"
#include "resources/string_ids.h"
#include "views/list/reg_list.h"

#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int kMarkThreeCommand = CRegList::ID_MARK_FIRST + 2;
constexpr int kForwardedCommand = CRegList::ID_REPLY_KIND_FIRST + 1;

class ListCommands : public Journey {
protected:
    CRegList* List() const { return user.MailWindow() ? user.MailWindow()->List() : nullptr; }
    // The record of the selected row.
    const MessageListRecord* Selected() const
    {
        CRegList* list = List();
        if (!list || list->GetSelectedCount() != 1)
            return nullptr;
        const int item = list->RowToItem(list->GetNextSelectedRow(-1));
        return item >= 0 ? &list->Items()[item] : nullptr;
    }
    // The status file of the shown folder, one line a message.
    QStringList StatusLines() const
    {
        QFile file(List()->GetFolderPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
            .split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    // The rereading dialog's choice is kept in the settings.
    ScopedSetting<int> rereadType{RereadType};
    ScopedSetting<int> rereadCharset{RereadAcs};
    ScopedSetting<QString> saveFolder{InitialSaveMailDir};
    ScopedSetting<int> saveType{SaveMailType};
    ScopedSetting<int> saveSeparator{SaveSepType};
};

TEST_F(ListCommands, MarkingSettingTheForwardedIconExportingAndRereadingAMessage)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"資料を送ります"_s});
    SelectRow(u"資料を送ります"_s);

    // Mark 3 from the menu: the marked count shows it, the status file keeps it.
    ASSERT_TRUE(user.RunCommand(kMarkThreeCommand));
    ASSERT_NE(Selected(), nullptr);
    EXPECT_EQ(Selected()->mark, 3);
    EXPECT_EQ(List()->MarkedCount(), 1);
    EXPECT_TRUE(user.StatusPanes().contains(u"  1"_s)) << user.StatusPanes().join(u'|').toStdString();
    EXPECT_EQ(StatusLines().filter(QRegularExpression(u"^...3"_s)).size(), 1) << StatusLines().join(u'|').toStdString();

    // The forwarded icon, over whatever reply kind it had.
    ASSERT_TRUE(user.RunCommand(kForwardedCommand));
    EXPECT_EQ(Selected()->replyState & CRegList::kReplyKindBits, 2);
    user.Screenshot(u"list_marked_and_forwarded"_s);

    // Export: the message goes to a Unix mailbox in code page 932.
    const QString saved = QDir(folder).filePath(u"保存.mbx"_s);
    user.AnswerNextFileDialog(saved);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_EXPORT));
    ASSERT_TRUE(user.ModalAnswered(u"the export's save dialog"_s));
    QByteArray savedBytes;
    ASSERT_TRUE(user.WaitFor(
        [&] {
            QFile file(saved);
            savedBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return !savedBytes.isEmpty();
        },
        u"the exported file"_s));
    EXPECT_TRUE(savedBytes.startsWith("From ")) << savedBytes.left(80).toStdString();
    EXPECT_TRUE(savedBytes.contains(platform::StringToCp932Bytes(u"打ち合わせの日程表を添付します"_s)));

    // Rereading: the dialog chooses the body by keyboard; the message is stored once more as
    // received, and the receiving rules see it again.
    const qsizetype before = user.ListSubjects().count(u"資料を送ります"_s);
    user.AnswerNextModal(u"OK"_s, [this](QWidget* dialog) {
        QApplication::setActiveWindow(dialog);
        // From the source button, the arrow key moves to the body button and checks it.
        ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    });
    ASSERT_TRUE(user.RunCommand(CRegList::ID_REREAD));
    ASSERT_TRUE(user.ModalAnswered(u"the rereading dialog"_s));
    EXPECT_EQ(RereadType, 1);
    ASSERT_TRUE(user.WaitFor([&] { return user.ListSubjects().count(u"資料を送ります"_s) == before + 1; },
                             u"the reread message to be listed once more"_s))
        << user.ListRows().join(u'\n').toStdString();
}

}  // namespace
