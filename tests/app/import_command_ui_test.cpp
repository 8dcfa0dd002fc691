// The import command on the started program: the filter that the stored form chooses and back,
// each file's messages stored once, and a message file over the size limit refused whole.

#include "started_app.h"

#include "app/import_command.h"
#include "app/menu_bar.h"
#include "foundation/mailer_settings.h"
#include "scripted_file_dialog.h"
#include "support/beep_counter.h"

#include <QFile>

namespace {

// The stored index is not simply the filter less one: index 10 sits at filter 3, so index 2 moves
// on to filter 4. Both directions are checked for each pair.
TEST(ImportFilterTest, TheStoredFormChoosesTheFilterAndBack)
{
    const std::pair<int, int> pairs[] = {{0, 1}, {1, 2}, {10, 3}, {2, 4}, {3, 5}, {4, 6}};
    for (const auto& [index, filter] : pairs) {
        EXPECT_EQ(ImportFilterOfIndex(index), filter) << index;
        EXPECT_EQ(ImportIndexOfFilter(filter), index) << filter;
    }
    // Values outside the table fall back to the first pair: filter 1 for an unknown index, index 0
    // for an unknown filter.
    EXPECT_EQ(ImportFilterOfIndex(5), 1);
    EXPECT_EQ(ImportFilterOfIndex(-1), 1);
    EXPECT_EQ(ImportIndexOfFilter(7), 0);
}

class ImportCommandTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(true);
        previous_ = SetFileDialogRunner(&dialog);
    }
    void TearDown() override
    {
        // The runner points at a member of this fixture, so the previous one is put back before
        // the application is torn down.
        SetFileDialogRunner(previous_);
        StartedApp::TearDown();
    }
    // Creates the file in the temporary folder and returns its full path. The file is closed on
    // return, so the import reads complete contents.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    int Count(const QString& folder) const { return TheMailManager().CountFolderMessages(folder, nullptr); }
    // Builds a whole message: headers, the blank line that ends them, and a one-line body. Tests
    // pass different ids to keep their messages distinct.
    static QByteArray Message(const QByteArray& id, const QByteArray& subject)
    {
        return "From: sender@example.jp\nTo: demo@example.jp\nSubject: " + subject + "\nMessage-ID: <" + id
               + ">\n\nbody of " + subject + "\n";
    }

    ScriptedFileDialog dialog;
    FileDialogRunner* previous_ = nullptr;
    ModalRecorder boxes;
};

TEST_F(ImportCommandTest, EachFileOfTheChosenFormIsImportedOnce)
{
    const ScopedSetting index(InitialImportIndex, kImportIndexUnixMailbox);
    const ScopedSetting<QString> dir(InitialImportDir, QString());
    // Two messages, each opened by a line starting with "From" and a blank. The "From:" header
    // inside each message has a colon there and so starts no new one.
    const QString mbox = Write(
        u"archive.txt"_s, "From a@example.jp Thu Jan  1 00:00:00 2026\n" + Message("m1@x", "first")
                              + "\nFrom b@example.jp Thu Jan  1 00:00:01 2026\n" + Message("m2@x", "second") + "\n");
    dialog.answer = FileDialogAnswer{{mbox}, ImportFilterOfIndex(kImportIndexUnixMailbox)};
    TheMenuBar(*app)->Dispatch(MenuBar::ID_IMPORT);
    ASSERT_EQ(dialog.requests.size(), 1u);
    // The stored mailbox form reached the dialog as its filter, 4, which the table above pairs
    // with index 2.
    EXPECT_EQ(dialog.requests[0].filterIndex, 4);
    EXPECT_TRUE(dialog.requests[0].multipleSelection);
    const QString folder = ImportTargetFolder();
    EXPECT_EQ(Count(folder), 2);
    EXPECT_EQ(InitialImportDir, temp.path());

    // An eml file: the filter chosen is kept as the stored form.
    const QString eml = Write(u"one.eml"_s, Message("m3@x", "third"));
    // Filter 1 stands for index 0, so the stored form must change from mailbox to eml, and the
    // count goes from 2 to 3.
    dialog.answer = FileDialogAnswer{{eml}, 1};
    TheMenuBar(*app)->Dispatch(MenuBar::ID_IMPORT);
    EXPECT_EQ(InitialImportIndex, kImportIndexEml);
    EXPECT_EQ(Count(folder), 3);
}

TEST_F(ImportCommandTest, AMessageFileOverTheLimitIsNeverStoredCut)
{
    const ScopedSetting limit(MaxReceiveMailLen, 200);
    // The 400 filler bytes alone exceed the limit of 200, while the small message has 96 bytes and
    // would fit. The large file is listed first, so the small one staying out shows that the run
    // stops there.
    const QString large = Write(u"large.eml"_s, Message("big@x", "large") + QByteArray(400, 'x') + "\n");
    const QString small = Write(u"small.eml"_s, Message("small@x", "small"));
    const QString folder = ImportTargetFolder();
    const int before = Count(folder);
    dialog.answer = FileDialogAnswer{{large, small}, 1};
    BeepCounter counter;
    TheMenuBar(*app)->Dispatch(MenuBar::ID_IMPORT);
    // One beep for the whole run, not one for each file.
    EXPECT_EQ(beeps, 1);
    // Nothing of the large file, and the rest is left unimported.
    EXPECT_EQ(Count(folder), before);
}

}  // namespace
