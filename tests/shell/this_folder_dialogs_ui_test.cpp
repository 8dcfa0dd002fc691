// The parameter dialogs of このフォルダを開く and この画面レイアウトで表示: what they show, their
// keyboard (Enter takes OK, Esc cancels), the macro parameters they write and read back, and one
// picture each.

#include "shell/this_folder_dialogs.h"

#include "platform/modal.h"
#include "support/dialog_keyboard.h"
#include "support/screenshot_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The accepted dialog's record goes into a second, blank dialog, so the path compared at the end
// can only have come from the bytes.
TEST(ThisFolderDialog, ShowsTheFolderAndTakesItsPathBackFromAMacro)
{
    CThisFolder dialog;
    dialog.folderPath = u"/data/demo/Account1/仕事/会議.ctx"_s;
    dialog.accountName = u"デモ"_s;
    dialog.displayPath = u"仕事\\会議"_s;
    // DoModal blocks until the dialog closes, so the checks are queued beforehand and run inside
    // its event loop. The closing key must stay last: without it DoModal would not return.
    QTimer::singleShot(0, &dialog, [&] {
        auto* folder = dialog.findChild<QLineEdit*>(QString::number(CThisFolder::kFolderEditId));
        ASSERT_NE(folder, nullptr);
        // The text is the account name, a backslash and displayPath; folderPath is not shown.
        EXPECT_EQ(folder->text(), u"デモ\\仕事\\会議"_s);
        Shoot(&dialog, u"dialog_1594_this_folder"_s);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);

    const QByteArray data = dialog.WriteMacroParameter();
    // Two bytes per UTF-16 unit, low byte first, and two more: this path's 29 units give 60 bytes.
    EXPECT_EQ(data.size(), dialog.folderPath.size() * 2 + 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(data.constData()), quint16(u'/'));
    CThisFolder played;
    ASSERT_TRUE(played.ReadMacroParameter(data));
    EXPECT_EQ(played.folderPath, dialog.folderPath);
    // An empty or cut record names no folder.
    EXPECT_FALSE(played.ReadMacroParameter(QByteArray(2, '\0')));
    // One byte is less than a single UTF-16 unit.
    EXPECT_FALSE(played.ReadMacroParameter(QByteArray(1, 'x')));
}

TEST(ThisLayoutDialog, EscapeCancelsAndTheLayoutRoundTrips)
{
    CThisLayoutDialog dialog;
    dialog.layout = {1, 0, 220, 180, 124};
    QTimer::singleShot(0, &dialog, [&] {
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* label : labels)
            texts << label->text();
        EXPECT_TRUE(texts.contains(u"現在の画面（フォルダ、リスト、ビュー）レイアウトで表示します。"_s));
        EXPECT_TRUE(texts.contains(u"(注) 本機能は操作記録しマクロ化して使用します。"_s));
        Shoot(&dialog, u"dialog_277_this_layout"_s);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);

    const QByteArray data = dialog.WriteMacroParameter();
    // Six 32-bit fields: the five layout values in order, so 220, the third, lies at offset 8,
    // then a zero at offset 20.
    ASSERT_EQ(data.size(), 24);
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 8), 220u);
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 20), 0u);
    CThisLayoutDialog played;
    ASSERT_TRUE(played.ReadMacroParameter(data));
    EXPECT_EQ(played.layout, dialog.layout);
    // Five values need 20 bytes, so 19 cut into the last one and the read must refuse.
    EXPECT_FALSE(played.ReadMacroParameter(data.left(19)));
}

}  // namespace
