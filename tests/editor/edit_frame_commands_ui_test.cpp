// A composition frame of its own over a real document and view, with a header bar that records what
// reaches it: the field commands and the pending-field picker go to the bar of the frame's view,
// dropped files reach the bar's attachments whole and local only, and a frame without menus from
// the main window still runs its view's commands.

#include "editor/compose/edit_frame_window.h"
#include "editor/compose/header_bar_rules.h"

#include "document_fixture.h"
#include "editor/view/message_view_parts_window.h"
#include "foundation/frame_settings.h"
#include "views/message/tesmo_view.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

// Stands in for the bar the frame's view would have. Apart from RunCommand and AddAttachments,
// which keep what they were given for the tests to compare, its methods do nothing or return fixed
// values.
class RecordingHeaderBar final : public ViewHeaderBar {
public:
    explicit RecordingHeaderBar(QWidget* parent) : widget_(new QLabel(u"宛先:"_s, parent)) {}
    // The label is also a child of the parent widget, so Qt may delete it first. QPointer then
    // reads null and the delete does nothing, where a raw pointer would be deleted twice.
    ~RecordingHeaderBar() override { delete widget_.data(); }
    QWidget* Widget() override { return widget_.data(); }
    int ClientHeight() const override { return 24; }
    int GetViewOffsetForLayout() const override { return 0; }
    void ReloadFields() override {}
    QString FieldText(int) const override { return {}; }
    void SetFieldText(int, const QString&) override {}
    void AppendToField(int, const QString&, bool) override {}
    void RelayoutRows() override {}
    int SignatureLengthAtEnd(const QString&) const override { return 0; }
    void AddAttachments(const QStringList& paths) override { attached << paths; }
    // As the real bar: only its own commands are taken.
    bool RunCommand(int id) override
    {
        // Takes the ids from HeaderToPickerCommand to HeaderLayoutMenuCommand, both ends included,
        // plus the one picker id tested separately. Any other id is answered with false and not
        // recorded, so the caller can tell that nobody took it.
        if ((id < HeaderToPickerCommand || id > HeaderLayoutMenuCommand) && id != HeaderFieldPickerFromFrameCommand)
            return false;
        commands.push_back(id);
        return true;
    }

    QStringList attached;
    std::vector<int> commands;

private:
    QPointer<QLabel> widget_;
};

class BarChildren final : public MessageViewChildren {
public:
    std::unique_ptr<ViewHeaderBar> CreateHeaderBar(ViewDocument&, QWidget* parent) override
    {
        auto bar = std::make_unique<RecordingHeaderBar>(parent);
        // Kept before the return hands ownership to the caller. The pointer stays valid only while
        // that owner keeps the bar, and a second call would replace it.
        made = bar.get();
        return bar;
    }
    RecordingHeaderBar* made = nullptr;
};

class EditFrameCommandsTest : public DocumentTest {
protected:
    // Both factories are installed before the frame exists, because the header bar has to be made
    // through children_ during the steps that follow. The last assertion checks that this
    // happened, as the tests use made without a null check.
    void SetUp() override
    {
        DocumentTest::SetUp();
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        previousChildren_ = SetMessageViewChildren(&children_);
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(doc_);
        frame_ = std::make_unique<CEditFrame>(*doc_);
        ASSERT_TRUE(frame_->OnCreate());
        ASSERT_TRUE(doc_->OnNewDocument());
        ASSERT_NE(children_.made, nullptr);
    }
    // Undoes SetUp in reverse: the frame was built on a reference to the document, so it goes
    // first, and the earlier factories return only when both are gone.
    void TearDown() override
    {
        frame_.reset();
        doc_.reset();
        SetMessageViewChildren(previousChildren_);
        SetMessageViewParts(previousParts_);
        DocumentTest::TearDown();
    }

    FakeNeighbours neighbours_;
    BarChildren children_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CEditFrame> frame_;
    // Starts the ruler setting at 0, so the 1 found after kLineRulerCommand shows that the command
    // ran.
    const ScopedSetting<int> lineBar_{DisplayLineBar, 0};

private:
    MessageViewParts* previousParts_ = nullptr;
    MessageViewChildren* previousChildren_ = nullptr;
};

TEST_F(EditFrameCommandsTest, TheFieldCommandsAndThePendingPickerRunOnTheViewsHeaderBar)
{
    for (int id = HeaderToPickerCommand; id <= HeaderLayoutMenuCommand; ++id)
        EXPECT_TRUE(frame_->OnCmdMsg(id)) << id;
    EXPECT_TRUE(frame_->OnCmdMsg(HeaderFieldPickerFromFrameCommand));
    std::vector<int> expected;
    for (int id = HeaderToPickerCommand; id <= HeaderLayoutMenuCommand; ++id)
        expected.push_back(id);
    expected.push_back(HeaderFieldPickerFromFrameCommand);
    // Comparing whole vectors shows that each command reached the bar once and in the order sent.
    EXPECT_EQ(children_.made->commands, expected);
    // Both flags start as the opposite of what is expected, so CommandState must write each of
    // them to pass.
    bool enabled = false;
    bool checked = true;
    ASSERT_TRUE(frame_->CommandState(HeaderToPickerCommand, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);

    // Without the main window's menus the view's own commands still run; others find nobody.
    EXPECT_TRUE(frame_->OnCmdMsg(kLineRulerCommand));
    EXPECT_EQ(DisplayLineBar, 1);
    // The id just below the bar's range. The unchanged count afterwards shows that neither this
    // one nor the ruler command was recorded by the bar.
    EXPECT_FALSE(frame_->OnCmdMsg(HeaderToPickerCommand - 1));
    EXPECT_EQ(children_.made->commands.size(), expected.size());
}

TEST_F(EditFrameCommandsTest, DroppedFilesReachTheHeaderBarWholeAndLocalOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString deep = dir.path();
    // Each round adds 12 UTF-16 units until the folder alone has at least 280, so a path cut short
    // on its way to the bar would fail the comparison below.
    while (deep.size() < 280)
        deep += u"/添付ファイルの置き場所"_s;
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + u"/報告 書.pdf"_s;
    QFile(longPath).open(QIODevice::WriteOnly);
    const QString shortPath = dir.path() + u"/画像.png"_s;
    QFile(shortPath).open(QIODevice::WriteOnly);
    // The web address stands between the two local files, so skipping it must not end the loop
    // over the list: two are counted and their order is kept.
    const QList<QUrl> urls{QUrl::fromLocalFile(longPath), QUrl(u"https://example.jp/x.png"_s),
                           QUrl::fromLocalFile(shortPath)};
    EXPECT_EQ(frame_->DropFiles(urls), 2);
    EXPECT_EQ(children_.made->attached, (QStringList{longPath, shortPath}));
}

}  // namespace
