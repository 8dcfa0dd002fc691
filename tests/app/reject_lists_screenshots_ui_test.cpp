// The reject and spam lists' dialogs rendered offscreen beside the other windows' pictures: each
// list with Japanese and English entries, and each add dialog with the candidates of a mail.

#include "rules/reject/spam_add_dialog.h"
#include "rules/reject/spam_list_dialog.h"
#include "support/screenshot_support.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills the two list dialogs and the two add dialogs with sample data, takes a picture of each and
// cancels it. The tests set a dialog's fields first and then call ShootAndCancel, which opens it
// and returns once it is closed.
std::vector<SpamRule> SampleEntries()
{
    return {{2, u"未承諾広告"_s, 12},
            {0, u"offers@example.com"_s, 3},
            {3, u"Bulk Mailer"_s, 0},
            {4, u"relay.example.net"_s, 1},
            {1, u"undisclosed-recipients"_s, 0}};
}

const std::array<QString, SpamItemCount> kCandidates{u"Sale <offers@example.com>"_s, u"taro@example.jp"_s,
                                                     u"本日限りの特別価格"_s, u"Bulk Mailer 2.1"_s, QString()};

template <typename Dialog>
void ShootAndCancel(Dialog& dialog, const QString& name)
{
    // Queued before DoModal because that call blocks; the callback runs inside the dialog's loop,
    // when the window is up. The name is copied, and the dialog as context object drops the
    // callback should the dialog go first.
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        Shoot(&dialog, name);
        dialog.reject();
    });
    // A rejected dialog ends with 2, so any other way of closing it fails the test.
    EXPECT_EQ(dialog.DoModal(), 2);
}

}  // namespace

TEST(RejectListsScreenshots, RejectmDialog)
{
    CRejectmDialog dialog;
    dialog.m_entries = SampleEntries();
    ShootAndCancel(dialog, u"rejectm_dialog"_s);
}

TEST(RejectListsScreenshots, SpamDialog)
{
    CSpamDialog dialog;
    dialog.m_entries = SampleEntries();
    dialog.m_checkAdrb = 1;
    ShootAndCancel(dialog, u"spam_dialog"_s);
}

TEST(RejectListsScreenshots, RmaddDialog)
{
    CRmaddDialog dialog;
    dialog.m_hasCandidates = true;
    dialog.m_candidates = kCandidates;
    ShootAndCancel(dialog, u"rmadd_dialog"_s);
}

TEST(RejectListsScreenshots, SpamAddDialog)
{
    CSpamAddDialog dialog;
    dialog.m_hasCandidates = true;
    dialog.m_candidates = kCandidates;
    dialog.m_toTrash = 1;
    ShootAndCancel(dialog, u"spam_add_dialog"_s);
}
