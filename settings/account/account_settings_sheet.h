#pragma once
// The account settings command: the sheet on the current account, built from the pages that
// exist, filled from the live settings, run, and after OK applied and saved.
//
// The pages come from makers, so that every page joins the sheet by its dialog id: the tab order
// and the order of fill and apply are the sheet's, whatever order the makers come in. A page that
// has no maker yet is not shown, and the settings it would carry stay as stored.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AccountSheetPage;

// The pages' dialog ids.
inline constexpr int kAccountBasicPage = 192;
inline constexpr int kAccountSendPage = 1581;
inline constexpr int kAccountReceivePage = 1567;
inline constexpr int kAccountConnectionPage = 142;
inline constexpr int kAccountSortingRulesPage = 190;
inline constexpr int kAccountServerFilterPage = 1585;
inline constexpr int kAccountOtherPage = 1591;
inline constexpr int kAccountDetailPage = 436;

// The tabs, left to right.
inline constexpr int kAccountPageTabOrder[]
    = {kAccountBasicPage,        kAccountSendPage,         kAccountReceivePage, kAccountConnectionPage,
       kAccountSortingRulesPage, kAccountServerFilterPage, kAccountOtherPage,   kAccountDetailPage};
// Fill and apply go in this order: the receive page before the send page.
inline constexpr int kAccountPageFillOrder[]
    = {kAccountBasicPage,        kAccountReceivePage,      kAccountSendPage,  kAccountConnectionPage,
       kAccountSortingRulesPage, kAccountServerFilterPage, kAccountOtherPage, kAccountDetailPage};

// True, after the refusal beep, while the message list copies, moves or otherwise works on
// messages: the sheet does not open then.
bool AccountSheetRefusedNow();

using AccountPageMaker = std::function<std::unique_ptr<AccountSheetPage>()>;

class AccountSettingsSheet {
public:
    explicit AccountSettingsSheet(std::vector<AccountPageMaker> makers = {}) : makers(std::move(makers)) {}

    // Runs the sheet on the current account: IDOK or IDCANCEL; 0 (after the refusal beep) while
    // the message list copies or moves messages, when nothing is shown.
    //
    // While the sheet is open the frame's operation flag holds the periodic receive back. After
    // OK the pages are applied, the program data file and then the account's settings file are
    // written (a write error is reported, and the values stay in memory); an account that became
    // an IMAP4 account gets the advice to reload its folders from the server.
    int OnAccountSettings();

    std::vector<AccountPageMaker> makers;
    // The page the sheet opens on: the one active when it last closed, for the program run.
    int startPage = 0;
    // A page asked for by its dialog id, for the next run only; 0 for none.
    int startPageId = 0;
};
