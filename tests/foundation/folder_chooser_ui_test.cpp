/*
 * Checks that BrowseForFolder returns the picked folder on accept and an empty string on cancel,
 * with a driver answering the modal dialog.
 */
#include "foundation/folder_chooser_widgets.h"

#include "support/modal_dialog_driver.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FolderChooser, ChosenFolderOrEmptyWhenCancelled)
{
    QTemporaryDir root;
    const QString start = root.filePath(u"受信 フォルダ"_s);
    ASSERT_TRUE(QDir().mkpath(start));
    {
        ModalDialogDriver driver([](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), u"フォルダを選択してください。"_s);
            dialog->reject();
        });
        EXPECT_TRUE(BrowseForFolder(start, nullptr).isEmpty());
        // One inspection proves the dialog really opened, so the empty result comes from the
        // cancel.
        EXPECT_EQ(driver.inspected, 1);
    }
    ModalDialogDriver driver([](QDialog*) {}, ModalDialogDriver::Then::Accept);
    EXPECT_EQ(BrowseForFolder(start, nullptr), start);
}

}  // namespace
