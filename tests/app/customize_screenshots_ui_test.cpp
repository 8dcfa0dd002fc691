// The registration dialogs of fixed subjects, fixed bodies, reply and forward headers, the extended
// keyword dialog and the customize dialog with each of its pages (user tools, keywords, その他),
// rendered offscreen with Japanese and English data.

#include "editor/keywords/ext_keyword_dialog.h"
#include "editor/template/fixed_text_dialog.h"
#include "editor/template/quote_header_dialog.h"
#include "extensions/tool_dialog.h"
#include "foundation/data_folder.h"
#include "platform/modal.h"
#include "settings/customize/another_dialog.h"
#include "settings/customize/custom_dp_dialog.h"
#include "settings/customize/user_keyword_page.h"
#include "support/screenshot_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The picture has to be queued before DoModal, because DoModal does not return until the dialog
// has ended. The zero timer fires once the dialog's own event loop runs, takes the picture and
// rejects the dialog, which lets DoModal return. The timer is tied to the dialog, and the name is
// captured by copy.
template <typename Dialog>
void ShootCustomizeModal(Dialog& dialog, const QString& name)
{
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        Shoot(&dialog, name);
        dialog.reject();
    });
    // IDCANCEL shows that the dialog ended by the queued reject and did not fail to open or end in
    // another way.
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}

// Points the global template folder at a temporary one for the life of the object. The old value
// is saved in the initializer list, before the body overwrites it, and put back in the destructor
// body, before dir_ is destroyed and its directory removed.
class ScreenshotTemplateFolder {
public:
    ScreenshotTemplateFolder() : saved_(DataFolders.templateFolder)
    {
        DataFolders.templateFolder = dir_.path() + u"/Template/"_s;
        QDir().mkpath(DataFolders.templateFolder);
    }
    ~ScreenshotTemplateFolder() { DataFolders.templateFolder = saved_; }

private:
    QTemporaryDir dir_;
    QString saved_;
};

}  // namespace

TEST(CustomizeScreenshots, FixedSubjectRegistration)
{
    // The writers below are passed no folder, so the redirection has to stand before the first of
    // them and last until the dialog has closed.
    const ScreenshotTemplateFolder folder;
    CTemplateManeger::WriteSubjectContent(u"週報"_s, u"【週報】営業部 山田 太郎"_s);
    CTemplateManeger::WriteSubjectContent(u"Meeting"_s, u"Meeting request: project kickoff"_s);
    CSubjectDialog dialog;
    // The titles are set by hand, not listed from the folder: the third one has no text written
    // for it.
    dialog.m_titles = {u"週報"_s, u"Meeting"_s, u"お見積りのお願い"_s};
    dialog.m_selectedTitle = u"週報"_s;
    ShootCustomizeModal(dialog, u"subject_dialog"_s);
}

TEST(CustomizeScreenshots, FixedBodyRegistration)
{
    const ScreenshotTemplateFolder folder;
    CTemplateManeger::WriteBodyContent(u"挨拶"_s,
                                       u"いつもお世話になっております。\r\n株式会社サンプルの山田です。\r\n\r\n"
                                       u"先日のお打ち合わせの件でご連絡いたしました。\r\n"_s);
    CTemplateManeger::WriteBodyContent(u"Thanks"_s, u"Thank you for your message.\r\nBest regards,\r\nTaro"_s);
    CBodyDialog dialog;
    dialog.m_titles = {u"挨拶"_s, u"Thanks"_s};
    ShootCustomizeModal(dialog, u"body_dialog"_s);
}

TEST(CustomizeScreenshots, ReplyHeaderRegistration)
{
    const ScreenshotTemplateFolder folder;
    CTemplateManeger::WriteReplyHeaderContent(u"標準"_s,
                                              u"%f さん、こんにちは。\r\n%d に書かれたメールへの返信です。\r\n"_s);
    CReplyDialog dialog;
    dialog.m_titles = {u"標準"_s, u"English"_s};
    dialog.m_selectedTitle = u"標準"_s;
    ShootCustomizeModal(dialog, u"reply_dialog"_s);
}

TEST(CustomizeScreenshots, ForwardHeaderRegistration)
{
    const ScreenshotTemplateFolder folder;
    CTemplateManeger::WriteForwardHeaderContent(u"転送"_s,
                                                u"----- 転送メッセージ -----\r\nFrom: %f\r\nSubject: %s\r\n"_s);
    CForwardDialog dialog;
    dialog.m_titles = {u"転送"_s};
    dialog.m_selectedTitle = u"転送"_s;
    dialog.m_quoteMark = u"> "_s;
    ShootCustomizeModal(dialog, u"forward_dialog"_s);
}

TEST(CustomizeScreenshots, ExtendedKeywords)
{
    CExtKeywordDialog dialog;
    CKeywordManeger presets;
    presets.ResetKeywordSets();
    // The presets are copied first and set 1 is changed afterwards; the other way round the copy
    // would overwrite the three words.
    CKeywordManeger::CopyKeywordSets(dialog.m_sets, presets.Sets());
    // The count goes with the words filled in below: 3 for indexes 0 to 2.
    dialog.m_sets[1].wordCount = 3;
    dialog.m_sets[1].words[0] = u"至急"_s;
    dialog.m_sets[1].words[1] = u"TODO"_s;
    dialog.m_sets[1].words[2] = u"重要"_s;
    dialog.m_setIndex = 1;
    ShootCustomizeModal(dialog, u"ext_keyword_dialog"_s);
}

TEST(CustomizeScreenshots, CustomizeDialogWithEachPage)
{
    // The dialog is given the addresses of the three pages, so they are declared before it and
    // outlive it.
    CToolDialog tools;
    const std::array<UserToolRecord, 3> entries{{
        {UserToolRecord::Command, u"段落の整形"_s, u"/usr/bin/fmt"_s, u"-w 72 $f"_s, u"/tmp"_s, 0, 1, 0, 1},
        {UserToolRecord::Separator, u"--------"_s, {}, {}, {}, 0, 0, 0, 0},
        {UserToolRecord::Macro, u"Reformat quote"_s, u"reformat"_s, {}, {}, 0, 0, 0, 0},
    }};
    std::copy(entries.begin(), entries.end(), tools.m_tools.begin());
    // Only the first three places of m_tools are filled, and the count has to say so.
    tools.m_toolCount = int(entries.size());
    CUserKeyWordDlg keywords;
    CAnotherDialog other;
    other.m_tabPositions = {7, 15, 23, 31};
    CCustomDP dialog;
    dialog.m_pages[kCustomizeUserToolItem] = &tools;
    dialog.m_pages[kCustomizeKeywordItem] = &keywords;
    dialog.m_pages[kCustomizeOtherItem] = &other;
    dialog.lastItem = kCustomizeUserToolItem;
    // Three pictures are taken within one modal run, so the shared helper does not fit. From the
    // user tools page, two steps forward reach the keywords and then the other page; Pump lets
    // each change of page take effect before the next picture, and the reject comes last because
    // it ends the run.
    QTimer::singleShot(0, &dialog, [&dialog] {
        Shoot(&dialog, u"customize_dialog_tools"_s);
        dialog.OnNextItem(false);
        Pump();
        Shoot(&dialog, u"customize_dialog_keywords"_s);
        dialog.OnNextItem(false);
        Pump();
        Shoot(&dialog, u"customize_dialog_other"_s);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
}
