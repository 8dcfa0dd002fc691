// The frame's mouse wheel over a composition and the files dropped on it.

#include "frame_fakes.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "shell/frame_bars.h"
#include "shell/mail_command_targets.h"
#include "support/scoped_setting.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

namespace {

// One MDI child stands for a composition; the wheel's scrolls are noted.
class WheelCompositions : public CompositionServices {
public:
    const QMdiSubWindow* composition = nullptr;
    bool editMode = true;
    std::vector<int> scrolled;
    bool IsCompositionFrame(const QMdiSubWindow* child) override { return child && child == composition; }
    QWidget* ActiveViewOf(const QMdiSubWindow* child) override
    {
        return IsCompositionFrame(child) ? child->widget() : nullptr;
    }
    bool IsComposerViewInEditMode(QWidget*) override { return editMode; }
    void ScrollComposerView(QWidget*, int lines) override { scrolled.push_back(lines); }
};

class DropTargets : public MailCommandTargets {
public:
    QStringList opened;
    QStringList attached;
    CTesmoDoc* OpenFileAsComposer(const QString& path) override
    {
        opened << path;
        return nullptr;
    }
    void AddComposerAttachments(QWidget*, const QStringList& paths) override { attached << paths; }
};

class WheelDropTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousCompositions_ = SetCompositionServices(&compositions);
        previousTargets_ = SetMailCommandTargets(&targets);
    }
    void TearDown() override
    {
        SetMailCommandTargets(previousTargets_);
        SetCompositionServices(previousCompositions_);
        FrameFixture::TearDown();
    }
    void OpenComposition()
    {
        QMdiSubWindow* child = frame->MdiArea()->addSubWindow(new QTextEdit);
        compositions.composition = child;
        frame->MdiArea()->setActiveSubWindow(child);
    }
    static QStringList Files(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << u"/home/taro/添付/資料%1.txt"_s.arg(i);
        return paths;
    }

    WheelCompositions compositions;
    DropTargets targets;
    ScopedSetting<int> lineCount{WheelLineCount, 3};
    ScopedSetting<int> prior{PriorAttachmentForDragDrop, 0};
    ScopedSetting<int> always{AlwaysAttachForDD, 0};

private:
    CompositionServices* previousCompositions_ = nullptr;
    MailCommandTargets* previousTargets_ = nullptr;
};

TEST_F(WheelDropTest, TheWheelScrollsWholeNotchesInAnEditingComposition)
{
    EXPECT_EQ(frame->OnMouseWheelRoll(120), 0);  // no composition
    OpenComposition();
    struct Case {
        int delta;
        int result;
        std::vector<int> scrolled;
    };
    const Case cases[] = {
        {60, 0, {}},     // under a notch
        {120, 1, {-3}},  // upward
        {-240, 1, {6}},  // two notches downward
    };
    for (const Case& c : cases) {
        compositions.scrolled.clear();
        EXPECT_EQ(frame->OnMouseWheelRoll(c.delta), c.result) << c.delta;
        EXPECT_EQ(compositions.scrolled, c.scrolled) << c.delta;
    }
    compositions.editMode = false;
    compositions.scrolled.clear();
    EXPECT_EQ(frame->OnMouseWheelRoll(120), 1);
    EXPECT_TRUE(compositions.scrolled.empty());
}

TEST(DropRule, CtrlShiftAttachesUnlessAttachingIsPreferred)
{
    struct Case {
        bool ctrl, shift, prefer, attaches;
    };
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
        {true, true, false, true},    {false, false, true, true},  {true, false, true, false},
        {true, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropAttachesFiles(c.ctrl, c.shift, c.prefer), c.attaches) << c.ctrl << c.shift << c.prefer;
}

TEST_F(WheelDropTest, DroppedFilesOpenTwentyWholeOrAttachWithCtrlShift)
{
    // A name longer than the old 260-character limit stays whole.
    QStringList files = Files(25);
    files[0] = u"/home/taro/"_s + QString(300, u'長') + u".txt"_s;
    frame->OnDropFiles(files, Qt::NoModifier);
    EXPECT_EQ(targets.opened, files.mid(0, 20));
    EXPECT_TRUE(targets.attached.isEmpty());
    // Ctrl+Shift without a composition: opened as well.
    targets.opened.clear();
    frame->OnDropFiles(Files(2), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(targets.opened.size(), 2);
    // With a composition the files are attached.
    OpenComposition();
    targets.opened.clear();
    frame->OnDropFiles(Files(2), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(targets.opened.isEmpty());
    EXPECT_EQ(targets.attached, Files(2));
}

}  // namespace
