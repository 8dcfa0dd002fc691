// The message list's questions about server uploads and attached files, as the program's boxes
// show them: the rebuilt upload to a server mailbox, the refusal while a closed thread is
// selected, and a copied attachment over an existing file.

#include "app/message_box_window.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/screenshot_support.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void ShootBox(const QString& name, const QString& text, unsigned flags)
{
    const std::unique_ptr<QMessageBox> box(MakeScreenMessageBox(text, ApplicationTitle(), flags, nullptr));
    box->show();
    Shoot(box.get(), name);
    box->close();
}

TEST(ListServerScreenshots, TheListsQuestionsAboutTheServerAndAttachedFiles)
{
    ShootBox(u"list_reconstruct_to_server_35275"_s, StringTableText(ReconstructToServerStringId),
             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    ShootBox(u"list_closed_thread_refusal_59946"_s, StringTableText(ClosedThreadInSelectionStringId),
             MB_OK | MB_ICONWARNING);
    ShootBox(u"list_overwrite_attachment_59802"_s,
             FormatStringById(OverwriteExistingFileStringId,
                              u"/home/taro/.korvi/Attachment/20261215_084500_k3x9qa/議事録 2026-12.pdf"_s),
             MB_YESNO | MB_ICONQUESTION);
}

}  // namespace
