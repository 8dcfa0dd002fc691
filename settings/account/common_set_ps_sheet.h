#pragma once
// The property sheet of the account settings: a row of tabs over the pages, and OK, Cancel and
// Help below (no Apply: the pages take effect only through the command's apply step after OK).
// The sheet itself adds only the help of the active page and the memory of the last active page;
// the pages validate themselves, and the command fills and applies them.
//
// A page is built (OnInitDialog) the first time it is shown. Leaving a page, by its tab or by OK,
// asks that page alone (OnKillActive); a refusal keeps the sheet on it. Pages never shown are not
// asked: they keep the values of their fill.

#include <QDialog>
#include <QString>

#include <vector>

class AccountSheetPage;
class QPushButton;
class QStackedWidget;
class QTabBar;

class CCommonSetPS : public QDialog {
    Q_OBJECT
public:
    // The sheet holds up to this many pages.
    static constexpr int kMaxPages = 20;
    // The help button's command; the help topic of a page is the command base plus its help id.
    static constexpr int ID_HELP = 57670;
    static constexpr int kHelpCommandBase = 0x10000;

    // The sheet opens on startPage (the first page when it is out of range).
    CCommonSetPS(const QString& caption, QWidget* parent = nullptr, int startPage = 0);
    ~CCommonSetPS() override;

    // Appends a page (owned by the caller, which outlives the sheet's run) and its help id to the
    // tables; false when the tables are full.
    bool AddPage(AccountSheetPage* page);
    int GetPageCount() const { return int(pages_.size()); }
    AccountSheetPage* GetPage(int index) const;
    int GetActiveIndex() const;
    // Shows the page at index; false (the sheet stays) when the active page refuses to be left.
    bool SetActivePage(int index);

    // Runs the sheet: IDOK or IDCANCEL.
    int DoModal();
    // The help of the active page: topic kHelpCommandBase + its help id, as a context request.
    void OnHelp();

    // The index of the page that was active when the sheet closed, 0 before that.
    int lastActivePage = 0;

    QTabBar* TabBar() const { return tabs_; }

protected:
    void done(int result) override;

private:
    // The tab bar moved to index: the page it leaves is asked first.
    void OnTabChanged(int index);
    void ShowPage(int index);
    void StepPage(int step);

    std::vector<AccountSheetPage*> pages_;
    std::vector<int> helpIds_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    int startPage_ = 0;
    // The index the stack shows; the tab bar may point elsewhere only while a change is asked.
    int shown_ = -1;
    bool revertingTab_ = false;
};
