// The header bar's buttons offered to the plug-ins: each command raises its event for the
// document's account with the document, before the bar acts; a plug-in that answers 1 has done
// the work (the bar opens nothing and refreshes the fields it may have changed); no event is raised
// while the composition is being sent, for the news composer's Cc, for a picker outside direct mode
// or for the right-click picker.

#include "editor/compose/composer_plugin_host.h"
#include "editor/compose/header_bar_window.h"
#include "editor/view/message_view_parts_window.h"

#include "document_fixture.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct OfferedEvent {
    int account = -1;
    int event = 0;
    qintptr wParam = 0;
    qintptr lParam = 0;
    bool operator==(const OfferedEvent&) const = default;
};

// Records every event; answers 1 to the events it is told to take, after running what the
// plug-in does with the document.
class RecordingPluginHost final : public ComposerPluginHost {
public:
    int DispatchPluginEvent(int accountIndex, int event, qintptr wParam, qintptr lParam) override
    {
        offered.push_back({accountIndex, event, wParam, lParam});
        if (event != takes)
            return 0;
        if (work)
            work();
        return PluginHandledAnswer;
    }
    std::vector<OfferedEvent> offered;
    int takes = 0;
    std::function<void()> work;
};

class PluginBarChildren : public MessageViewChildren {
public:
    std::unique_ptr<ViewHeaderBar> CreateHeaderBar(ViewDocument& document, QWidget* parent) override
    {
        return CreateHeaderBarForView(document, parent);
    }
};

class HeaderBarPluginTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        previousChildren_ = SetMessageViewChildren(&children_);
        previousHost_ = SetComposerPluginHost(&host_);
    }
    void TearDown() override
    {
        view_.reset();
        doc_.reset();
        SetComposerPluginHost(previousHost_);
        SetMessageViewChildren(previousChildren_);
        SetMessageViewParts(previousParts_);
        DocumentTest::TearDown();
    }
    void Open(int account)
    {
        // A second open lets the old view go before the old document, as the program does.
        view_.reset();
        doc_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(doc_);
        doc_->SetEditAccountIndex(account);
        view_ = CreateMessageView(*doc_);
        ASSERT_TRUE(view_);
        view_->resize(640, 400);
        view_->show();
        QCoreApplication::processEvents();
        bar_ = HeaderBarOf(*doc_);
        ASSERT_TRUE(bar_);
    }
    qintptr DocWord() const { return reinterpret_cast<qintptr>(doc_.get()); }

    const ScopedSetting<int> layout_{HeaderBarType, 0};
    const ScopedSetting<int> direct_{DirectAdrBookOpen, 1};
    RecordingPluginHost host_;
    PluginBarChildren children_;
    FakeNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoView> view_;
    CHeaderBar* bar_ = nullptr;

private:
    MessageViewParts* previousParts_ = nullptr;
    MessageViewChildren* previousChildren_ = nullptr;
    ComposerPluginHost* previousHost_ = nullptr;
};

TEST_F(HeaderBarPluginTest, EachButtonRaisesItsEventForTheDocumentsAccount)
{
    struct Row {
        const char* name;
        int command;
        int event;
        qintptr wParam;
    };
    const Row rows[] = {
        {"To picker", HeaderToPickerCommand, 1503, 1},     {"Cc picker", HeaderCcPickerCommand, 1503, 2},
        {"Bcc picker", HeaderBccPickerCommand, 1503, 3},   {"Reply-To picker", HeaderReplyPickerCommand, 1503, 4},
        {"subject button", HeaderSubjectCommand, 1504, 0}, {"extra header", HeaderExtraCommand, 1505, 0},
        {"signature", HeaderSignatureCommand, 1506, 0},    {"attachments", HeaderAttachCommand, 1507, 0},
    };
    Open(kWork);
    for (const Row& row : rows) {
        host_.offered.clear();
        // Taken by the plug-in: the bar opens nothing of its own.
        host_.takes = row.event;
        const int boxes = boxes_.count();
        EXPECT_TRUE(view_->OnCommand(row.command)) << row.name;
        ASSERT_EQ(host_.offered.size(), 1u) << row.name;
        EXPECT_EQ(host_.offered.front(), (OfferedEvent{kWork, row.event, row.wParam, DocWord()})) << row.name;
        EXPECT_EQ(boxes_.count(), boxes) << row.name;
    }
    EXPECT_EQ(beepCount, 0);
}

TEST_F(HeaderBarPluginTest, AnUnansweredEventLetsTheBarGoOn)
{
    Open(kPersonal);
    host_.takes = 0;
    // No plug-in took the subject button: the bar says it has no function of its own.
    EXPECT_TRUE(view_->OnCommand(HeaderSubjectCommand));
    ASSERT_EQ(host_.offered.size(), 1u);
    EXPECT_EQ(host_.offered.front().account, kPersonal);
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.texts().last(), StringTableText(UnsupportedButtonStringId));
    // The attachments go on to the attachment dialog (answered Cancel by the recorder).
    const int before = boxes_.count();
    EXPECT_TRUE(view_->OnCommand(HeaderAttachCommand));
    EXPECT_EQ(host_.offered.back().event, 1507);
    EXPECT_EQ(boxes_.count(), before + 1);
}

TEST_F(HeaderBarPluginTest, APickerTakenByAPlugInShowsTheListsItWrote)
{
    Open(kPersonal);
    host_.takes = 1503;
    host_.work = [this] {
        ParsedMessageRecord& header = doc_->HeaderSet();
        header.to[0] = u"hanako@example.jp"_s;
        header.to[1] = u"jiro@example.jp"_s;
        header.toCount = 2;
    };
    EXPECT_TRUE(view_->OnCommand(HeaderToPickerCommand));
    EXPECT_EQ(bar_->Edit(kHeaderToField)->text(), u"hanako@example.jp, jiro@example.jp"_s);
    EXPECT_EQ(boxes_.count(), 0);
}

TEST_F(HeaderBarPluginTest, NoEventWhereTheBarRefusesOrTheDialogIsAskedForDirectly)
{
    Open(kNews);
    // The news composer's Cc picker is not offered.
    EXPECT_TRUE(view_->OnCommand(HeaderCcPickerCommand));
    EXPECT_TRUE(host_.offered.empty());
    EXPECT_EQ(boxes_.texts().last(), StringTableText(UnsupportedButtonStringId));

    Open(kPersonal);
    {
        // Outside direct mode the picker opens on copies of the lists: no offer.
        const ScopedSetting<int> copies(DirectAdrBookOpen, 0);
        EXPECT_TRUE(view_->OnCommand(HeaderBccPickerCommand));
        EXPECT_TRUE(host_.offered.empty());
    }
    // A right click on an address button asks for the picker in replace mode: no offer.
    bar_->RequestFieldPicker(CHeaderBar::PickCc);
    EXPECT_TRUE(host_.offered.empty());

    // While the composition is being sent every button beeps before any plug-in hears of it.
    bar_->MarkSending();
    doc_->sendJobRunning = true;
    for (const int command : {HeaderToPickerCommand, HeaderExtraCommand, HeaderSignatureCommand, HeaderAttachCommand})
        EXPECT_TRUE(view_->OnCommand(command));
    doc_->sendJobRunning = false;
    EXPECT_TRUE(host_.offered.empty());
    EXPECT_EQ(beepCount, 4);
}

}  // namespace
