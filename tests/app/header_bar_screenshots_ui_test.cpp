// The composer's header bar as a user sees it: the eight layouts with flat and with classic
// buttons, filled with Japanese and English names, a news composer, and the subject prompt.

#include "editor/compose/header_bar_window.h"
#include "editor/compose/subject_prompt_dialog.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/message_view_parts_window.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "platform/modal.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"
#include "transport/account_table.h"
#include "views/message/tesmo_view.h"

#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Hands the request on to CreateHeaderBarForView, so the views under test carry the composer's
// real header bar.
class BarChildren : public MessageViewChildren {
public:
    std::unique_ptr<ViewHeaderBar> CreateHeaderBar(ViewDocument& document, QWidget* parent) override
    {
        return CreateHeaderBarForView(document, parent);
    }
};

// SetUp installs the view parts and children and turns one account slot into a news account;
// TearDown undoes all of it, since these are shared by the whole program.
class HeaderBarScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        previousChildren_ = SetMessageViewChildren(&children_);
        CAccountManeger& table = TheAccountManager();
        // Slot and flags are copied before the lines below change them, as TearDown writes both
        // copies back.
        saved_ = *table.Slot(kNewsAccount);
        savedFlags_ = table.AccountFlags(kNewsAccount);
        table.Slot(kNewsAccount)->inUse = 1;
        table.Slot(kNewsAccount)->accountName = u"ニュース"_s;
        table.SetAccountFlag(kNewsAccount, true, kFlagNews);
    }
    void TearDown() override
    {
        CAccountManeger& table = TheAccountManager();
        *table.Slot(kNewsAccount) = saved_;
        // Clears all 32 bits first: setting the saved flags alone would leave kFlagNews on when it
        // was off before.
        table.SetAccountFlag(kNewsAccount, false, 0xFFFFFFFFu);
        table.SetAccountFlag(kNewsAccount, true, savedFlags_);
        // children_ is a member of the fixture, so it has to be uninstalled before the fixture is
        // destroyed.
        SetMessageViewChildren(previousChildren_);
        SetMessageViewParts(previousParts_);
    }

    // A composition to Japanese and English recipients with two attachments.
    static std::unique_ptr<CTesmoDoc> FilledDocument(int account)
    {
        auto doc = CTesmoDoc::Create(DocumentTemplate::Composition);
        doc->SetEditAccountIndex(account);
        ParsedMessageRecord& header = doc->HeaderSet();
        header.to[0] = u"山田 花子 <hanako@example.jp>"_s;
        header.to[1] = u"John Smith <john@example.com>"_s;
        // The counts are kept by hand and must match the array entries filled above them.
        header.toCount = 2;
        header.cc[0] = u"佐藤 次郎 <jiro.sato@example.jp>"_s;
        header.ccCount = 1;
        header.bcc[0] = u"archive@example.com"_s;
        header.bccCount = 1;
        header.subject = u"来週の打ち合わせについて (Meeting next week)"_s;
        header.attachmentPaths[0] = u"/home/taro/文書/報告 書.pdf"_s;
        header.attachmentPaths[1] = u"/home/taro/Pictures/site.png"_s;
        header.attachmentCount = 2;
        return doc;
    }

    static constexpr int kNewsAccount = 3;
    // The layout test assigns both globals directly and does not reset them itself; it relies on
    // these members for that.
    const ScopedSetting<int> layout_{HeaderBarType, 0};
    const ScopedSetting<int> flat_{FlatHeaderBar, 1};
    BarChildren children_;

private:
    MessageViewParts* previousParts_ = nullptr;
    MessageViewChildren* previousChildren_ = nullptr;
    AccountTableSlot saved_;
    quint32 savedFlags_ = 0;
};

TEST_F(HeaderBarScreenshots, EightLayoutsFlatAndClassic)
{
    // Each layout is shot once flat and once classic, under names such as header_bar_layout0_flat
    // and header_bar_layout0_classic.
    for (const int flat : {1, 0}) {
        FlatHeaderBar = flat;
        for (int layout = 0; layout < HeaderBarLayoutCount; ++layout) {
            HeaderBarType = layout;
            // A new document and view are made in each round, after both settings are assigned, so
            // the bar is built under them. The view refers to the document and is declared after
            // it, so it is destroyed first.
            auto doc = FilledDocument(0);
            auto view = CreateMessageView(*doc);
            ASSERT_TRUE(view);
            view->resize(820, 200);
            view->show();
            CHeaderBar* bar = HeaderBarOf(*doc);
            ASSERT_TRUE(bar);
            // Focus goes to the To field before the events are pumped, so that all pictures show
            // the same field active.
            bar->Edit(kHeaderToField)->setFocus();
            Pump();
            Shoot(view.get(), u"header_bar_layout%1_%2"_s.arg(layout).arg(flat ? u"flat"_s : u"classic"_s));
        }
    }
}

TEST_F(HeaderBarScreenshots, NewsComposer)
{
    auto doc = FilledDocument(kNewsAccount);
    // Replaces the first recipient with a newsgroup. The second one stays in to[1], but the count
    // of 1 leaves it out, and the zero counts do the same for cc and bcc. Subject and attachments
    // remain as filled.
    doc->HeaderSet().to[0] = u"fj.comp.mail"_s;
    doc->HeaderSet().toCount = 1;
    doc->HeaderSet().ccCount = 0;
    doc->HeaderSet().bccCount = 0;
    auto view = CreateMessageView(*doc);
    ASSERT_TRUE(view);
    view->resize(820, 200);
    view->show();
    Pump();
    Shoot(view.get(), u"header_bar_news"_s);
}

TEST_F(HeaderBarScreenshots, SubjectPrompt)
{
    CSubjectPromptDialog dialog;
    dialog.m_subject = u"ご確認のお願い (Please review)"_s;
    // The timer has to be set before DoModal blocks; reject() after the picture is what gives
    // IDCANCEL below.
    QTimer::singleShot(0, &dialog, [&dialog] {
        Shoot(&dialog, u"subject_prompt_dialog"_s);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

}  // namespace
