/*
 * Runs a tabbed dialog around pages it does not own, keeping the tab bar, the stack and shown_ in
 * step. A tab click, a page key or SetActivePage moves the tab bar first; its signal reaches
 * OnTabChanged, which asks the page being left and then either calls ShowPage or moves the tab
 * back. ShowPage builds a page on its first showing and records it in shown_. Pages have to be
 * added before DoModal, which returns cancel at once for an empty sheet.
 */
#include "settings/account/common_set_ps_sheet.h"

#include "foundation/dialog_buttons_widgets.h"
#include "platform/help.h"
#include "platform/modal.h"
#include "settings/account/account_sheet_page.h"

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The page's last widget in the window's focus chain that Tab stops at; null when it has none.
QWidget* LastTabStop(QWidget* window, QWidget* page)
{
    QWidget* last = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // window. Disabled and hidden widgets count too, since only the focus policy is tested.
    for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
        if (page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            last = next;
    }
    return last;
}

}  // namespace

CCommonSetPS::CCommonSetPS(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), startPage_(startPage)
{
    setWindowTitle(caption);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(u"tabs"_s);
    tabs_->setDrawBase(true);
    stack_ = new QStackedWidget(this);
    stack_->setFrameShape(QFrame::StyledPanel);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    auto* help = new QPushButton(u"ヘルプ(&H)"_s, this);
    help->setObjectName(QString::number(ID_HELP));
    // With auto-default on, Help would become the default button on taking the focus, and Enter
    // would open the help.
    help->setAutoDefault(false);
    buttons->addButton(help, QDialogButtonBox::HelpRole);
    connect(help, &QPushButton::clicked, this, &CCommonSetPS::OnHelp);
    buttons->setObjectName(u"buttons"_s);

    auto* layout = new QVBoxLayout(this);
    // The tabs sit on the page's frame, as one card index.
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    layout->addSpacing(8);
    layout->addWidget(buttons);

    connect(tabs_, &QTabBar::currentChanged, this, &CCommonSetPS::OnTabChanged);
    // The keys a property sheet turns its pages with.
    for (const auto& [keys, step] :
         {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1}, std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, step] { StepPage(step); });
    }
}

CCommonSetPS::~CCommonSetPS()
{
    // The pages belong to the caller: they leave the sheet before it is destroyed.
    for (AccountSheetPage* page : pages_) {
        // removeWidget leaves the stack as the page's parent; without setParent(nullptr) Qt would
        // delete the caller's page along with the stack.
        stack_->removeWidget(page);
        page->setParent(nullptr);
    }
}

bool CCommonSetPS::AddPage(AccountSheetPage* page)
{
    if (!page || GetPageCount() >= kMaxPages)
        return false;
    pages_.push_back(page);
    helpIds_.push_back(page->helpId);
    stack_->addWidget(page);
    // The first tab added to an empty QTabBar becomes current and emits currentChanged. Unblocked,
    // that would reach OnTabChanged and build page 0 here, before DoModal picks the start page.
    const QSignalBlocker quiet(tabs_);
    tabs_->addTab(page->tabTitle);
    return true;
}

AccountSheetPage* CCommonSetPS::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[size_t(index)] : nullptr;
}

int CCommonSetPS::GetActiveIndex() const
{
    return shown_;
}

bool CCommonSetPS::SetActivePage(int index)
{
    if (!GetPage(index))
        return false;
    // OnTabChanged runs inside this call, so shown_ already tells whether the move was accepted or
    // taken back.
    tabs_->setCurrentIndex(index);
    return shown_ == index;
}

int CCommonSetPS::DoModal()
{
    if (pages_.empty())
        return platform::IDCANCEL;
    // ShowPage is called directly because the tab bar, already at 0 after the first AddPage, would
    // emit no signal for page 0.
    ShowPage(GetPage(startPage_) ? startPage_ : 0);
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CCommonSetPS::OnHelp()
{
    const int active = GetActiveIndex();
    if (active < 0 || active >= int(helpIds_.size()))
        return;
    // 0x10000 is 65536, so a page with help id 34288 asks for topic 99824.
    ShowApplicationHelp(kHelpCommandBase + helpIds_[size_t(active)]);
}

void CCommonSetPS::done(int result)
{
    // OK leaves the shown page like a tab change does: a refusal keeps the sheet open on it.
    if (result == QDialog::Accepted) {
        AccountSheetPage* page = GetPage(shown_);
        if (page && page->initialised && !page->OnKillActive())
            return;
    }
    lastActivePage = shown_ >= 0 && shown_ < GetPageCount() ? shown_ : 0;
    QDialog::done(result);
}

void CCommonSetPS::OnTabChanged(int index)
{
    if (revertingTab_ || index == shown_)
        return;
    AccountSheetPage* leaving = GetPage(shown_);
    if (leaving && leaving->initialised && !leaving->OnKillActive()) {
        revertingTab_ = true;
        tabs_->setCurrentIndex(shown_);
        revertingTab_ = false;
        return;
    }
    ShowPage(index);
}

void CCommonSetPS::ShowPage(int index)
{
    AccountSheetPage* page = GetPage(index);
    if (!page)
        return;
    if (!page->initialised) {
        page->OnInitDialog();
        page->initialised = true;
        // The page's new controls: the buttons go after them, so that Tab runs from the tabs
        // through the page to OK, Cancel and Help.
        if (QWidget* last = LastTabStop(this, page)) {
            auto* ok = findChild<QPushButton*>(QString::number(platform::IDOK));
            auto* cancel = findChild<QPushButton*>(QString::number(platform::IDCANCEL));
            auto* help = findChild<QPushButton*>(QString::number(ID_HELP));
            setTabOrder(last, ok);
            setTabOrder(ok, cancel);
            setTabOrder(cancel, help);
        }
    }
    // shown_ changes before the tab bar moves, so a nested OnTabChanged finds the index it already
    // has. Coming from OnTabChanged the bar stands at index already; a start page of 2 finds it
    // still at 0 and moves it below.
    shown_ = index;
    stack_->setCurrentWidget(page);
    if (tabs_->currentIndex() != index) {
        revertingTab_ = true;
        tabs_->setCurrentIndex(index);
        revertingTab_ = false;
    }
}

void CCommonSetPS::StepPage(int step)
{
    // Adding count keeps the remainder from going negative: with 3 pages, stepping back from page
    // 0 gives (0 - 1 + 3) % 3 = 2, and stepping on from page 2 gives 6 % 3 = 0.
    const int count = GetPageCount();
    if (count > 0)
        tabs_->setCurrentIndex(((shown_ < 0 ? 0 : shown_) + step + count) % count);
}
