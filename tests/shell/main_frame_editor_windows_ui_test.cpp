// The editor side of the frame without a composition template: the frequently used directories
// of the File menu, the window list's and the arrangement's enabling, and the refusals of close
// all and save all, over recorded compositions.

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/ime_context.h"
#include "shell/frame_shutdown_services.h"
#include "shell/ime_helpers.h"
#include "shell/main_frame.h"
#include "shell/tool_bar_texts.h"
#include "support/scoped_setting.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int editorWindowBeeps = 0;
void CountBeep()
{
    ++editorWindowBeeps;
}

// Three compositions; the second refuses to be closed (its save prompt cancelled), the third is
// write-protected.
class RecordedCompositions final : public FrameCompositionServices {
public:
    bool CloseAllCompositions(int mode) override
    {
        closeMode = mode;
        // The walk stops at the refusing one: the first closes, the rest stay.
        open = 2;
        return false;
    }
    int CompositionCount() override { return open; }
    bool ActivateComposition(int n) override
    {
        if (n >= open)
            return false;
        activated = n;
        return true;
    }
    bool SaveAllCompositions() override
    {
        ++saveWalks;
        return false;
    }
    void NewMessage(bool fromDrop) override { newMessages << fromDrop; }
    void RepaintAllCompositions() override { ++repaints; }

    int open = 3;
    int activated = -1;
    int closeMode = -1;
    int saveWalks = 0;
    int repaints = 0;
    QList<bool> newMessages;
};

class EditorWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetFrameCompositionServices(&compositions);
        editorWindowBeeps = 0;
        previousBeep_ = platform::SetRefusalBeep(&CountBeep);
    }
    void TearDown() override
    {
        platform::SetRefusalBeep(previousBeep_);
        SetFrameCompositionServices(previous_);
    }

    RecordedCompositions compositions;
    CMainFrame frame;
    const ScopedSetting<int> viewMode_{ViewMode, 0};
    const ScopedSetting<int> editFrame_{EnEditFrame, 0};

private:
    FrameCompositionServices* previous_ = nullptr;
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

}  // namespace

TEST_F(EditorWindows, WindowListArrangementAndTheAllCommands)
{
    // The window list offers one item per composition.
    EXPECT_TRUE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_WINDOW_LIST_FIRST + 2));
    EXPECT_FALSE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_WINDOW_LIST_FIRST + 3));
    ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_WINDOW_LIST_FIRST + 1));
    EXPECT_EQ(compositions.activated, 1);

    // Close all stops at the refused one: it and the later one stay, listed.
    ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_CLOSE_ALL_FILES));
    EXPECT_EQ(compositions.closeMode, 0) << "each with its save prompt";
    EXPECT_EQ(frame.CountCompositions(), 2);
    EXPECT_FALSE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_WINDOW_LIST_FIRST + 2));

    // Save all editorWindowBeeps for the write-protected one, and in view mode saves nothing at all.
    ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_SAVE_ALL_FILES));
    EXPECT_EQ(compositions.saveWalks, 1);
    EXPECT_EQ(editorWindowBeeps, 1);
    {
        const ScopedSetting<int> viewMode{ViewMode, 1};
        EXPECT_FALSE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_SAVE_ALL_FILES));
        ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_SAVE_ALL_FILES));
        EXPECT_EQ(compositions.saveWalks, 1);
        EXPECT_EQ(editorWindowBeeps, 2);
    }

    // The arrangement is the MDI area's, not the own-window frames'.
    EXPECT_TRUE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_TILE_HORIZONTAL));
    {
        const ScopedSetting<int> editFrame{EnEditFrame, 1};
        EXPECT_FALSE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_TILE_HORIZONTAL));
        EXPECT_FALSE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_CASCADE));
    }
    EXPECT_FALSE(CMainFrame::IsEditorWindowCommand(CMainFrame::ID_WINDOW_LIST_LAST + 1));

    // The frame's new message is the template's, from a drop or not.
    frame.NewMessage(0);
    frame.NewMessage(1);
    EXPECT_EQ(compositions.newMessages, (QList<bool>{false, true}));
}

// The two editor toggles flip their words and show them as check marks; padding is offered only
// while lines are wrapped, and the mode repaints every composition so they show it at once.
TEST_F(EditorWindows, CommandModeAndHalfSpacePaddingToggle)
{
    const ScopedSetting<int> mode{Command33075Mode, 0};
    const ScopedSetting<int> pad{PadHalfSpace, 0};
    const ScopedSetting<int> wrap{DoAutoWrapping, 1};
    ASSERT_TRUE(CMainFrame::IsEditorWindowCommand(CMainFrame::ID_TOGGLE_COMMAND_MODE));
    bool checked = true;
    EXPECT_TRUE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_TOGGLE_COMMAND_MODE, &checked));
    EXPECT_FALSE(checked);
    ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_TOGGLE_COMMAND_MODE));
    EXPECT_EQ(Command33075Mode, 1);
    EXPECT_EQ(compositions.repaints, 1);
    frame.OnUpdateEditorWindowCommand(CMainFrame::ID_TOGGLE_COMMAND_MODE, &checked);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_TOGGLE_COMMAND_MODE));
    EXPECT_EQ(Command33075Mode, 0);
    EXPECT_EQ(compositions.repaints, 2);

    EXPECT_TRUE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_TOGGLE_PAD_HALF_SPACE, &checked));
    EXPECT_FALSE(checked);
    ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_TOGGLE_PAD_HALF_SPACE));
    EXPECT_EQ(PadHalfSpace, 1);
    frame.OnUpdateEditorWindowCommand(CMainFrame::ID_TOGGLE_PAD_HALF_SPACE, &checked);
    EXPECT_TRUE(checked);
    {
        const ScopedSetting<int> noWrap{DoAutoWrapping, 0};
        EXPECT_FALSE(frame.OnUpdateEditorWindowCommand(CMainFrame::ID_TOGGLE_PAD_HALF_SPACE, &checked));
    }
    ASSERT_TRUE(frame.OnEditorWindowCommand(CMainFrame::ID_TOGGLE_PAD_HALF_SPACE));
    EXPECT_EQ(PadHalfSpace, 0);
}

