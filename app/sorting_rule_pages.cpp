/*
 * Carries the current account's sorting rules and filter rules between the global rule stores and
 * the widgets that edit them. The sheet pages copy a store into an embedded editor in Fill and
 * write the editor's copy back in Apply, marking the rules as edited; until then the store keeps
 * its old rules. The stand-alone dialog uses the same two helpers as the sorting page, but saves
 * the settings file itself. The folder to preselect travels in one static string, which must be
 * set before the sheet runs.
 */
#include "app/sorting_rule_pages.h"

#include "app/account_settings_command.h"
#include "app/app_file_dialogs.h"
#include "foundation/admin_profile.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/mark_manager.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/filter/wall_page.h"
#include "rules/sorting/dist_dialog.h"
#include "rules/sorting/store_rules_step.h"
#include "settings/account/account_settings_sheet.h"
#include "settings/account/account_sheet_page.h"
#include "shell/main_frame.h"
#include "shell/sound_manager.h"
#include "transport/account_table.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_color_table.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSortingRulesHelpId = 33106;
constexpr int kServerFilterHelpId = 33781;

// The folder the next sorting-rule page preselects (set by the tree's Alt with the right button).
QString& PendingFolder()
{
    // Empty except while OpenSortingRulesPage runs, so a sorting page opened another way
    // preselects nothing.
    static QString folder;
    return folder;
}

// Serves both directions: opening requires an existing file, saving asks before overwriting one.
// Cancelling and an answer without paths both give an empty string, so callers have one case to
// test.
QString AskFile(bool open, const QString& proposed, QWidget* parent)
{
    FileDialogRequest request;
    request.open = open;
    request.title = StringTableText(open ? RuleImportTitleStringId : ExportTitleStringId);
    request.filter = StringTableText(TextFileFilterStringId);
    request.defaultExtension = u"txt"_s;
    request.fileName = proposed;
    request.fileMustExist = open;
    request.overwritePrompt = !open;
    const std::optional<FileDialogAnswer> answer = TheFileDialogRunner().Run(request, parent);
    return answer && !answer->paths.isEmpty() ? answer->paths.first() : QString();
}

// The suggestions of the one selected message: its header values the rules can test.
QStringList SelectedMessageSuggestions()
{
    CRegList* list = TheRegList();
    if (!list || list->GetSelectedCount() != 1)
        return {};
    const QList<int> items = list->SelectedItemsInOrder(true, false);
    if (items.isEmpty())
        return {};
    const MessageListRecord& record = list->Items()[items.first()];
    QStringList values;
    for (const QString& value : {record.from, record.subject, record.recipients}) {
        // Only the text before the first character 1 is kept: "a", character 1, "b" gives "a", and
        // a value without that character stays whole. Blank results are skipped.
        const QString line = value.section(QChar(1), 0, 0).trimmed();
        if (!line.isEmpty() && values.size() < 30)
            values << line;
    }
    return values;
}

// Entry n of the names, colours and background flags belongs to mark n, and the single-shot flags
// follow the sound numbers in the same way. The page's colour and flag lists are appended to, not
// cleared, so these indexes match only if the lists start empty.
void FillNames(CDistDialog& page)
{
    QStringList marks;
    const CMarkManeger& markManager = TheMarkManager();
    for (int n = 0; n < 8; ++n) {
        QString name;
        markManager.GetMarkName(n, name);
        marks << name;
        quint32 colour = 0;
        qint32 background = 0;
        markManager.GetMarkColors(n, colour, background);
        page.markColours << ColorFromColorRef(colour);
        page.markAsBackground << (background != 0);
    }
    QStringList sounds;
    const CSoundManeger& soundManager = TheSoundManager();
    for (int i = 0; i < kSoundCount; ++i) {
        sounds << soundManager.GetEventName(i);
        const SoundKind kind = soundManager.GetEventSoundKind(i);
        page.soundIsSingleShot << (kind == kSoundMidi || kind == kSoundCd);
    }
    page.names = AccountDistRuleNames(marks, sounds);
}

// Shared by the sheet page and the stand-alone dialog. The page gets copies of the rules, so
// cancelling needs no undo.
void PrepareDistPage(CDistDialog& page)
{
    // The clamp keeps the range inside the rule array: a count of -1 copies nothing, and one above
    // MaxDistRules copies just MaxDistRules rules.
    const CDistManeger& store = GlobalDistManeger();
    page.inputRules
        = QList<DistRule>(store.rules.begin(), store.rules.begin() + std::clamp(store.count, 0, MaxDistRules));
    FillNames(page);
    page.suggestions = SelectedMessageSuggestions();
    page.checkThrough = CheckDistThrough != 0;
    // An account index outside the table is clamped before the lookup, so -1 reads the lock of
    // slot 0.
    page.fixedByAdministrator = AdminLocks.dist[size_t(std::clamp(CurrentAccountIndex, 0, kMaxAccounts - 1))] != 0;
    page.accountName = TheAccountManager().GetAccountName(CurrentAccountIndex);
    page.preselectFolder = PendingFolder();
    if (EnFolderOrder != 0)
        page.folderOrder = [](const QString& path) { return GetFolderOrderIndex(path); };
    // Both callbacks hold a reference to the page and use it as the file dialog's parent, so they
    // must not be called after the page is gone.
    page.askExportFile = [&page](const QString& name) { return AskFile(false, name, &page); };
    page.askImportFile = [&page] { return AskFile(true, QString(), &page); };
}

