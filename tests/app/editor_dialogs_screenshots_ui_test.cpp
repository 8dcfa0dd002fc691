// The editor's own dialogs rendered offscreen beside the other windows' pictures, with Japanese
// and English data: the file dialog in its open and save forms, a document's properties, the
// folder choice for a new message, the attachment list and the registration of signatures and
// extra headers.

#include "editor/document/attachment_dialog.h"
#include "editor/document/new_by_this_dialog.h"
#include "editor/document/prop_dialog.h"
#include "editor/document/tesmo_file_dialog.h"
#include "editor/template/exheader_dialog.h"
#include "editor/template/sign_dialog.h"
#include "foundation/account_records.h"
#include "foundation/data_folder.h"
#include "platform/modal.h"
#include "support/screenshot_support.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A folder of a few Japanese and English files for the file dialog to list.
class SampleFolder {
public:
    // Writes the four names as real files on disk, eight bytes each ("sample" plus CR and LF).
    // They are opened without the Text flag, so Qt leaves the line end as written.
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
    // Deletes the folder and its files when the object goes. Both file dialog tests therefore
    // declare their SampleFolder before the dialog: locals are destroyed in reverse order, so the
    // folder outlasts the dialog that lists it.
    QTemporaryDir dir_;
};

// Shoots a dialog that runs through DoModal, then lets it answer Cancel.
template <typename Dialog>
void ShootDoModal(Dialog& dialog, const QString& name)
{
    // Queued before DoModal because that call returns only once the dialog is answered; the zero
    // timer fires inside the dialog's own event loop. Without the reject() the test would wait
    // there for a user.
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        Shoot(&dialog, name);
        dialog.reject();
    });
    // The Cancel answer shows that the dialog was ended by the reject() above and not by some
    // other way out.
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

}  // namespace

TEST(EditorDialogScreenshots, FileDialogOpenForm)
{
    SampleFolder folder;
    CTesmoFileDialog dialog(true, u"txt"_s, {}, u"テキスト ファイル (*.txt);;すべてのファイル (*)"_s);
    dialog.setDirectory(folder.path());
    // Called by hand, since this test puts the dialog up with show() and not through DoModal. The
    // directory is set before it.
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
    // The code and line end are chosen before OnInitDialog, so the dialog has them from its set-up
    // onwards and the picture can show a choice made by the caller.
    dialog.currentCode = int(FileCodeJis);
    dialog.currentLineEnd = int(FileLineEndLf);
    dialog.OnInitDialog();
    dialog.resize(720, 460);
    dialog.show();
    // The same wait as in the open form; a picture taken at once could show an empty list.
    Pump(300);
    Shoot(&dialog, u"tesmo_file_dialog_save"_s);
}

TEST(EditorDialogScreenshots, DocumentProperties)
{
    // Sample figures that agree with no real file. Rows (128) and lines (96) differ on purpose of
    // the picture: two equal numbers could not be told apart there.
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
    // No Pump here, unlike the file dialog tests: the properties were handed over whole in the
    // constructor and no folder has to be listed first.
    Shoot(&dialog, u"prop_dialog"_s);
}

TEST(EditorDialogScreenshots, FolderChoiceForANewMessage)
{
    CNewByThisDialog dialog;
    // Just a text for the dialog to show; the test creates no such folder.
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

namespace {

// A template folder of its own and two accounts, for the registration dialogs.
class RegistrationData {
public:
    // The old folder is copied in the initialiser list, before the body overwrites the global
    // DataFolders.templateFolder.
    RegistrationData() : savedFolder_(DataFolders.templateFolder)
    {
        DataFolders.templateFolder = dir_.path() + u"/Template/"_s;
        QDir().mkpath(DataFolders.templateFolder);
        CAccountManeger& table = TheAccountManager();
        // Each slot is saved and then reset to a default one, so that only the two accounts set
        // below are in use, whatever the table held before.
        for (int i = 0; i < kMaxAccounts; ++i) {
            savedSlots_[size_t(i)] = *table.Slot(i);
            *table.Slot(i) = AccountTableSlot();
        }
        const std::array<std::tuple<int, QString, QString, QString>, 2> accounts{
            {{0, u"仕事"_s, u"山田 太郎"_s, u"t.yamada@example.co.jp"_s},
             {1, u"Private"_s, u"Taro Yamada"_s, u"taro@example.net"_s}}};
        // The first element is the slot number: "仕事" goes to slot 0 and "Private" to slot 1.
        for (const auto& [index, name, display, address] : accounts) {
            AccountTableSlot* slot = table.Slot(index);
            slot->inUse = 1;
            slot->accountName = name;
            slot->displayName = display;
            slot->mailAddress = address;
        }
    }
    // Puts the globals back. The body runs before the members are destroyed, so the template
    // folder setting has left the temporary folder by the time dir_ deletes it.
    ~RegistrationData()
    {
        DataFolders.templateFolder = savedFolder_;
        for (int i = 0; i < kMaxAccounts; ++i)
            *TheAccountManager().Slot(i) = savedSlots_[size_t(i)];
    }

private:
    QTemporaryDir dir_;
    QString savedFolder_;
    std::array<AccountTableSlot, kMaxAccounts> savedSlots_;
};

}  // namespace

TEST(EditorDialogScreenshots, SignatureRegistration)
{
    // Not named again, but it must stay alive for the whole test: its lifetime is what keeps the
    // temporary template folder and the sample accounts in place. Declared first, it is destroyed
    // after the dialog.
    const RegistrationData data;
    CTemplateManeger::WriteSignatureContent(u"仕事用"_s,
                                            u"-- \r\n株式会社サンプル 営業部\r\n山田 太郎 <t.yamada@example.co.jp>\r\n"
                                            u"TEL 03-1234-5678"_s);
    CTemplateManeger::WriteSignatureContent(u"Private"_s, u"-- \r\nTaro Yamada\r\nhttps://example.net/~taro"_s);
    CTemplateManeger::WriteSignatureContent(u"短い署名"_s, u"-- 山田"_s);
    CSignDialog dialog;
    // The same three titles as written above, so that each entry has a stored text behind it.
    dialog.m_titles = {u"仕事用"_s, u"Private"_s, u"短い署名"_s};
    dialog.m_selectedTitle = u"仕事用"_s;
    ShootDoModal(dialog, u"sign_dialog"_s);
}

TEST(EditorDialogScreenshots, ExtraHeaderRegistration)
{
    const RegistrationData data;
    CTemplateManeger::WriteExtraHeaderContent(u"新製品プロジェクト"_s, u"X-Project: 新製品\r\nX-Priority: 3\r\n"_s);
    CTemplateManeger::WriteExtraHeaderContent(u"Mailing list"_s, u"X-ML-Name: sample-users\r\n"_s);
    CExheaderDialog dialog;
    dialog.m_titles = {u"新製品プロジェクト"_s, u"Mailing list"_s};
    dialog.m_selectedTitle = u"新製品プロジェクト"_s;
    // Sender and index belong together: this is the display name and address that RegistrationData
    // gave slot 0.
    dialog.m_from = u"山田 太郎 <t.yamada@example.co.jp>"_s;
    dialog.m_accountIndex = 0;
    ShootDoModal(dialog, u"exheader_dialog"_s);
}