// The set directories take the items in order, numbered after the recent files (at most from 7,
// the tenth as 0); with none set one placeholder item stands.
TEST_F(EditorWindows, FrequentDirectoriesInTheFileMenu)
{
    const QString forty = u"/home/taro/文書/二〇二六年度/第三四半期/顧客別/東京支店"_s;
    ASSERT_GT(forty.size(), 30);
    const ScopedSetting<std::array<QString, 4>> folders{
        FrequentlyUsedDirectory, std::array<QString, 4>{u"/tmp/a"_s, QString(), forty, u"/srv/共有"_s}};
    QMenu menu;
    for (int id = FrequentFolderFirstCommand; id <= FrequentFolderLastCommand; ++id)
        menu.addAction(u"よく使うディレクトリ&%1"_s.arg(id - FrequentFolderFirstCommand + 1))->setData(id);
    const auto shown = [&menu] {
        QStringList texts;
        for (QAction* action : menu.actions())
            if (action->isVisible())
                texts << action->text();
        return texts;
    };
    struct Row {
        int recentFiles;
        QStringList texts;
    };
    // Its first 3 characters, "..." and its last 24.
    const QString shortened = u"/ho..."_s + forty.right(24);
    const Row rows[] = {
        {4, {u"&5 /tmp/a"_s, u"&6 "_s + shortened, u"&7 /srv/共有"_s}},
        {9, {u"&7 /tmp/a"_s, u"&8 "_s + shortened, u"&9 /srv/共有"_s}},
    };
    for (const Row& row : rows) {
        const ScopedSetting<int> recent{RecentFileListCount, row.recentFiles};
        CMainFrame::RebuildDirectoryMenu(&menu);
        EXPECT_EQ(shown(), row.texts) << row.recentFiles;
    }
    // Four set at count 9: 7, 8, 9 and 0.
    FrequentlyUsedDirectory[1] = u"/b"_s;
    {
        const ScopedSetting<int> recent{RecentFileListCount, 9};
        CMainFrame::RebuildDirectoryMenu(&menu);
        EXPECT_EQ(shown(), (QStringList{u"&7 /tmp/a"_s, u"&8 /b"_s, u"&9 "_s + shortened, u"&0 /srv/共有"_s}));
    }
    FrequentlyUsedDirectory = {};
    CMainFrame::RebuildDirectoryMenu(&menu);
    EXPECT_EQ(shown(), QStringList{u"よく使うディレクトリ"_s});
    EXPECT_EQ(menu.actions().first()->data().toInt(), FrequentFolderFirstCommand);
}

// The frame's input-method helpers: the conversion window's spot only with a position and
// SpotConversionIME on, the composing font only with SetCompositionFont on.
namespace {

QVariant ImeSpotOf(const QWidget& window)
{
    return window.property(platform::kImeConversionSpotProperty);
}

TEST(ImeHelpers, TheConversionSpotNeedsAPositionAndTheSetting)
{
    struct Case {
        const char* name;
        int spotSetting;
        int x, y;
        bool kept;
    };
    const Case cases[] = {
        {"position, setting on", 1, 40, 12, true}, {"origin is a position", 1, 0, 0, true},
        {"no position", 1, -1, -1, false},         {"half a position", 1, 40, -1, false},
        {"setting off", 0, 40, 12, false},
    };
    for (const Case& c : cases) {
        const ScopedSetting spotSetting(SpotConversionIME, c.spotSetting);
        QWidget window;
        // An earlier spot is replaced or dropped, never left over.
        window.setProperty(platform::kImeConversionSpotProperty, QPoint(1, 1));
        SetImeConversionWindowPos(&window, c.x, c.y);
        if (c.kept)
            EXPECT_EQ(ImeSpotOf(window).toPoint(), QPoint(c.x, c.y)) << c.name;
        else
            EXPECT_FALSE(ImeSpotOf(window).isValid()) << c.name;
    }
    SetImeConversionWindowPos(nullptr, 1, 1);  // no window: nothing to do
}

TEST(ImeHelpers, TheComposingFontFollowsTheSetting)
{
    QFont given(QStringLiteral("Noto Sans Mono"), 14);
    given.setStretch(QFont::Condensed);
    {
        const ScopedSetting compositionFont(SetCompositionFont, 0);
        QWidget window;
        SetImeCompositionFont(&window, &given);
        EXPECT_FALSE(window.property(platform::kImeCompositionFontProperty).isValid());
    }
    const ScopedSetting compositionFont(SetCompositionFont, 1);
    QWidget window;
    SetImeCompositionFont(&window, &given);
    const QFont composing = window.property(platform::kImeCompositionFontProperty).value<QFont>();
    EXPECT_EQ(composing.family(), given.family());
    EXPECT_EQ(composing.pointSize(), 14);
    EXPECT_EQ(composing.stretch(), int(QFont::AnyStretch)) << "the width follows the height";
    // Without a font the window's own.
    QWidget other;
    other.setFont(QFont(QStringLiteral("Noto Serif"), 9));
    SetImeCompositionFont(&other, nullptr);
    EXPECT_EQ(other.property(platform::kImeCompositionFontProperty).value<QFont>().pointSize(), 9);
}

}  // namespace
