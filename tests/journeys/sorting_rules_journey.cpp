// A user writes the account's sorting rules on the 振り分け page of the account sheet, opened from
// the message list's pop-up menu and filled by keyboard: invoices go into 経理 and a partner's
// mail gets mark 2. A POP3 receive from Dovecot sorts by them; the rules outlive a restart; their
// export is a UTF-16LE text with CR LF lines that Python reads, and importing it appends them.
// A rule on the フィルタ page deletes advertising on the server without receiving it.
#include "journey.h"

#include "mail/folder_files.h"
#include "rules/filter/wall_page.h"
#include "rules/sorting/dist_dialog.h"
#include "support/child_process.h"
#include "support/folder_check.h"
#include "views/list/reg_list.h"

#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

class SortingRules : public Journey {
protected:
    // The folder of account 1 of that name, made before the start; the inbox beside it.
    void MakeFolders(const QString& name, QString* path, QString* inbox)
    {
        const peers::AccountTableGuard guard;
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        ASSERT_NO_FATAL_FAILURE(MakeFolderOfAccount(name, path));
        *inbox = TheAccountManager().GetAccountFolderPath(0) + u"受信.ctx"_s;
    }

    // A plain message as a server delivers it, with its subject in ISO-2022-JP.
    static QByteArray Message(const QByteArray& from, const QString& subject, int number)
    {
        return "From: " + from + "\r\nTo: demo@example.test\r\nSubject: " + peers::DemoEncodedWord(subject)
               + "\r\nDate: Thu, 17 Dec 2026 09:" + QByteArray::number(10 + number)
               + ":00 +0900\r\nMessage-ID: <rules." + QByteArray::number(number)
               + "@example.jp>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n"
                 "Content-Transfer-Encoding: 7bit\r\n\r\n"
               + peers::DemoIso2022Jp(u"本文です。\r\n"_s);
    }

    // The subjects of the folder's listed messages, each with its mark ("subject:mark"), sorted, as
    // the independent folder check reads them.
    static QStringList SubjectsAndMarks(const QString& folder)
    {
        QString errors;
        const QJsonObject report = peers::CheckFolderFiles(folder, &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        QStringList subjects;
        for (const auto& value : report.value(u"records"_s).toArray()) {
            const QJsonObject record = value.toObject();
            const QString status = record.value(u"status"_s).toString();
            if (status.size() <= FolderStatusRecord::Mark || status[FolderStatusRecord::ReadState] != u'1')
                continue;
            subjects << record.value(u"subject"_s).toString() + u':' + status[FolderStatusRecord::Mark];
        }
        subjects.sort();
        return subjects;
    }

    // The key goes where the keyboard's focus is.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
    static void Keys(Qt::Key key, int times)
    {
        for (int n = 0; n < times; ++n)
            Key(key);
    }
    // The text typed through the input method, as Japanese is typed, over what the field held.
    static void Type(const QString& text)
    {
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Delete);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    }
    // The combo box that has the focus, at the entry of that text (Home, then Down).
    static void ChooseInCombo(const QString& text)
    {
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(combo, nullptr) << "the focus is on no combo box";
        ASSERT_GE(combo->findText(text), 0) << text.toStdString();
        Key(Qt::Key_Home);
        Keys(Qt::Key_Down, combo->findText(text));
        EXPECT_EQ(combo->currentText(), text);
    }

    // The sorting-rule page's first condition and action by their keys: Alt+1 the item, Tab the
    // text, Tab the operator, Alt+M the action.
    static void TypeCondition(const QString& item, const QString& text, const QString& how, const QString& action)
    {
        Key(Qt::Key_1, Qt::AltModifier);
        ChooseInCombo(item);
        Key(Qt::Key_Tab);
        Type(text);
        Key(Qt::Key_Tab);
        ChooseInCombo(how);
        Key(Qt::Key_M, Qt::AltModifier);
        ChooseInCombo(action);
    }

