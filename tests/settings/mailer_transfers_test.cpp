// The mailer settings sheet's receive page and mark page, filled and applied without their
// windows: every receive key reaches its own field and comes back to its own key, the check box of
// the trash's new-mail icon is filled as well as stored, a closing action never chosen becomes the
// first, and the mark page stores the marks and then redraws the list and rebuilds both mark menus
// once.

#include "foundation/mailer_settings.h"
#include "settings/mailer/mark_page_transfers.h"
#include "settings/mailer/receive_options_transfers.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct ReceiveKeyRow {
    const char* key;
    int& setting;
    int ReceiveOptionsPageFields::*field;
};

using F = ReceiveOptionsPageFields;
const ReceiveKeyRow kReceiveKeys[] = {
    {"ModifyTrayIconWhileTR", ModifyTrayIconWhileTR, &F::modifyTrayIconWhileTR},
    {"ModifyTrayIconWhile_NR", ModifyTrayIconWhile_NR, &F::modifyTrayIconWhileNR},
    {"ModifyAccountIconWhileCom", ModifyAccountIconWhileCom, &F::modifyAccountIconWhileCom},
    {"AcForTourReceiving", AcForTourReceiving, &F::acForTourReceiving},
    {"AcForTimerReceiving", AcForTimerReceiving, &F::acForTimerReceiving},
    {"AcForTourSending", AcForTourSending, &F::acForTourSending},
    {"AutoUudecodeInBody", AutoUudecodeInBody, &F::autoUudecodeInBody},
    {"CutUudataInBody", CutUudataInBody, &F::cutUudataInBody},
    {"SpreadPartInline", SpreadPartInline, &F::spreadPartInline},
    {"DoInlineCap", DoInlineCap, &F::doInlineCap},
    {"ReadCountForWarning", ReadCountForWarning, &F::readCountForWarning},
    {"ConvEucMailAtReceive", ConvEucMailAtReceive, &F::convEucMailAtReceive},
    {"EnNewMailPopup", EnNewMailPopup, &F::enNewMailPopup},
    {"NMPFocusToItem", NMPFocusToItem, &F::nmpFocusToItem},
    {"GuideForReAssembling", GuideForReAssembling, &F::guideForReAssembling},
    {"DeletePartsAfterReAssembling", DeletePartsAfterReAssembling, &F::deletePartsAfterReAssembling},
    {"SimThreadCount", SimThreadCount, &F::simThreadCount},
    {"NMPHeightPix", NMPHeightPix, &F::nmpHeightPix},
    {"NMPItemMaxHeightPix", NMPItemMaxHeightPix, &F::nmpItemMaxHeightPix},
    {"NMPWidthPix", NMPWidthPix, &F::nmpWidthPix},
    {"NmpClosingType", NmpClosingType, &F::nmpClosingType},
    {"NmpClosingSec", NmpClosingSec, &F::nmpClosingSec},
    {"BbsThreadCount", BbsThreadCount, &F::bbsThreadCount},
    {"DsNewMailIcon", DsNewMailIcon, &F::dsNewMailIcon},
};
// A field added to the page without a row here would go untested.
static_assert(sizeof(ReceiveOptionsPageFields) == std::size(kReceiveKeys) * sizeof(int));

class ReceiveOptionsTransfersTest : public ::testing::Test {
protected:
    ReceiveOptionsTransfersTest()
    {
        for (const ReceiveKeyRow& row : kReceiveKeys)
            kept_.push_back(std::make_unique<ScopedSetting<int>>(row.setting));
    }

private:
    std::vector<std::unique_ptr<ScopedSetting<int>>> kept_;
};

}  // namespace

TEST_F(ReceiveOptionsTransfersTest, EveryKeyReachesItsOwnFieldAndComesBack)
{
    // A different value in every key, so that two keys swapped on the way show.
    int value = 100;
    for (const ReceiveKeyRow& row : kReceiveKeys)
        row.setting = value++;
    ReceiveOptionsPageFields page;
    FillReceiveOptionsPage(page);
    value = 100;
    for (const ReceiveKeyRow& row : kReceiveKeys)
        EXPECT_EQ(page.*row.field, value++) << row.key;

    value = 500;
    for (const ReceiveKeyRow& row : kReceiveKeys)
        page.*row.field = value++;
    ApplyReceiveOptionsPage(page);
    value = 500;
    for (const ReceiveKeyRow& row : kReceiveKeys)
        EXPECT_EQ(row.setting, value++) << row.key;
}

