// The editor's own dialogs rendered offscreen beside the other windows' pictures, with Japanese
// and English data: the file dialog in its open and save forms, a document's properties, the
// folder choice for a new message and the attachment list.

#include "editor/document/attachment_dialog.h"
#include "editor/document/new_by_this_dialog.h"
#include "editor/document/prop_dialog.h"
#include "editor/document/tesmo_file_dialog.h"
#include "platform/modal.h"
#include "support/screenshot_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A folder of a few Japanese and English files for the file dialog to list.
class SampleFolder {
public:
    SampleFolder()
    {
        for (const QString& name : {u"議事録_2024年4月.txt"_s, u"見積書（株式会社サンプル）.txt"_s, u"README.txt"_s,
                                    u"meeting-notes.txt"_s}) {
            QFile file(dir_.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("sample\r\n");
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Shoots a dialog that runs through DoModal, then lets it answer Cancel.
template <typename Dialog>
void ShootDoModal(Dialog& dialog, const QString& name)
{
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        Shoot(&dialog, name);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

}  // namespace

TEST(EditorDialogScreenshots, FileDialogOpenForm)
{
    SampleFolder folder;
    CTesmoFileDialog dialog(true, u"txt"_s, {}, u"テキスト ファイル (*.txt);;すべてのファイル (*)"_s);
    dialog.setDirectory(folder.path());
    dialog.OnInitDialog();
    dialog.resize(720, 460);
    dialog.show();
    // The folder is listed by a background reader.
    Pump(300);
    Shoot(&dialog, u"tesmo_file_dialog_open"_s);
}

TEST(EditorDialogScreenshots, FileDialogSaveForm)
{
    SampleFolder folder;
    CTesmoFileDialog dialog(false, u"txt"_s, u"来週の打ち合わせについて.txt"_s,
                            u"テキスト ファイル (*.txt);;すべてのファイル (*)"_s);
    dialog.setDirectory(folder.path());
    dialog.currentCode = int(FileCodeJis);
    dialog.currentLineEnd = int(FileLineEndLf);
    dialog.OnInitDialog();
    dialog.resize(720, 460);
    dialog.show();
    Pump(300);
    Shoot(&dialog, u"tesmo_file_dialog_save"_s);
}

TEST(EditorDialogScreenshots, DocumentProperties)
{
    DocumentProperties properties;
    properties.name = u"来週の打ち合わせについて.txt"_s;
    properties.path = u"/home/taro/文書/来週の打ち合わせについて.txt"_s;
    properties.fileSize = 5321;
    properties.created = QDateTime(QDate(2024, 4, 1), QTime(9, 30, 0));
    properties.modified = QDateTime(QDate(2024, 4, 3), QTime(17, 5, 42));
    properties.code = int(FileCodeShiftJis);
    properties.lineEnd = int(FileLineEndCrLf);
    properties.displayRows = 128;
    properties.lines = 96;
    properties.editSize = 10644;
    CPropDialog dialog(properties);
    dialog.show();
    Shoot(&dialog, u"prop_dialog"_s);
}

TEST(EditorDialogScreenshots, FolderChoiceForANewMessage)
{
    CNewByThisDialog dialog;
    dialog.m_folder = u"/home/taro/Korvi/Account1/仕事/Project Alpha/見積.ctx"_s;
    ShootDoModal(dialog, u"new_by_this_dialog"_s);
}

TEST(EditorDialogScreenshots, AttachmentList)
{
    CAttachmentDialog dialog;
    dialog.m_paths = {u"/home/taro/文書/見積書_2024年4月.pdf"_s, u"/home/taro/Pictures/site-photo-001.jpg"_s,
                      u"/home/taro/文書/議事録（第3回）.docx"_s};
    ShootDoModal(dialog, u"attachment_dialog"_s);
}
