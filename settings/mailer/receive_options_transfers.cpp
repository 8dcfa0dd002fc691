#include "settings/mailer/receive_options_transfers.h"

#include "foundation/mailer_settings.h"

namespace {

// Each field with the key it carries, so that fill and apply cannot drift apart.
template <typename Visit>
void ForEachKey(ReceiveOptionsPageFields& page, Visit visit)
{
    visit(page.modifyTrayIconWhileTR, ModifyTrayIconWhileTR);
    visit(page.modifyTrayIconWhileNR, ModifyTrayIconWhile_NR);
    visit(page.modifyAccountIconWhileCom, ModifyAccountIconWhileCom);
    visit(page.acForTourReceiving, AcForTourReceiving);
    visit(page.acForTimerReceiving, AcForTimerReceiving);
    visit(page.acForTourSending, AcForTourSending);
    visit(page.autoUudecodeInBody, AutoUudecodeInBody);
    visit(page.cutUudataInBody, CutUudataInBody);
    visit(page.spreadPartInline, SpreadPartInline);
    visit(page.doInlineCap, DoInlineCap);
    visit(page.readCountForWarning, ReadCountForWarning);
    visit(page.convEucMailAtReceive, ConvEucMailAtReceive);
    visit(page.enNewMailPopup, EnNewMailPopup);
    visit(page.nmpFocusToItem, NMPFocusToItem);
    visit(page.guideForReAssembling, GuideForReAssembling);
    visit(page.deletePartsAfterReAssembling, DeletePartsAfterReAssembling);
    visit(page.simThreadCount, SimThreadCount);
    visit(page.nmpHeightPix, NMPHeightPix);
    visit(page.nmpItemMaxHeightPix, NMPItemMaxHeightPix);
    visit(page.nmpWidthPix, NMPWidthPix);
    visit(page.nmpClosingType, NmpClosingType);
    visit(page.nmpClosingSec, NmpClosingSec);
    visit(page.bbsThreadCount, BbsThreadCount);
    // Filled as well as stored: a check box that always opened clear would switch the setting
    // off at the next OK.
    visit(page.dsNewMailIcon, DsNewMailIcon);
}

}  // namespace

void FillReceiveOptionsPage(ReceiveOptionsPageFields& page)
{
    ForEachKey(page, [](int& field, const int& key) { field = key; });
}

void ApplyReceiveOptionsPage(const ReceiveOptionsPageFields& page)
{
    ReceiveOptionsPageFields stored = page;
    if (stored.nmpClosingType < 0)
        stored.nmpClosingType = 0;
    ForEachKey(stored, [](const int& field, int& key) { key = field; });
}