TEST_F(ReceiveOptionsTransfersTest, AnUntouchedPageStoresWhatItWasFilledWith)
{
    // The trash's new-mail icon switch is on: a page that was not filled with it would turn it off.
    for (const ReceiveKeyRow& row : kReceiveKeys)
        row.setting = 1;
    ReadCountForWarning = 2500;
    NmpClosingType = 4;
    ReceiveOptionsPageFields page;
    FillReceiveOptionsPage(page);
    ApplyReceiveOptionsPage(page);
    EXPECT_EQ(DsNewMailIcon, 1);
    EXPECT_EQ(ReadCountForWarning, 2500);
    EXPECT_EQ(NmpClosingType, 4);
}

TEST_F(ReceiveOptionsTransfersTest, AClosingActionNeverChosenIsStoredAsTheFirst)
{
    NmpClosingType = 3;
    ReceiveOptionsPageFields page;
    FillReceiveOptionsPage(page);
    page.nmpClosingType = -1;
    ApplyReceiveOptionsPage(page);
    EXPECT_EQ(NmpClosingType, 0);
}

namespace {

class CountingMarkServices : public MarkPageServices {
public:
    void RedrawMessageList() override { ++redraws; }
    void RebuildMarkMenus() override
    {
        ++rebuilds;
        // The menus are built from the table, so it must already hold the new marks.
        fifthNameAtRebuild = TheMarkManager().Marks()[4].name;
    }
    int redraws = 0;
    int rebuilds = 0;
    QString fifthNameAtRebuild;
};

class MarkPageTransfersTest : public ::testing::Test {
protected:
    MarkPageTransfersTest() : savedMarks_(TheMarkManager().Marks()), previous_(SetMarkPageServices(&services))
    {
        MarkTable marks = savedMarks_;
        for (int i = 0; i < kMarkCount; ++i) {
            marks[size_t(i)].name = u"印%1"_s.arg(i + 1);
            marks[size_t(i)].colour = 0x010203u * quint32(i + 1);
            marks[size_t(i)].enabled = i % 2;
            marks[size_t(i)].background = i / 4;
            marks[size_t(i)].secondText = u"second %1"_s.arg(i);
        }
        TheMarkManager().CopyMarks(marks);
    }
    ~MarkPageTransfersTest() override
    {
        SetMarkPageServices(previous_);
        TheMarkManager().CopyMarks(savedMarks_);
    }

    const ScopedSetting<int> markX_{MarkNoForX, 3};
    const ScopedSetting<int> markY_{MarkNoForY, 7};
    CountingMarkServices services;

private:
    MarkTable savedMarks_;
    MarkPageServices* previous_;
};

}  // namespace

TEST_F(MarkPageTransfersTest, FillCopiesTheTableAndTheToolMarks)
{
    MarkTable marks;
    int markX = 0;
    int markY = 0;
    FillMarkPage(marks, markX, markY);
    EXPECT_EQ(marks, TheMarkManager().Marks());
    EXPECT_EQ(markX, 3);
    EXPECT_EQ(markY, 7);
    EXPECT_EQ(services.redraws + services.rebuilds, 0);
}

TEST_F(MarkPageTransfersTest, AChangedMarkIsStoredThenTheListRedrawnAndTheMenusRebuiltOnce)
{
    MarkTable marks;
    int markX = 0;
    int markY = 0;
    FillMarkPage(marks, markX, markY);
    marks[4].name = u"至急"_s;
    marks[4].colour = 0x0000ffu;
    marks[4].background = 0;
    const MarkTable edited = marks;
    ApplyMarkPage(marks, 8, 1);

    EXPECT_EQ(TheMarkManager().Marks(), edited);
    EXPECT_EQ(MarkNoForX, 8);
    EXPECT_EQ(MarkNoForY, 1);
    EXPECT_EQ(services.redraws, 1);
    EXPECT_EQ(services.rebuilds, 1);
    EXPECT_EQ(services.fifthNameAtRebuild, u"至急"_s);
}

TEST_F(MarkPageTransfersTest, AnUnchangedPageStoresTheSameValues)
{
    const MarkTable before = TheMarkManager().Marks();
    MarkTable marks;
    int markX = 0;
    int markY = 0;
    FillMarkPage(marks, markX, markY);
    ApplyMarkPage(marks, markX, markY);
    EXPECT_EQ(TheMarkManager().Marks(), before);
    EXPECT_EQ(MarkNoForX, 3);
    EXPECT_EQ(MarkNoForY, 7);
}
