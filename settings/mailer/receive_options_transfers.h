#pragma once
// What the mailer settings sheet's receive page (CMailerSetCPage, 受信, dialog 1590) edits, and
// its fill and apply steps, without the page's window: icon animation, account switching during
// tours, the new-mail pop-up, the warning and thread counts, uuencode handling, reassembly of
// split messages and body expansion. Every value is a [Mailer] key of the same name.

struct ReceiveOptionsPageFields {
    int modifyTrayIconWhileTR = 0;
    int modifyTrayIconWhileNR = 0;
    int modifyAccountIconWhileCom = 0;
    int acForTourReceiving = 0;
    int acForTimerReceiving = 0;
    int acForTourSending = 0;
    int autoUudecodeInBody = 0;
    int cutUudataInBody = 0;
    int spreadPartInline = 0;
    int doInlineCap = 0;
    int readCountForWarning = 0;
    int convEucMailAtReceive = 0;
    int enNewMailPopup = 0;
    int nmpFocusToItem = 0;
    int guideForReAssembling = 0;
    int deletePartsAfterReAssembling = 0;
    int simThreadCount = 0;
    int nmpHeightPix = 0;
    int nmpItemMaxHeightPix = 0;
    int nmpWidthPix = 0;
    int nmpClosingType = 0;  // the list's item; -1: none chosen
    int nmpClosingSec = 0;
    int bbsThreadCount = 0;
    int dsNewMailIcon = 0;

    bool operator==(const ReceiveOptionsPageFields&) const = default;
};

// Copy-in from the [Mailer] keys.
void FillReceiveOptionsPage(ReceiveOptionsPageFields& page);
// Copy-out into them, as the page holds them; a closing action never chosen is stored as the
// first one.
void ApplyReceiveOptionsPage(const ReceiveOptionsPageFields& page);