// Replaces the whole rule list rather than merging. ClearRules has to come before the copy, or it
// would wipe the rules just stored; rules beyond MaxDistRules are dropped.
void TakeDistPage(const CDistDialog& page)
{
    CDistManeger& store = GlobalDistManeger();
    store.ClearRules();
    store.count = int(std::min<qsizetype>(page.inputRules.size(), MaxDistRules));
    std::copy_n(page.inputRules.begin(), store.count, store.rules.begin());
    CheckDistThrough = page.checkThrough ? 1 : 0;
    TheGlobalRuleStoreSync().MarkEdited();
}

// Hosts the sorting-rule editor inside the account sheet; the editor is a Qt child of this page
// and is deleted with it.
class DistSheetPage final : public AccountSheetPage {
public:
    DistSheetPage() : AccountSheetPage(CDistDialog::TemplateId, u"振り分け"_s, kSortingRulesHelpId)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page_ = new CDistDialog(this);
        page_->setObjectName(u"CDistDialog"_s);
        layout->addWidget(page_);
    }
    void Fill() override { PrepareDistPage(*page_); }
    void OnInitDialog() override { page_->OnInitDialog(); }
    // Leaving this page is never refused, whereas the filter page lets its editor decide.
    bool OnKillActive() override { return true; }
    void Apply() override
    {
        // A page that was not initialised must not write back, since its editor's contents would
        // replace the stored rules.
        if (!initialised)
            return;
        // OnOK comes first because TakeDistPage reads the editor's members straight afterwards.
        page_->OnOK();
        TakeDistPage(*page_);
    }

private:
    CDistDialog* page_;
};

// Hosts the filter editor in the same way, but copies the mode, default action, size limit and
// time window field by field along with the rules.
class WallSheetPage final : public AccountSheetPage {
public:
    WallSheetPage() : AccountSheetPage(CWallPage::TemplateId, u"フィルタ"_s, kServerFilterHelpId)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page_ = new CWallPage(this);
        page_->setObjectName(u"CWallPage"_s);
        layout->addWidget(page_);
    }
    void Fill() override
    {
        const CWallRuleSet& set = GlobalWallRuleSet();
        page_->mode = set.mode;
        page_->logDeleted = set.logDeleted;
        page_->defaultAction = set.defaultAction;
        page_->minimumSizeKb = set.minimumSizeKb;
        page_->windowStart = set.windowStart;
        page_->windowEnd = set.windowEnd;
        page_->rules = QList<WallRule>(set.rules.begin(), set.rules.begin() + std::clamp(set.count, 0, MaxWallRules));
        page_->suggestions = SelectedMessageSuggestions();
        page_->accountName = TheAccountManager().GetAccountName(CurrentAccountIndex);
        page_->askExportFile = [this](const QString& name) { return AskFile(false, name, page_); };
        page_->askImportFile = [this] { return AskFile(true, QString(), page_); };
    }
    void OnInitDialog() override { page_->OnInitDialog(); }
    bool OnKillActive() override { return page_->OnKillActive(); }
    void Apply() override
    {
        if (!initialised)
            return;
        CWallRuleSet& set = GlobalWallRuleSet();
        set.mode = page_->mode;
        set.logDeleted = page_->logDeleted;
        set.defaultAction = page_->defaultAction;
        set.minimumSizeKb = page_->minimumSizeKb;
        set.windowStart = page_->windowStart;
        set.windowEnd = page_->windowEnd;
        set.count = int(std::min<qsizetype>(page_->rules.size(), MaxWallRules));
        // Every slot is written, so removed rules do not linger: with two rules, slots 0 and 1
        // take them and the rest become default WallRule values.
        for (int i = 0; i < MaxWallRules; ++i)
            set.rules[size_t(i)] = i < set.count ? page_->rules[i] : WallRule();
        TheGlobalRuleStoreSync().MarkEdited();
    }

private:
    CWallPage* page_;
};

}  // namespace

std::unique_ptr<AccountSheetPage> MakeDistSheetPage()
{
    return std::make_unique<DistSheetPage>();
}

std::unique_ptr<AccountSheetPage> MakeWallSheetPage()
{
    return std::make_unique<WallSheetPage>();
}

void OpenSortingRulesPage(const QString& folder)
{
    // Set before the sheet runs because PrepareDistPage reads it while filling the page; the clear
    // afterwards keeps the folder from reaching a later opening.
    PendingFolder() = folder;
    RunAccountSettingsAtPage(kAccountSortingRulesPage);
    PendingFolder().clear();
}

void OpenServerFilterPage()
{
    RunAccountSettingsAtPage(kAccountServerFilterPage);
}

int RunSortingRulesAlone()
{
    QDialog dialog(TheMainFrame());
    dialog.setObjectName(u"33106"_s);
    dialog.setWindowTitle(u"振り分け"_s);
    // The page is a child of the dialog on the stack, so it is still alive after exec returns and
    // its rules can be read.
    auto* page = new CDistDialog(&dialog);
    // The data goes in before OnInitDialog, as that call works on a page already filled.
    PrepareDistPage(*page);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(page);
    layout->addWidget(MakeOkCancelButtons(&dialog));
    page->OnInitDialog();
    const int answer = platform::RunModalDialog(u"CDistDialog"_s, [&dialog] {
        return dialog.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
    });
    // On cancel neither the store nor the settings file is touched.
    if (answer != platform::IDOK)
        return answer;
    page->OnOK();
    TakeDistPage(*page);
    // Saving follows TakeDistPage, so the file is written from the store with the new rules.
    TheAccountManager().SaveAccountSettingsFile(nullptr);
    return answer;
}
