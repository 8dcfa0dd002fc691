// Registering a fixed body from the menu, and the customize dialog: in a new message the user opens
// 定型本文の登録, types the title 「挨拶」 and its text, adds it and closes with OK; the ".bdy" file holds
// the text as UTF-16LE with CR LF, "body.inx" names it, and the message's usual-items pane lists it.
// Then カスタマイズ opens on ユーザーツール, the user walks with Ctrl+Tab to その他, types tab positions
// and closes with OK: the program keeps them.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/customize_command.h"
#include "app/template_commands.h"
#include "editor/template/fixed_text_dialog.h"
#include "editor/template/template_store.h"
#include "editor/view/tesmo_tree_window.h"
#include "settings/customize/another_dialog.h"
#include "settings/customize/custom_dp_dialog.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class TemplateRegistration : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
    }
    bool NeedsServers() const override { return false; }

    // The labels of the pane's items, walked depth first.
    static QStringList PaneLabels(CTesmoTree* pane)
    {
        QStringList labels;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < pane->model()->rowCount(parent); ++row) {
                const QModelIndex index = pane->model()->index(row, 0, parent);
                labels << index.data().toString();
                walk(index);
            }
        };
        walk({});
        return labels;
    }
};

TEST_F(TemplateRegistration, AFixedBodyIsStoredAndListedAndCustomizeKeepsTabPositions)
{
    StartProgram();
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    CTesmoTree* pane = nullptr;
    ASSERT_TRUE(user.WaitFor(
        [&] {
            pane = user.Frame()->findChild<CTesmoTree*>();
            return pane != nullptr && pane->isVisible();
        },
        u"the new message's usual-items pane"_s));
    EXPECT_FALSE(PaneLabels(pane).contains(u"挨拶"_s));

    const QString text = u"いつもお世話になっております。\n営業部の山田です。"_s;
    user.AnswerNextModal(u"OK"_s, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"定型本文の登録"_s);
        auto* title = dialog->findChild<QLineEdit*>(QString::number(kTemplateTitleEditId));
        auto* content = dialog->findChild<QPlainTextEdit*>(QString::number(kTemplateContentEditId));
        ASSERT_TRUE(title && content);
        title->setFocus();
        user.TypeText(u"挨拶"_s);
        content->setFocus();
        user.TypeText(u"いつもお世話になっております。"_s);
        QTest::keyClick(content, Qt::Key_Return);
        user.TypeText(u"営業部の山田です。"_s);
        auto* add = dialog->findChild<QPushButton*>(QString::number(kTemplateAddButtonId));
        ASSERT_TRUE(add);
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Space);
    });
    ASSERT_TRUE(user.RunCommand(kRegisterBodiesCommand));
    ASSERT_TRUE(user.ModalAnswered(u"定型本文の登録"_s));

    QFile file(DataFolders.templateFolder + u"挨拶.bdy"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no .bdy file";
    const QString stored = QString(text).replace(u"\n"_s, u"\r\n"_s);
    EXPECT_EQ(file.readAll(), QByteArray(reinterpret_cast<const char*>(stored.utf16()), stored.size() * 2));
    QFile index(DataFolders.templateFolder + u"body.inx"_s);
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains(QByteArray(reinterpret_cast<const char*>(u"挨拶"), 4)));
    EXPECT_TRUE(PaneLabels(pane).contains(u"挨拶"_s)) << PaneLabels(pane).join(u", "_s).toStdString();
    user.Screenshot(u"template_registration_pane"_s);

    user.AnswerNextModal(u"OK"_s, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"カスタマイズ"_s);
        auto* tree = dialog->findChild<QTreeWidget*>(QString::number(CCustomDP::TreeId));
        ASSERT_TRUE(tree);
        tree->setFocus();
        for (int step = 0; step < 3 && tree->currentItem()->text(0) != u"その他"_s; ++step)
            QTest::keyClick(tree, Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(tree->currentItem()->text(0), u"その他"_s);
        auto* tabs = dialog->findChild<QLineEdit*>(QString::number(CAnotherDialog::TabPositionTextId));
        ASSERT_TRUE(tabs && tabs->isVisible());
        tabs->setFocus();
        tabs->selectAll();
        QTest::keyClicks(tabs, u"4,8,12,"_s);
    });
    ASSERT_TRUE(user.RunCommand(kCustomizeCommand));
    ASSERT_TRUE(user.ModalAnswered(u"カスタマイズ"_s));
    EXPECT_EQ(TabPosition, (QList<int>{3, 7, 11}));
}

}  // namespace
