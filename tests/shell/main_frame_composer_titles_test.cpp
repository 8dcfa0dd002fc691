// The titles of the frame's compositions: a running number per kind without a subject, the
// subject cut to ViewTitleLen, its list tag as SubjectTypeForEdit asks, and which kinds take it.

#include "frame_fakes.h"

#include "foundation/mailer_settings.h"
#include "shell/mail_command_targets.h"
#include "support/scoped_setting.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

class TitleRecorder : public MailCommandTargets {
public:
    QStringList titles;
    int tabRefreshes = 0;
    int selected = 0;
    int reads = 0;
    int opened = 0;
    bool ListExists() override { return true; }
    int SelectedMessageCount() override { return selected; }
    int ReadNextSelectedMessage(int row, QString* text, int* item) override
    {
        if (row + 1 >= selected)
            return -1;
        ++reads;
        // A stored message whose received source is not kept.
        *text = u"From: a@example.jp\r\nSubject: 件名\r\nMessage-ID: <m@example.jp>\r\n\r\nbody\r\n"_s;
        *item = row + 1;
        return row + 1;
    }
    CTesmoDoc* OpenComposerDocument() override
    {
        ++opened;
        return nullptr;
    }
    void SetComposerTitle(CTesmoDoc*, int kind, const QString& title) override
    {
        titles << QString::number(kind) + u'|' + title;
    }
    void UpdateTabBarSelection() override { ++tabRefreshes; }
    // The editing fonts asked for: "folder|own" or "folder|defaults".
    QStringList fonts;
    std::optional<QString> treeFolder;
    void ApplyFolderDisplaySettings(CTesmoDoc*, const QString& folder, bool useDefault) override
    {
        fonts << folder + (useDefault ? u"|defaults"_s : u"|own"_s);
    }
    std::optional<QString> TreeSelectedFolderPath() override { return treeFolder; }
};

class ComposerTitles : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousTargets_ = SetMailCommandTargets(&window);
    }
    void TearDown() override
    {
        SetMailCommandTargets(previousTargets_);
        FrameFixture::TearDown();
    }
    QString Make(int kind, const QString& subject = {})
    {
        QString title = u"stale"_s;
        frame->MakeComposerTitle(&title, kind, subject);
        return title;
    }
    // Stands for a document: the recorder never reads it.
    CTesmoDoc* Doc() { return reinterpret_cast<CTesmoDoc*>(&docSlot_); }

    TitleRecorder window;
    MailCommandTargets* previousTargets_ = nullptr;
    const ScopedSetting<int> viewTitleLen_{ViewTitleLen, 24};
    const ScopedSetting<int> subjectType_{SubjectTypeForEdit, 0};
    const ScopedSetting<int> subjectForOther_{SubjectTitleForOther, 0};

private:
    char docSlot_ = 0;
};

TEST_F(ComposerTitles, EachKindCountsOnItsOwnWithoutASubject)
{
    EXPECT_EQ(Make(CMainFrame::TitleNew), u"新規1"_s);
    EXPECT_EQ(Make(CMainFrame::TitleNew), u"新規2"_s);
    EXPECT_EQ(Make(CMainFrame::TitleReply), u"返信1"_s);
    EXPECT_EQ(Make(CMainFrame::TitleNew), u"新規3"_s);
    EXPECT_EQ(Make(CMainFrame::TitleForward), u"転送1"_s);
    EXPECT_EQ(Make(CMainFrame::TitleEdit), u"編集1"_s);
    EXPECT_EQ(Make(CMainFrame::TitleView), u"ビュー1"_s);
    // A title made from a subject uses no number.
    EXPECT_EQ(Make(CMainFrame::TitleReply, u"件名"_s), u"件名"_s);
    EXPECT_EQ(Make(CMainFrame::TitleReply), u"返信2"_s);
    // An unknown kind has no title and counts nothing.
    EXPECT_EQ(Make(5), QString());
    EXPECT_EQ(Make(-1), QString());
}

