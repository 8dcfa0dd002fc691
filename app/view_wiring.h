#pragma once
// The owners that the program installs behind the seams of the views and the opener: the frame's
// side of opening links and HTML files, and what the views ask of the main frame and of the mail
// window's panes (found through their own process-wide pointers, null while the window is not
// there). Each answers from the real code; where that code belongs to work not built yet, the
// method keeps its neutral answer and says what is missing.

#include "editor/document/tesmo_doc.h"
#include "mail/folder_property_sheet.h"
#include "mail/html_opening_services.h"
#include "settings/mailer/mark_page_transfers.h"
#include "views/message/view_document.h"
#include "views/tree/tree_neighbours.h"

// The mail layer's checks of HTML and executable links, with the main frame's status bar and the
// refusal beep.
class FrameOpeningServices final : public MailOpeningServices {
public:
    bool OfferTargetToPlugins(const QString& target) override;
    void SetStatusMessage(const QString& text, int accountSlot) override;
    void MessageBeep() override;
};

// What the folder tree asks of the main frame and the mail window's reading view.
class MailWindowTreeNeighbours final : public TreeNeighbours {
public:
    void MakeFrameTitle() override;
    void OnTreeActivated() override;
    bool TransferRunning() override;
    bool PatrolOrOnline() override;
    bool DropQueryResults(const QString& target, bool move) override;
    void LeaveHtmlDisplay() override;
    void DispatchPluginEvent(int account, int event) override;
    void OpenSimpleSorting(const QString& folder) override;
    void OpenSortingRulesForFolder(const QString& folder) override;
    void UpdateTabBarSelection() override;
    QString SelectedTabEntryDisplayName() override;
};

// What the reading view and the composition views ask of the main frame and the mail window's
// message list.
class MailWindowViewNeighbours final : public MessageViewNeighbours {
public:
    int ScreenPixelsPerInchX() const override;
    int ScreenPixelsPerInchY() const override;
    void SelectDocumentTab(ViewDocument* document) override;
    void UpdateCodePanes(ViewDocument& document) override;
    void OnViewActivated(bool composition) override;
    int CtrlTabCount() const override;
    void RememberPreviousCompositionView(CTesmoView* view) override;
    void ForgetView(CTesmoView* view) override;
    void SetMailEditMode(bool on) override;
    bool HasActiveCompositionView(CTesmoView* view) const override;
    bool ListExists() const override;
    bool IsImap4Account() const override;
    void DeleteThreadIndexFile(const QString& folder) override;
    bool ReplaceStoredMessage(const ShownMessage& message, const QString& text, bool headerEdit,
                              bool hasHeaderRows) override;
    int SelectedMessageCount() const override;
    // The selected messages joined into one printing document, which prints or previews.
    void PrintSelectedMessages(bool preview) override;
    void UpdatePositionDisplay() override;
    void UpdateUnreadCountDisplay() override;
    void ApplyRulerSettingToOtherViews(CTesmoView* changed, bool columnRuler) override;
    bool GetMailWindowLayout(std::array<int, 5>& values) const override;
    void SetMailWindowLayout(const std::array<int, 5>& values) override;
    void RestoreMailWindowPanes() override;
    bool ToggleMailWindowPane(int command) override;
    bool MailWindowPaneState(int command, bool& enabled, bool& checked) const override;
    bool FocusMailWindowPane(MailWindowPane pane) override;
    bool MailAttachmentPaneHasItems() const override;
    bool FindTextInFolder(const QString& text, bool forward, bool matchCase) override;
    void FocusFindBox(bool ownFrame) override;
};

// The children and dialogs of the views that exist: the composer's header bar, the column ruler,
// the line-number bar, the document properties and printing.
class EditorViewChildren final : public MessageViewChildren {
public:
    std::unique_ptr<ViewRuler> CreateColumnRuler(ViewDocument& document, QWidget* parent) override;
    std::unique_ptr<ViewRuler> CreateLineRuler(ViewDocument& document, QWidget* parent) override;
    std::unique_ptr<ViewHeaderBar> CreateHeaderBar(ViewDocument& document, QWidget* parent) override;
    void ShowPropertiesDialog(const ViewPropertyValues& values, QWidget* parent) override;
    // Printing: the page layout dialog, the print and preview of a view, and the preview inside a
    // separate composition window (whose print button is off); after a preview the composition
    // gets its edit mode back.
    bool RunPageLayoutDialog(QWidget* parent) override;
    void PrintView(CTesmoView& view, bool preview) override;
    void PreviewInCompositionFrame(CTesmoView& view) override;
};

// A new message from a folder's properties takes its fixed subject and body from the template
// store; the signature comes through the account services as every signature does.
class TemplateFolderPropertyNeighbours final : public FolderPropertyNeighbours {
public:
    QString FixedSubjectContent(const QString& name) override;
    QString FixedBodyContent(const QString& name) override;
    void ShowSignatureName(CTesmoDoc& doc, const QString& name) override;
};

// The marks' new colours reach the mail window's message list.
class ListMarkPageServices final : public MarkPageServices {
public:
    void RedrawMessageList() override;
};

// The folder property page's template lists from the template store, and the folder images of the
// mail window's tree for the active account's standard folders.
class FolderPropertyPageOwners final : public FolderPropertyPageServices {
public:
    QStringList TemplateTitles(int list) override;
    bool EditTemplates(int list, QStringList& titles, const QString& selected, QWidget* parent) override;
    void ReplaceTemplateTitles(int list, const QStringList& titles) override;
    std::array<QStringList, 3> PickedAddresses() override;
    void ReleaseAddressBookWindow(const QWidget* page) override;
    int FirstStandardFolderImage() override;
    QStringList ActiveAccountStandardFolders() override;
};