    // Answers the next file dialog with the path. The driver's own answers wait while a step
    // fills a dialog, and this dialog opens inside that step.
    static void AnswerInnerFileDialog(const QString& path)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            if (!name) {
                dialog->reject();
                return;
            }
            name->setFocus(Qt::OtherFocusReason);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll->start(20);
    }

    // The option menu's item, chosen by keyboard: Space on the オプション button opens its menu.
    void ChooseOption(QWidget* page, const QString& item)
    {
        auto* options = page->findChild<QPushButton*>(QString::number(CDistDialog::OptionsId));
        ASSERT_NE(options, nullptr);
        options->setFocus(Qt::TabFocusReason);
        user.ChooseInNextMenu(item);
        QTest::keyClick(options, Qt::Key_Space);
        ASSERT_TRUE(user.MenuChosen(u"the rules' "_s + item));
    }

    // The list's pop-up menu by its key, with the item chosen: the account sheet opens on that item's
    // page, where fill works before OK.
    void OpenSheetFromList(const QString& item, std::function<void(QWidget*)> fill)
    {
        user.AnswerNextModal(u"OK"_s, std::move(fill));
        TheRegList()->setFocus();
        user.ChooseInNextMenu(item);
        ASSERT_TRUE(user.PressKey(Qt::Key_Menu));
        ASSERT_TRUE(user.MenuChosen(u"the list's "_s + item));
        ASSERT_TRUE(user.ModalAnswered(u"the account sheet"_s));
    }

    static QStringList Rows(const QListWidget* list)
    {
        QStringList rows;
        for (int row = 0; list && row < list->count(); ++row)
            rows << list->item(row)->text();
        return rows;
    }
};

TEST_F(SortingRules, RulesTypedOnThePageSortAReceiveAndSurviveRestartExportAndImport)
{
    StartMailServers();
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(
        servers.account.user,
        {Message("billing@example.jp", u"12月分の請求書"_s, 1), Message("tanaka@example.com", u"打ち合わせの日程"_s, 2),
         Message("Alice Baker <alice@example.org>", u"Lunch on Friday"_s, 3),
         Message("shop@example.net", u"請求書の送付について"_s, 4)}));
    WriteMailAccount();
    QString accounting, inbox;
    ASSERT_NO_FATAL_FAILURE(MakeFolders(u"経理"_s, &accounting, &inbox));
    StartProgram();
    OpenFolder(u"受信"_s);

    // 振り分け設定 from the list's pop-up: two rules typed on the page.
    QStringList shown;
    OpenSheetFromList(u"振り分け設定..."_s, [&](QWidget* sheet) {
        QApplication::setActiveWindow(sheet);
        auto* page = sheet->findChild<QWidget*>(u"CDistDialog"_s);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible()) << "the sheet opened on another page";
        page->findChild<QComboBox*>(QString::number(CDistDialog::SetId))->setFocus();
        // 件名 を含む 「請求書」 → 移動 経理
        TypeCondition(u"件名"_s, u"請求書"_s, u"を含む時"_s, u"移動"_s);
        Key(Qt::Key_F, Qt::AltModifier);
        auto* tree = qobject_cast<QTreeWidget*>(QApplication::focusWidget());
        ASSERT_NE(tree, nullptr);
        Key(Qt::Key_Home);
        for (int n = 0; n < 20 && tree->currentItem() && tree->currentItem()->text(0) != u"経理"_s; ++n)
            Key(Qt::Key_Down);
        ASSERT_TRUE(tree->currentItem() && tree->currentItem()->text(0) == u"経理"_s);
        Key(Qt::Key_A, Qt::AltModifier);
        QTest::qWait(300);
        // 差出人 と一致する 「tanaka@example.com」 → マーク 2
        TypeCondition(u"差出人"_s, u"tanaka@example.com"_s, u"と一致する時"_s, u"マーク"_s);
        Key(Qt::Key_X, Qt::AltModifier);
        auto* mark = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_TRUE(mark && mark->objectName() == QString::number(CDistDialog::MarkId));
        Key(Qt::Key_Home);
        Key(Qt::Key_Down);
        Key(Qt::Key_A, Qt::AltModifier);
        QTest::qWait(300);
        shown = Rows(page->findChild<QListWidget*>(QString::number(CDistDialog::ListId)));
    });
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].contains(u"請求書"_s) && shown[0].contains(u"経理"_s)) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(u"tanaka@example.com"_s)) << shown[1].toStdString();
    ASSERT_EQ(GlobalDistManeger().count, 2);

    // The receive sorts: each invoice once in 経理, the partner's mail marked 2 in the inbox.
    Receive();
    EXPECT_EQ(SubjectsAndMarks(accounting), (QStringList{u"12月分の請求書:0"_s, u"請求書の送付について:0"_s}));
    EXPECT_EQ(SubjectsAndMarks(inbox), (QStringList{u"Lunch on Friday:0"_s, u"打ち合わせの日程:2"_s}));

    // A restart keeps the rules; exported, Python reads their lines; imported, they append.
    CloseProgram();
    StartProgram();
    ASSERT_EQ(GlobalDistManeger().count, 2);
    OpenFolder(u"受信"_s);
    const QString exported = home.path() + u"/rules_dist.txt"_s;
    QStringList afterImport;
    OpenSheetFromList(u"振り分け設定..."_s, [&](QWidget* sheet) {
        QApplication::setActiveWindow(sheet);
        auto* page = sheet->findChild<QWidget*>(u"CDistDialog"_s);
        ASSERT_NE(page, nullptr);
        auto* list = page->findChild<QListWidget*>(QString::number(CDistDialog::ListId));
        EXPECT_EQ(Rows(list), shown);
        list->setFocus();
        AnswerInnerFileDialog(exported);
        ChooseOption(page, u"エクスポート..."_s);
        ASSERT_TRUE(QFile::exists(exported));
        // The closed file dialog handed the activation back; the list keeps the keyboard.
        QApplication::setActiveWindow(sheet);
        list->setFocus();
        AnswerInnerFileDialog(exported);
        ChooseOption(page, u"インポート..."_s);
        afterImport = Rows(list);
    });
    EXPECT_EQ(afterImport, shown + shown);
    EXPECT_EQ(GlobalDistManeger().count, 4);

    QByteArray output, errors;
    const QString script
        = u"import sys\n"
          "data = open(sys.argv[1], 'rb').read()\n"
          "assert not data.startswith(b'\\xff\\xfe'), 'a byte-order mark'\n"
          "text = data.decode('utf-16-le')\n"
          "assert text.endswith('\\r\\n') and '\\n' not in text.replace('\\r\\n', ''), 'a line end other than CR LF'\n"
          "sys.stdout.buffer.write('\\n'.join(line.strip() for line in text.split('\\r\\n')).encode('utf-8'))\n"_s;
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, script, exported}, QString(), &output, &errors))
        << errors.toStdString();
    const QStringList lines = QString::fromUtf8(output).split(u'\n');
    for (const QString& rule : shown)
        EXPECT_TRUE(lines.contains(rule.trimmed())) << rule.toStdString() << "\n" << output.toStdString();
}

