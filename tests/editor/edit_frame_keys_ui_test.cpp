// A composition frame of its own passes every key press and release in its windows through the key
// translation first: a consumed key reaches no window of the frame, any other goes on to the text
// as typed; keys of other windows are not the frame's.

#include "editor/compose/edit_frame_window.h"

#include "document_fixture.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/frame_settings.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;

// Records the keys it is shown and consumes Q (as a key assignment of the table would).
class RecordingKeyTable final : public EditFrameKeyTranslation {
public:
    bool TranslateKey(CEditFrame& frame, const QKeyEvent& key) override
    {
        frames.push_back(&frame);
        seen.push_back({key.type(), key.key()});
        return key.key() == Qt::Key_Q;
    }
    std::vector<CEditFrame*> frames;
    std::vector<std::pair<QEvent::Type, int>> seen;
};

class EditFrameKeysTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        previousKeys_ = SetEditFrameKeyTranslation(&keys_);
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(doc_);
        frame_ = std::make_unique<CEditFrame>(*doc_);
        ASSERT_TRUE(frame_->OnCreate());
        ASSERT_TRUE(doc_->OnNewDocument());
        frame_->show();
        QApplication::setActiveWindow(frame_.get());
        CTesmoView* view = frame_->View();
        ASSERT_NE(view, nullptr);
        editor_ = view->Editor() ? view->Editor()->Widget() : nullptr;
        ASSERT_NE(editor_, nullptr);
        editor_->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        frame_.reset();
        doc_.reset();
        SetEditFrameKeyTranslation(previousKeys_);
        SetMessageViewParts(previousParts_);
        DocumentTest::TearDown();
    }

    FakeNeighbours neighbours_;
    RecordingKeyTable keys_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CEditFrame> frame_;
    QWidget* editor_ = nullptr;
    const ScopedSetting<int> lineBar_{DisplayLineBar, 0};

private:
    MessageViewParts* previousParts_ = nullptr;
    EditFrameKeyTranslation* previousKeys_ = nullptr;
};

TEST_F(EditFrameKeysTest, KeysPassTheTranslationOnceBeforeTheText)
{
    QTest::keyClick(editor_, Qt::Key_A);
    EXPECT_EQ(TextOf(*doc_), u"a"_s);
    // Press and release, each once, though the key travels on to the editor's parents.
    const std::vector<std::pair<QEvent::Type, int>> pressAndRelease{{QEvent::KeyPress, Qt::Key_A},
                                                                    {QEvent::KeyRelease, Qt::Key_A}};
    EXPECT_EQ(keys_.seen, pressAndRelease);
    EXPECT_EQ(keys_.frames, (std::vector<CEditFrame*>{frame_.get(), frame_.get()}));

    // A consumed key reaches no window: the editor never types it.
    keys_.seen.clear();
    QTest::keyClick(editor_, Qt::Key_Q);
    QTest::keyClick(editor_, Qt::Key_B);
    EXPECT_EQ(TextOf(*doc_), u"ab"_s);
    ASSERT_EQ(keys_.seen.size(), 4u);
    EXPECT_EQ(keys_.seen.front(), std::make_pair(QEvent::KeyPress, int(Qt::Key_Q)));
}

TEST_F(EditFrameKeysTest, KeysOfOtherWindowsAreNotTheFrames)
{
    QLineEdit other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Q);
    EXPECT_EQ(other.text(), u"q"_s);
    EXPECT_TRUE(keys_.seen.empty());

    // Without a key table every key reaches the text.
    SetEditFrameKeyTranslation(nullptr);
    QTest::keyClick(editor_, Qt::Key_C);
    EXPECT_EQ(TextOf(*doc_), u"c"_s);
    EXPECT_TRUE(keys_.seen.empty());
}

}  // namespace
