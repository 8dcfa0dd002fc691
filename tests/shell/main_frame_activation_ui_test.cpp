// Coming back to the program: the compositions take back their editors' work files, each editor
// only while it is on and has a program.

#include "frame_fakes.h"

#include "foundation/mailer_settings.h"
#include "shell/frame_shutdown_services.h"
#include "support/scoped_setting.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the frame's activation handler and checks which editors' work files the compositions are
// asked to take back. The fixture installs a log as the composition services and puts the former
// ones back afterwards. Each row sets the four editor settings, activates and then deactivates the
// frame, and checks the log and the active flag after both calls. The log holds one bool per
// request, true for the HTML editor.
class TakeBackLog final : public FrameCompositionServices {
public:
    void TakeBackEditorFiles(bool htmlEditor) override { taken.push_back(htmlEditor); }
    std::vector<bool> taken;
};

class FrameActivationTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previous_ = SetFrameCompositionServices(&log);
    }
    void TearDown() override
    {
        // log is a member of this fixture, so the services must stop pointing to it before the
        // fixture is destroyed.
        SetFrameCompositionServices(previous_);
        FrameFixture::TearDown();
    }
    TakeBackLog log;
    FrameCompositionServices* previous_ = nullptr;
    const ScopedSetting<int> external_{UseExternalEditor};
    const ScopedSetting<QString> externalPath_{ExternalEditorPath};
    const ScopedSetting<int> html_{UseHtmlEditor};
    const ScopedSetting<QString> htmlPath_{HtmlEditorPath};
};

TEST_F(FrameActivationTest, ActivationTakesBackTheWorkFilesOfTheEditorsInUse)
{
    struct Case {
        const char* name;
        int external;
        const char16_t* externalPath;
        int html;
        const char16_t* htmlPath;
        std::vector<bool> taken;
    };
    // Requests are compared in order, external before HTML. In the second row htmlPath is set but
    // html is 0, so the log must be {false} alone.
    const Case cases[] = {
        {"both editors", 1, u"/usr/bin/vi", 1, u"/usr/bin/bluefish", {false, true}},
        {"the external editor only", 1, u"/usr/bin/vi", 0, u"/usr/bin/bluefish", {false}},
        {"the HTML editor without a program", 0, u"", 1, u"", {}},
        {"the external editor without a program", 1, u"", 0, u"", {}},
    };
    for (const Case& c : cases) {
        UseExternalEditor = c.external;
        ExternalEditorPath = QString::fromUtf16(c.externalPath);
        UseHtmlEditor = c.html;
        HtmlEditorPath = QString::fromUtf16(c.htmlPath);
        log.taken.clear();
        frame->OnActivateApp(true);
        EXPECT_EQ(log.taken, c.taken) << c.name;
        EXPECT_EQ(frame->ApplicationActive(), 1) << c.name;
        log.taken.clear();
        frame->OnActivateApp(false);
        EXPECT_TRUE(log.taken.empty()) << c.name << ": going to another program takes nothing back";
        EXPECT_EQ(frame->ApplicationActive(), 0) << c.name;
    }
}

}  // namespace