TEST_F(SortingRules, AFilterRuleDeletesAdvertisingOnTheServer)
{
    StartMailServers();
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user,
                                                     {Message("promo@example.net", u"広告：年末セール"_s, 5),
                                                      Message("tanaka@example.com", u"打ち合わせの日程"_s, 6)}));
    WriteMailAccount();
    // Received mail stays on the server: only the filter deletes there.
    EditAccount([](CAccountManeger&, AccountOptions& options) { options.deleteAfterReceive = 0; });
    StartProgram();
    OpenFolder(u"受信"_s);

    // 振り分け設定 from the list's pop-up, Ctrl+Tab to the next page, フィルタ: 件名 「広告」 >>
    // ロードせずにサーバーから削除.
    QStringList shown;
    OpenSheetFromList(u"振り分け設定..."_s, [&](QWidget* sheet) {
        QApplication::setActiveWindow(sheet);
        sheet->findChild<QWidget*>(u"CDistDialog"_s)
            ->findChild<QComboBox*>(QString::number(CDistDialog::SetId))
            ->setFocus();
        Key(Qt::Key_Tab, Qt::ControlModifier);
        auto* page = sheet->findChild<QWidget*>(u"CWallPage"_s);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible()) << "Ctrl+Tab did not lead to the filter page";
        page->findChild<QComboBox*>(QString::number(CWallPage::ModeId))->setFocus();
        Key(Qt::Key_F, Qt::AltModifier);
        ChooseInCombo(u"常時行う"_s);
        Key(Qt::Key_1, Qt::AltModifier);
        ChooseInCombo(u"件名"_s);
        Key(Qt::Key_Tab);
        Type(u"広告"_s);
        Key(Qt::Key_P, Qt::AltModifier);
        ChooseInCombo(u"ロードせずにサーバーから削除"_s);
        Key(Qt::Key_A, Qt::AltModifier);
        QTest::qWait(300);
        shown = Rows(page->findChild<QListWidget*>(QString::number(CWallPage::ListId)));
    });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(u"広告"_s) && shown[0].contains(u"ロードせずにサーバーから削除"_s))
        << shown[0].toStdString();

    Receive();
    ExpectListed({u"打ち合わせの日程"_s});
    EXPECT_FALSE(user.ListSubjects().contains(u"広告：年末セール"_s));
    QList<quint32> advertising, kept;
    QString error;
    ASSERT_TRUE(servers.servers.dovecot.SearchUids(servers.account.user, u"INBOX"_s, {u"subject"_s, u"広告"_s},
                                                   &advertising, &error))
        << error.toStdString();
    EXPECT_TRUE(advertising.isEmpty());
    ASSERT_TRUE(servers.servers.dovecot.SearchUids(servers.account.user, u"INBOX"_s, {u"subject"_s, u"打ち合わせ"_s},
                                                   &kept, &error))
        << error.toStdString();
    EXPECT_EQ(kept.size(), 1);
}

}  // namespace
