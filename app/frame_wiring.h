#pragma once
// The frame's owners in the running program: what the main frame's posted and sent messages reach
// above the shell (the message list, the compositions, their external editors, the mailto and news
// requests). The wiring root installs them at start-up and puts back what was there at the exit.

#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "mail/menu_services.h"
#include "shell/frame_services.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "shell/program_steps.h"

#include <memory>
#include <vector>

class CChildFrame;
class CRegList;
class QWidget;
class CTesmoApp;

// The resident mode's tray as the frame's close asks for it: the frame's own icon and flags.
class FrameTray final : public FrameShutdownServices {
public:
    explicit FrameTray(CTesmoApp& app) : app_(app) {}
    bool CloseAddressBookWindows() override;
    bool ExitRequested() override;
    bool AddTrayIcon() override;
    bool TrayIconShown() override;
    void RestoreFromTray(int removeIcon) override;

private:
    CTesmoApp& app_;
};

// The start-up's and the exit's steps whose parts are built, registered in the program's list
// for as long as the holder lives (taken out again in reverse order). A step that is in the list
// already stays as it is.
class RegisteredSteps {
public:
    void Add(ProgramStep step, ProgramSteps::Body body);
    ~RegisteredSteps();

private:
    std::vector<std::unique_ptr<RegisteredStep>> steps_;
};
// The user's Help-menu links, read once the menu bar is there, and the menus' pictures (the key
// table's menu step runs it after the key texts).
void BuildHelpLinksAndMenuPictures();
// The steps the frame's wiring registers: the address books' index, the trash at the exit and the
// message list's cache.
void RegisterFrameSteps(RegisteredSteps& steps);

// Makes view (the list, the folder tree or the reading view) the mail window's active pane when
// it belongs to mail; the reading view's editor is drawn again.
void SetActiveMailPaneView(CChildFrame* mail, QWidget* view);

class MailWindowMessageTargets final : public FrameMessageTargets {
public:
    explicit MailWindowMessageTargets(CTesmoApp& app) : app_(app) {}

    bool ListExists() override { return List() != nullptr; }
    void DeleteFolderMessages(const QString& folder, const QByteArray& flags) override;
    void PurgeDeletedMessages(const QString& folder) override;

    CTesmoDoc* ComposerDocumentAt(int position) override;
    CompositionTab ComposerTabOf(CTesmoDoc* document) override;
    void ActivateComposerDocument(CTesmoDoc* document) override;
    void ActivateComposerOfActiveView() override;
    void StartExternalEditor(CTesmoDoc* document) override;
    void StartHtmlEditor(CTesmoDoc* document, int flag) override;

    void NavigateTo(const QString& target) override;
    void OpenAddressRequest(const QString& text) override;
    CTesmoDoc* ComposeToAddress(const QString& text) override;

private:
    CRegList* List() const;
    CTesmoApp& app_;
};

// The state tests' questions about the accounts, the shell's busy state and the main window.
class ProgramStateTests final : public StateTestServices {
public:
    explicit ProgramStateTests(CTesmoApp& app) : app_(app) {}
    bool IsNewsAccount(int slot) const override;
    bool IsWebBoardAccount(int slot) const override;
    bool IsImap4Account(int slot) const override;
    bool IsPluginAccount(int slot) const override;
    int AccountIndexOfFolder(const QString& path) const override;
    QString AccountFolderPath(int slot) const override;
    QString CurrentOutboxPath() const override;
    bool IsSelectableRemoteImapFolder(const QString& path) const override;
    int IsBusy(int kind) const override;
    bool IsOnlineOperationBusy(bool receive) const override;
    bool IsMainWindowMinimizedOrInTray() const override;
    bool AskStartupPassword() override;
    // The macro player and the spelling engine are not built yet: no macro plays, nothing loaded.

private:
    CTesmoApp& app_;
};

// The main window's attachment pane and its beep, for the foundation's helpers.
class MailWindowOfFrame final : public MainWindowServices {
public:
    explicit MailWindowOfFrame(CTesmoApp& app) : app_(app) {}
    bool AttachPaneHasItems() override;
    void Beep() override;

private:
    CTesmoApp& app_;
};

// What the menus of the mail subsystem ask: the menu table's key texts, the account table's
// display form of a folder path and the tree's selection.
class FrameMenuServices final : public MenuServices {
public:
    explicit FrameMenuServices(CTesmoApp& app) : app_(app) {}
    QString MenuKeyText(int command) override;
    QString MakeFolderDisplayPath(const QString& relative, bool cutExtension) override;
    QString SelectedFolderPath() override;

private:
    CTesmoApp& app_;
};