TEST_F(ComposerTitles, TheSubjectIsCutAndItsFromJointReplaced)
{
    struct Case {
        const char* name;
        int type;
        int length;
        QString subject;
        QString expected;
    };
    const QString thirty = u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"_s;
    const Case cases[] = {
        {"thirty characters, 24 kept", 0, 24, thirty, thirty.left(24) + u"..."_s},
        {"exactly the length", 0, 24, thirty.left(24), thirty.left(24)},
        {"the document's joint inside", 0, 80, u"Re: 議事録 - From: 山田"_s, u"Re: 議事録 _ From: 山田"_s},
        {"tag dropped", 1, 24, u"[sales:0042] 見積書"_s, u"見積書"_s},
        {"tag kept without its number", 2, 24, u"[sales:0042] 見積書"_s, u"[sales] 見積書"_s},
        {"cut after the tag is formatted", 1, 12, u"[sales:0042] "_s + thirty, thirty.left(12) + u"..."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> type(SubjectTypeForEdit, c.type);
        const ScopedSetting<int> length(ViewTitleLen, c.length);
        EXPECT_EQ(Make(CMainFrame::TitleView, c.subject), c.expected);
    }
}

TEST_F(ComposerTitles, OnlyViewsTakeTheSubjectUnlessSubjectTitleForOther)
{
    const QString subject = u"会議の件"_s;
    frame->SetComposerTitle(Doc(), CMainFrame::TitleReply, &subject, 0);
    frame->SetComposerTitle(Doc(), CMainFrame::TitleView, &subject, 1);
    frame->SetComposerTitle(Doc(), CMainFrame::TitleNew, nullptr, 0);
    {
        const ScopedSetting<int> forOther(SubjectTitleForOther, 1);
        frame->SetComposerTitle(Doc(), CMainFrame::TitleForward, &subject, 0);
        // An empty subject still counts.
        const QString empty;
        frame->SetComposerTitle(Doc(), CMainFrame::TitleForward, &empty, 0);
    }
    // An unknown kind leaves the document's title alone.
    frame->SetComposerTitle(Doc(), 9, nullptr, 0);
    frame->SetComposerTitle(nullptr, CMainFrame::TitleNew, nullptr, 1);
    EXPECT_EQ(window.titles, (QStringList{u"1|返信1"_s, u"4|会議の件"_s, u"0|新規1"_s, u"2|会議の件"_s, u"2|転送1"_s}));
    EXPECT_EQ(window.tabRefreshes, 1);
}

// Forwarding as attachments takes at most 20 messages, each by its received source: more open
// nothing and read nothing; a message without its source ends the command before a composition.
TEST_F(ComposerTitles, ForwardAsAttachmentNeedsEverySourceAndAtMostTwenty)
{
    window.selected = 21;
    EXPECT_EQ(frame->ForwardAsAttachment(4), 0);
    EXPECT_EQ(window.reads, 0);
    window.selected = 1;
    EXPECT_EQ(frame->ForwardAsAttachment(2), 0);
    EXPECT_EQ(window.reads, 0);
    EXPECT_EQ(frame->ForwardAsAttachment(4), 0);
    EXPECT_EQ(window.reads, 1);
    EXPECT_EQ(window.opened, 0);
}

}  // namespace

namespace {

// With the folders' own fonts switched on, the font comes from the folder the composition is
// for: the one chosen for a folder-property reply, else the tree's; no folder, no change.
TEST_F(ComposerTitles, TheEditingFontComesFromTheFolderGiven)
{
    const ScopedSetting<int> customFonts(EnableCustomFontForEditting, 1);
    frame->ApplyComposerFont(Doc(), u"/data/Account/a/仕事"_s);
    frame->ApplyComposerFont(Doc(), QString());
    frame->ApplyComposerFont(nullptr, u"/data/Account/a/仕事"_s);
    EXPECT_EQ(window.fonts, QStringList{u"/data/Account/a/仕事|own"_s});

    window.fonts.clear();
    frame->ApplyFolderFontToComposer(Doc());
    EXPECT_TRUE(window.fonts.isEmpty()) << "no folder selected in the tree";
    window.treeFolder = u"/data/Account/a/受信"_s;
    frame->ApplyFolderFontToComposer(Doc());
    EXPECT_EQ(window.fonts, QStringList{u"/data/Account/a/受信|own"_s});
}

}  // namespace