// The reply commands' reach into the mail window's list, reading view and tree, and into the
// composition template's documents.
// A composition made from a stored message takes the message it answered from the stored text's
// "X-Korvi-Parent: " header: its folder (inside the data folder), number, kind and message id.
// Nothing for an empty text or a header of another kind.
void ReadParentHeader(CTesmoDoc& doc, const QString& text);

class MailWindowCommandTargets final : public MailCommandTargets {
public:
    explicit MailWindowCommandTargets(CTesmoApp& app) : app_(app) {}
    bool ListExists() override { return List() != nullptr; }
    int SelectedMessageCount() override;
    QString ListFolderPath() override;
    int ReadNextSelectedMessage(int row, QString* text, int* item) override;
    QString ViewSelectedText() override;
    std::optional<QString> TreeSelectedFolderPath() override;
    std::optional<bool> ActiveComposerIsPlainFile() override;
    CTesmoDoc* OpenComposerDocument() override;
    void ApplyFolderDisplaySettings(CTesmoDoc* doc, const QString& folder, bool useDefault) override;
    void FillComposer(CTesmoDoc* doc, const ParsedMessageRecord& header, const QString& text) override;
    void SetComposerTitle(CTesmoDoc* doc, int kind, const QString& title) override;
    void UpdateTabBarSelection() override;
    bool AskFolderForProperties(int commandId, QString* folder) override;
    bool FillFromFolderProperties(CTesmoDoc* doc, int account, const QString& folder) override;
    CTesmoDoc* OpenMessageView(const QString& messageText, const QString& folder, int item) override;
    void SetComposerOrigin(CTesmoDoc* doc, const QString& folder, int item, int kind) override;
    void SetComposerExtraHeader(CTesmoDoc* doc, const QString& lines) override;
    void StartExternalEditor(CTesmoDoc* doc) override;
    void StartHtmlEditor(CTesmoDoc* doc) override;
    void NotifyComposerOpened(CTesmoDoc* doc) override;
    bool SendComposerNow(CTesmoDoc* doc) override;
    int OpenComposerCount() override;
    void CloseComposer(CTesmoDoc* doc) override;
    CTesmoDoc* OpenFileAsComposer(const QString& path) override;
    CTesmoDoc* FindComposerByStoredId(const QString& id) override;
    void ActivateComposer(CTesmoDoc* doc) override;
    void SetComposerSource(CTesmoDoc* doc, const QString& folder, const QString& messageText,
                           const QString& storedId) override;
    bool SaveComposerToDrafts(CTesmoDoc* doc) override;
    void DeleteAndPurge(const QString& folder, const QList<int>& items) override;
    std::optional<bool> TreeFolderContains(const QString& folder, const QString& path) override;
    CTesmoDoc* ActiveComposerDocument() override;
    QWidget* ComposerViewOf(CTesmoDoc* doc) override;
    QWidget* ComposerEditView(QWidget* view) override;
    QString EditViewSelectedText(QWidget* editView) override;
    int ComposerAccount(CTesmoDoc* doc) override;
    QString ComposerMessageText(CTesmoDoc* doc, QString* folder, int* item) override;
    bool IsMailWindowActive() override;
    QMdiSubWindow* MailWindowFrame() override;
    QWidget* MailMessageView() override;
    void SelectAccountRoot(int account) override;
    void ExpandAccountItem(int account) override;
    void CollapseAccountItem(int account) override;
    Pane FocusedPane() override;
    void ActivateListPane() override;
    QWidget* ActiveReadingView() override;
    void RelayoutMailPanes() override;
    void StoreMessageBeingEdited() override;
    void MarkSelectedRead() override;
    void MarkSelectedUnread() override;
    bool CanMarkSelected(bool read) override;
    void RedisplayCurrentMessage() override;
    void SetThreadMode(int mode) override;
    bool ThreadDisplay() override;
    bool NewestFirst() override;
    void HandleNavigationKey(int key) override;
    void ReadNextPageOrMessage(bool forward, bool crossFolder) override;
    void DeleteSelectedFromList() override;
    void MoveInHistory(bool forward) override;
    bool CanMoveInHistory(bool forward) override;
    bool IsPlainFileComposer(CTesmoDoc* doc) override;
    bool CloseComposerWithPrompt(CTesmoDoc* doc) override;
    void AddComposerAttachments(QWidget* view, const QStringList& paths) override;
    void ReapplyComposerWrapColumns() override;
    void MakeActiveComposerPane(QWidget* view) override;
    bool GetMailWindowLayout(std::array<int, 5>* layout) override;
    void SetMailWindowLayout(const std::array<int, 5>& layout) override;
    bool SelectFolderByPath(const QString& path) override;
    bool IsMailEditMode() override;
    void SetMailEditMode(bool on) override;

private:
    CRegList* List() const;
    CTesmoApp& app_;
};
