// The composition template: the documents and windows of the compositions and opened files, and
// what the commands, the frame, the send paths and the documents reach through it.

#include "app/composition_template.h"

#include "platform/virtual_keys.h"
#include "shell/key_table.h"

#include "app/app_command_neighbours.h"
#include "app/edit_frame_wiring.h"
#include "app/find_box_wiring.h"
#include "app/mailto_composer.h"
#include "app/quick_find_jump.h"
#include "app/tesmo_app.h"
#include "app/tesmo_cabinet.h"
#include "editor/compose/edit_frame_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/document/tesmo_file_dialog.h"
#include "app/child_frame_window.h"
#include "editor/view/composition_frame_neighbours.h"
#include "editor/view/message_view_parts_window.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "shell/frame_bars.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"
#include "transport/worker_threads.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"

#include <cstdlib>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor. The delayed deletion in DestroyDocument
// reaches the template through it, and so finds null once the template is gone.
CompositionTemplate* InstalledTemplate = nullptr;

// An empty path matches nothing, not even another empty one, so two unsaved compositions are never
// taken for the same file. Canonical paths resolve links: if /home/u/a.txt links to /data/a.txt,
// the two match. canonicalFilePath is empty for a file that does not exist, and then the absolute
// paths are compared as text.
bool SamePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

// One open composition and its owner. OpenDocument fills window and OpenInEditFrame fills frame,
// so an entry has one of the two. They are QPointers because Qt may delete a widget first; the
// pointer is then null and nothing is deleted twice.
struct CompositionTemplate::Entry {
    ~Entry()
    {
        // The view leaves the document's views as it goes: the window first.
        delete window.data();
        delete frame.data();
        // The document goes last, since the window and the frame were built on a reference to it.
        doc.reset();
    }
    std::unique_ptr<CTesmoDoc> doc;
    QPointer<CTesmoMCW> window;
    QPointer<CEditFrame> frame;
};

// ---- What the rest of the program reaches through the template

namespace {

// The adapters from here on hold no state of their own. Each passes the calls of one interface to
// the template, the application or the document, and keeps plain references, so none may outlive
// the template that holds it.
class TemplateCommandNeighbours final : public AppCommandNeighbours {
public:
    explicit TemplateCommandNeighbours(CompositionTemplate& owner) : owner_(owner) {}
    CTesmoDoc* FindOpenComposition(const QString& path) override { return owner_.FindDocument(path); }
    CTesmoDoc* OpenComposition(const QString& path) override { return owner_.OpenDocument(path); }
    CTesmoDoc* ActiveComposition() override { return owner_.ActiveDocument(); }
    void SetOpenReadOnly(CTesmoDoc& doc, bool readOnly) override
    {
        // Only true has an effect; false leaves a mark that is already set.
        if (readOnly)
            doc.SetPlainFileMark(true);
    }
    void SaveCompositionAs(CTesmoDoc& doc) override { doc.OnFileSaveAs(); }
    void AddAccountAddresses(CTesmoDoc& doc, int accountIndex) override
    {
        const CMailManeger& mail = TheMailManager();
        mail.AddDefaultCcBcc(accountIndex, doc.HeaderSet());
        mail.GetNewsgroupForFolder(accountIndex, doc.HeaderSet());
        mail.GetBoardForFolder(accountIndex, doc.HeaderSet());
    }
    bool InitNewMessageFromFolder(CTesmoDoc& doc) override { return doc.InitNewMessageFromFolder({}) != 0; }
    void StartHtmlEditor(CTesmoDoc& doc) override { doc.PreviewAsHtml(false); }
    void AddToTabBar(CTesmoDoc& doc) override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->SelectDocumentTab(&doc);
    }
    void UpdateTabBarSelection() override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->RebuildTabBar();
    }
    // Entry 0 is a valid find, hence the test for zero or more.
    bool IsF1Assigned() override { return TheAccTblManeger().FindKeyEntryByKey(quint8(VK_F1), 0) >= 0; }
    void StartExternalEditor(CTesmoDoc& doc) override { doc.PreviewAsText(false); }
    QString FileDialogFilter() override
    {
        const CTesmoCabinet& cabinet = TheCabinet();
        return cabinet.BuildFilterString(int(cabinet.header[CabinetFileTypeWord]));
    }

private:
    CompositionTemplate& owner_;
};

class TemplateCompositionServices final : public CompositionServices {
public:
    explicit TemplateCompositionServices(CompositionTemplate& owner) : owner_(owner) {}
    // Knows compositions in the main window's area only: one in a CEditFrame is no QMdiSubWindow
    // and cannot be asked about here.
    bool IsCompositionFrame(const QMdiSubWindow* child) override { return owner_.DocumentOf(child) != nullptr; }
    bool IsComposerView(const QWidget* view) override
    {
        if (!view)
            return false;
        // ViewOf looks in both kinds of window, so a view inside a CEditFrame counts as well.
        for (CTesmoDoc* doc : owner_.Documents())
            if (owner_.ViewOf(*doc) == view)
                return true;
        return false;
    }
    CTesmoDoc* DocumentOf(const QMdiSubWindow* child) override { return owner_.DocumentOf(child); }
    // The window's own widget is its splitter; the view sits inside it.
    QWidget* ActiveViewOf(const QMdiSubWindow* child) override
    {
        const CTesmoDoc* doc = owner_.DocumentOf(child);
        const CTesmoMCW* window = doc ? owner_.WindowOf(*doc) : nullptr;
        return window ? window->View() : nullptr;
    }
    void UpdateAllCompositions(int hint) override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            doc->UpdateAllViews(hint);
    }
    void RefreshCharCount(QWidget* view) override
    {
        // A null view, a view of another class or an editor of another kind each turn into null in
        // these casts, and the call then does nothing.
        const auto* tesmoView = qobject_cast<const CTesmoView*>(view);
        const auto* editor = tesmoView ? dynamic_cast<const EditorForView*>(tesmoView->Editor()) : nullptr;
        if (editor && editor->Window())
            editor->Window()->ShowCharacterCount();
    }
    // The preview window has closed: the composition's editor takes the keyboard again and
    // shows its text as it stands.
    void RestoreEditMode(QWidget* view) override
    {
        const auto* tesmoView = qobject_cast<const CTesmoView*>(view);
        const auto* editor = tesmoView ? dynamic_cast<const EditorForView*>(tesmoView->Editor()) : nullptr;
        if (!editor || !editor->Window())
            return;
        editor->Window()->viewport()->update();
        editor->Window()->activateWindow();
        editor->Window()->setFocus(Qt::OtherFocusReason);
    }
    bool IsComposerViewInEditMode(QWidget* view) override
    {
        auto* tesmoView = qobject_cast<CTesmoView*>(view);
        return tesmoView && tesmoView->IsEditMode();
    }
    void ScrollComposerView(QWidget* view, int lines) override
    {
        auto* tesmoView = qobject_cast<CTesmoView*>(view);
        auto* editor = tesmoView ? dynamic_cast<EditorForView*>(tesmoView->Editor()) : nullptr;
        // The sign becomes the direction and the size the count: 3 gives ScrollLines(1, false, 3),
        // and -3 gives ScrollLines(0, false, 3). Zero is left out, as it has no direction.
        if (editor && editor->Window() && lines != 0)
            editor->Window()->ScrollLines(lines > 0 ? 1 : 0, false, std::abs(lines));
    }
    // The one thing applied is that each listed document drops its editor work files.
    void ApplyToAllComposerDocuments() override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            doc->DropEditorWorkFiles();
    }

private:
    CompositionTemplate& owner_;
};

class TemplateFrameCompositions final : public FrameCompositionServices {
public:
    TemplateFrameCompositions(CompositionTemplate& owner, CTesmoApp& app) : owner_(owner), app_(app) {}
    void AutoSaveAllCompositions() override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            doc->AutoSave();
    }
    // Mode 0 leaves the question about saving to CloseWithSavePrompt; any other mode saves
    // modified documents first and then closes. The first refusal ends the loop with false, and
    // the compositions closed before it stay closed.
    bool CloseAllCompositions(int mode) override
    {
        // Documents() returns a copy, so the loop goes on correctly when a close reaches
        // DestroyDocument and takes an entry out of the template's list.
        for (CTesmoDoc* doc : owner_.Documents()) {
            if (mode == 0) {
                if (!doc->CloseWithSavePrompt())
                    return false;
                continue;
            }
            if (doc->IsModified() && !doc->SaveModified())
                return false;
            if (!doc->OnCloseDocument())
                return false;
        }
        return true;
    }
    // Stops at the first document that is not saved, unlike SaveAllCompositions, which tries the
    // rest as well.
    bool SaveAllModified() override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            if (doc->IsModified() && !doc->SaveModified())
                return false;
        return true;
    }
    int CompositionCount() override { return int(owner_.Documents().size()); }
    // n counts from 0 in the order of Documents(), oldest first. With three compositions open, 2
    // activates the newest and 3 returns false.
    bool ActivateComposition(int n) override
    {
        const std::vector<CTesmoDoc*> documents = owner_.Documents();
        if (n < 0 || size_t(n) >= documents.size())
            return false;
        owner_.Activate(*documents[size_t(n)]);
        return true;
    }
    bool SaveAllCompositions() override
    {
        bool allSaved = true;
        for (CTesmoDoc* doc : owner_.Documents()) {
            if (!doc->IsModified())
                continue;
            // A write-locked document with changes counts as unsaved without a save being tried.
            // The loop still goes on, so one failure does not keep the others from being written.
            if (doc->WriteProtectionLocked() || !doc->OnFileSave())
                allSaved = false;
        }
        return allSaved;
    }
    void NewMessage(bool fromDrop) override { app_.NewMessage(fromDrop); }
    // Messages being written let go of the editor's work file; files opened as they are never had one.
    void EndExternalEditing(bool htmlEditor) override
    {
        for (CTesmoDoc* doc : owner_.Documents()) {
            if (!doc->IsTesmoDocument() || doc->IsPlainFileDocument())
                continue;
            QString& workFile = htmlEditor ? doc->htmlEditorFile : doc->externalEditorFile;
            // Documents without a work file are passed over, so the header bar is refreshed just
            // where something changed.
            if (workFile.isEmpty())
                continue;
            // Clears the document's note of the path; the file on disk is not touched here.
            workFile.clear();
            TheCompositionSendNeighbours().RefreshHeaderBar(*doc);
        }
    }
    void TakeBackExternalEdits(bool htmlEditor) override
    {
        // Picks documents by the same rule as EndExternalEditing. The flag chooses which editor's
        // text is read back.
        for (CTesmoDoc* doc : owner_.Documents()) {
            if (!doc->IsTesmoDocument() || doc->IsPlainFileDocument())
                continue;
            if (htmlEditor)
                doc->ReloadFromHtmlEditor();
            else
                doc->ReloadFromExternalEditor();
        }
    }
    // Each composition takes the workspace's editor settings again, its font included.
    void ReloadEditorSettings() override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            doc->ReloadEditorSettings(0, false);
    }
    bool ShowFileAtLine(const QString& path, qint64 line) override
    {
        return ShowFileAtLineInJumpWindow(owner_, path, line);
    }

private:
    CompositionTemplate& owner_;
    CTesmoApp& app_;
};

class TemplateDocumentNeighbours final : public DocumentNeighbours {
public:
    TemplateDocumentNeighbours(CompositionTemplate& owner, CTesmoApp& app) : owner_(owner), app_(app) {}
    std::optional<SaveAsAnswer> AskSaveAsPath(const SaveAsRequest& request) override
    {
        // saveAsDialog is a replaceable function. When it is empty the answer is nullopt, the same
        // as no path given.
        return owner_.saveAsDialog ? owner_.saveAsDialog(request, TheMainFrame()) : std::nullopt;
    }
    EditorLayoutSettings EditorSettings() override { return TheCabinet().LayoutSettings(); }
    void AddToRecentFileList(const QString& path) override { app_.AddToRecentFileList(path); }
    // Only the result 1 counts as saved; any other value is reported as failure.
    bool SaveToDrafts(CTesmoDoc& doc) override { return doc.SaveToDraftsFolder() == 1; }
    // A send job runs on it.
    bool IsDocumentInUse(const CTesmoDoc& doc) override { return doc.sendJobRunning.load(); }
    bool IsMainWindowClosing() override
    {
        const CMainFrame* frame = TheMainFrame();
        return frame && frame->IsClosing();
    }
    bool IsSessionEnding() override { return SessionEndingFlag.load() != 0; }
    bool SharedTempFolderInUseElsewhere(const CTesmoDoc& doc, const QString& folder) override
    {
        // The document asking is left out, since its own use of the folder must not count as use
        // elsewhere. Folders are compared as text, so two spellings of one folder differ.
        for (CTesmoDoc* other : owner_.Documents())
            if (other != &doc && other->sharedTempFolder == folder)
                return true;
        return false;
    }
    void DestroyDocument(CTesmoDoc& doc) override { owner_.DestroyDocument(doc); }
    void RefreshTabBar() override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->RebuildTabBar();
    }
    DocumentOpenRequest TakeOpenRequest() override
    {
        DocumentOpenRequest request;
        // Passes on the request that OpenPlainFileDocument raises around its opening, as 1 or 0.
        request.plainFileSource = owner_.TakePlainFileRequest() ? 1 : 0;
        return request;
    }

private:
    CompositionTemplate& owner_;
    CTesmoApp& app_;
};

class TemplateFrameNeighbours final : public CompositionFrameNeighbours {
public:
    TemplateFrameNeighbours(CompositionTemplate& owner, CTesmoApp& app) : owner_(owner), app_(app) {}
    // A new window goes beside the mail window's list, so that the message being answered stays
    // in sight.
    std::optional<QPoint> MailListCornerPoint() override
    {
        const CMainFrame* frame = app_.mainFrame.get();
        const CChildFrame* mail = app_.mailWindow;
        const QWidget* list = mail ? mail->List() : nullptr;
        // A hidden list has no useful place on screen, so it is treated like a missing one and the
        // caller gets no point.
        if (!frame || !frame->MdiArea() || !list || !list->isVisible())
            return std::nullopt;
        const QWidget* area = frame->MdiArea()->viewport();
        // The lower right corner of the list in the coordinates of the area's viewport. A list of
        // 300 by 400 that starts at (200, 0) gives (500, 400).
        return list->mapTo(area, QPoint(list->width(), list->height()));
    }
    QString FrequentFolderPath(int index) override { return NthFrequentFolder(index); }
    int OtherCompositionCount(const CTesmoDoc& doc) override
    {
        int count = 0;
        // A document still being opened is not yet in the list, so the count is then the whole
        // list: 0 for the first composition, 1 for the second.
        for (const CTesmoDoc* other : owner_.Documents())
            count += other != &doc ? 1 : 0;
        return count;
    }
    void OpenFileInComposer(const QString& path, bool asDocument) override { ::OpenFileInComposer(path, asDocument); }

private:
    CompositionTemplate& owner_;
    CTesmoApp& app_;
};

}  // namespace

// The adapters by value, and beside them the services they replaced. The program's global service
// pointers lead into this object while the template lives, so it must stay at one address and the
// old services must be put back before it goes.
struct CompositionTemplate::Installed {
    Installed(CompositionTemplate& owner, CTesmoApp& app)
        : commands(owner),
          compositions(owner),
          frame(owner, app),
          documents(owner, app),
          window(owner, app),
          editFrames(app),
          editFrameKeys(app),
          findBoxes(app)
    {}
    TemplateCommandNeighbours commands;
    TemplateCompositionServices compositions;
    TemplateFrameCompositions frame;
    TemplateDocumentNeighbours documents;
    TemplateFrameNeighbours window;
    EditFrameOfMainWindow editFrames;
    EditFrameKeyTable editFrameKeys;
    FrameFindBoxes findBoxes;
    AppCommandNeighbours* previousCommands = nullptr;
    CompositionServices* previousCompositions = nullptr;
    FrameCompositionServices* previousFrame = nullptr;
    DocumentNeighbours* previousDocuments = nullptr;
    CompositionFrameNeighbours* previousWindow = nullptr;
    EditFrameNeighbours* previousEditFrames = nullptr;
    EditFrameKeyTranslation* previousEditFrameKeys = nullptr;
    FindBoxes* previousFindBoxes = nullptr;
    // The view of the window in front, and the frame's notice of a new one.
    QPointer<CTesmoView> activeView;
    // Stays empty when there is no main window area; disconnecting an empty connection does
    // nothing.
    QMetaObject::Connection activation;
};

// Building the template installs it. The adapters take a reference to a template that is still
// under construction, which is sound as long as they merely store it.
CompositionTemplate::CompositionTemplate(CTesmoApp& app)
    : app_(app), useEditFrames_(EnEditFrame != 0), installed_(std::make_unique<Installed>(*this, app))
{
    saveAsDialog = [](const SaveAsRequest& request, QWidget* parent) { return RunSaveAsDialog(request, parent); };
    Installed& in = *installed_;
    // Each setter returns the service that was in place, which is kept for the destructor to
    // restore.
    in.previousCommands = SetAppCommandNeighbours(&in.commands);
    in.previousCompositions = SetCompositionServices(&in.compositions);
    in.previousFrame = SetFrameCompositionServices(&in.frame);
    in.previousDocuments = SetDocumentNeighbours(&in.documents);
    in.previousWindow = SetCompositionFrameNeighbours(&in.window);
    in.previousEditFrames = SetEditFrameNeighbours(&in.editFrames);
    in.previousEditFrameKeys = SetEditFrameKeyTranslation(&in.editFrameKeys);
    in.previousFindBoxes = SetFindBoxes(&in.findBoxes);
    in.findBoxes.RefillFindCombo();
    InstalledTemplate = this;
    // The view of the window that comes to the front is activated and the one before it
    // deactivated: the frame then shows a composition's bars or the mail window's.
    CMainFrame* frame = app.mainFrame.get();
    // Without an area the services above stay installed; only the tracking of the window in front
    // is left out.
    if (!frame || !frame->MdiArea())
        return;
    // The area is also the context object, so the connection ends with it. The handler captures
    // this and the Installed object, which is why the destructor has to disconnect if the area
    // lives longer than the template.
    in.activation = QObject::connect(frame->MdiArea(), &QMdiArea::subWindowActivated, frame->MdiArea(),
                                     [this, &in](QMdiSubWindow* window) {
                                         // The whole main window going to the back leaves its views as they are.
                                         if (!window)
                                             return;
                                         // Stays null for a window that is neither a composition
                                         // nor the mail window. The previous view is then
                                         // deactivated and no other is activated.
                                         CTesmoView* view = nullptr;
                                         if (CTesmoDoc* doc = DocumentOf(window)) {
                                             if (CTesmoMCW* composition = WindowOf(*doc))
                                                 view = composition->View();
                                         } else if (window == app_.mailWindow) {
                                             view = app_.mailWindow->View();
                                         }
                                         // Null also when the previous view has been deleted
                                         // meanwhile, so no call goes to a view that is gone.
                                         CTesmoView* previous = in.activeView.data();
                                         if (view == previous)
                                             return;
                                         // The order is fixed: the old view is told first, then
                                         // the new one is recorded, then told. Going from a
                                         // composition to the mail window, the composition's view
                                         // gets false before the mail view gets true.
                                         if (previous)
                                             previous->OnActivateView(false, view, previous);
                                         // Recorded before the new view is told, so that an
                                         // activation of the same view arriving during that call
                                         // ends at the comparison above.
                                         in.activeView = view;
                                         if (view)
                                             view->OnActivateView(true, view, previous);
                                     });
}

CompositionTemplate::~CompositionTemplate()
{
    // If another template has been installed since, its pointer is left alone.
    if (InstalledTemplate == this)
        InstalledTemplate = nullptr;
    Installed& in = *installed_;
    // Comes before the entries are cleared: deleting a window can bring another one to the front,
    // and the handler would then search a list that is being taken apart.
    QObject::disconnect(in.activation);
    // The earlier services return while the adapters still exist. Whatever the documents ask for
    // while they are deleted below goes to those services and not to this template.
    SetFindBoxes(in.previousFindBoxes);
    SetEditFrameNeighbours(in.previousEditFrames);
    SetEditFrameKeyTranslation(in.previousEditFrameKeys);
    SetCompositionFrameNeighbours(in.previousWindow);
    SetDocumentNeighbours(in.previousDocuments);
    SetFrameCompositionServices(in.previousFrame);
    SetCompositionServices(in.previousCompositions);
    SetAppCommandNeighbours(in.previousCommands);
    closed_.clear();
    entries_.clear();
}

CTesmoDoc* CompositionTemplate::OpenPlainFileDocument()
{
    // Raised before the opening, so that the new document finds it when it asks for its open
    // request.
    nextIsPlainFile_ = true;
    CTesmoDoc* doc = OpenDocument(QString());
    // Also when no document was made: the request is for this opening only.
    nextIsPlainFile_ = false;
    return doc;
}

// Opens a new document for an empty path and loads the file otherwise. It does not look whether
// the file is open already; FindDocument answers that. Null means nothing was opened: until the
// entry joins entries_, every early return destroys it, and with it the window and the document
// made so far.
CTesmoDoc* CompositionTemplate::OpenDocument(const QString& path)
{
    if (useEditFrames_)
        return OpenInEditFrame(path);
    CMainFrame* frame = app_.mainFrame.get();
    if (!frame || !frame->MdiArea())
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->doc = CTesmoDoc::Create(DocumentTemplate::Composition);
    if (!entry->doc)
        return nullptr;
    CTesmoDoc& doc = *entry->doc;
    // The views exist before the text arrives, so that they take it with the document's hints.
    auto* window = new CTesmoMCW(doc);
    // From here the entry deletes the window; the pointer alone would leave it behind on an early
    // return.
    entry->window = window;
    if (!window->OnCreateClient())
        return nullptr;
    const bool loaded = path.isEmpty() ? doc.OnNewDocument() : doc.OnOpenDocument(path);
    if (!loaded)
        return nullptr;
    window->setWindowTitle(doc.Title());
    // Held before the area shows it: the area may bring it to the front at once, and its view is
    // then found as a composition's.
    entries_.push_back(std::move(entry));
    frame->MdiArea()->addSubWindow(window);
    window->ActivateFrame();
    // Needs the entry in entries_, because Activate finds the window through it.
    Activate(doc);
    return &doc;
}

// Follows the same steps as OpenDocument, but needs no main window, since the frame stands alone.
CTesmoDoc* CompositionTemplate::OpenInEditFrame(const QString& path)
{
    auto entry = std::make_unique<Entry>();
    entry->doc = CTesmoDoc::Create(DocumentTemplate::Composition);
    if (!entry->doc)
        return nullptr;
    CTesmoDoc& doc = *entry->doc;
    // Read before the new entry is added, so true means that no other composition was open.
    const bool only = Documents().empty();
    // A top-level window of its own: no parent, so that it stands beside the main window.
    auto* window = new CEditFrame(doc);
    entry->frame = window;
    window->PreCreateWindow();
    if (!window->OnCreate())
        return nullptr;
    const bool loaded = path.isEmpty() ? doc.OnNewDocument() : doc.OnOpenDocument(path);
    if (!loaded)
        return nullptr;
    window->setWindowTitle(doc.Title());
    // Must come before Activate, which looks the frame up here; without the entry it would try the
    // main window's area instead.
    entries_.push_back(std::move(entry));
    window->ActivateFrame(only);
    Activate(doc);
    return &doc;
}

// Returns the first match in order of opening. A composition that has no path yet is never found.
CTesmoDoc* CompositionTemplate::FindDocument(const QString& path) const
{
    for (CTesmoDoc* doc : Documents())
        if (SamePath(doc->PathName(), path))
            return doc;
    return nullptr;
}

CTesmoDoc* CompositionTemplate::ActiveDocument() const
{
    // Asked first, because the area keeps its current subwindow even while a separate composition
    // frame has the focus.
    if (const CEditFrame* active = ActiveFrame())
        return &active->Document();
    const CMainFrame* frame = app_.mainFrame.get();
    // Gives null when the current subwindow is the mail window, as that belongs to no entry.
    return frame && frame->MdiArea() ? DocumentOf(frame->MdiArea()->currentSubWindow()) : nullptr;
}

// Null for a document shown in a CEditFrame, for one already handed to DestroyDocument and for one
// whose window Qt has deleted.
CTesmoMCW* CompositionTemplate::WindowOf(const CTesmoDoc& doc) const
{
    for (const std::unique_ptr<Entry>& entry : entries_)
        if (entry->doc.get() == &doc)
            return entry->window.data();
    return nullptr;
}

CEditFrame* CompositionTemplate::FrameOf(const CTesmoDoc& doc) const
{
    for (const std::unique_ptr<Entry>& entry : entries_)
        if (entry->doc.get() == &doc)
            return entry->frame.data();
    return nullptr;
}

CTesmoView* CompositionTemplate::ViewOf(const CTesmoDoc& doc) const
{
    if (const CTesmoMCW* window = WindowOf(doc))
        return window->View();
    if (const CEditFrame* frame = FrameOf(doc))
        return frame->View();
    return nullptr;
}

CEditFrame* CompositionTemplate::ActiveFrame() const
{
    // Null while another program is in front. With a dialog open over a composition frame the
    // dialog is the active window, so no frame is found.
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (const std::unique_ptr<Entry>& entry : entries_)
        if (entry->frame && entry->frame.data() == active)
            return entry->frame.data();
    return nullptr;
}

CTesmoDoc* CompositionTemplate::DocumentOf(const QMdiSubWindow* window) const
{
    if (!window)
        return nullptr;
    for (const std::unique_ptr<Entry>& entry : entries_)
        if (entry->window.data() == window)
            return entry->doc.get();
    return nullptr;
}

// Compares addresses in entries_ itself, so a document past the limit of Documents() is found too,
// while one already handed to DestroyDocument is not.
bool CompositionTemplate::Owns(const CTesmoDoc& doc) const
{
    for (const std::unique_ptr<Entry>& entry : entries_)
        if (entry->doc.get() == &doc)
            return true;
    return false;
}

// Returns a copy in order of opening, so callers may close documents while walking through it.
// Entries beyond kCompositionDocumentLimit are left out, and so are passed over by the loops that
// save, close or update.
std::vector<CTesmoDoc*> CompositionTemplate::Documents() const
{
    std::vector<CTesmoDoc*> documents;
    for (const std::unique_ptr<Entry>& entry : entries_) {
        if (int(documents.size()) == kCompositionDocumentLimit)
            break;
        documents.push_back(entry->doc.get());
    }
    return documents;
}

void CompositionTemplate::Activate(CTesmoDoc& doc)
{
    // A composition with its own frame never touches the main window; the rest goes through the
    // area.
    if (CEditFrame* own = FrameOf(doc)) {
        // Raising alone does not restore a minimized window.
        if (own->isMinimized())
            own->showNormal();
        own->raise();
        own->activateWindow();
        if (CTesmoView* view = own->View())
            view->setFocus();
        return;
    }
    CMainFrame* frame = app_.mainFrame.get();
    CTesmoMCW* window = WindowOf(doc);
    if (!frame || !window)
        return;
    if (window->isMinimized())
        window->showNormal();
    frame->MdiArea()->setActiveSubWindow(window);
    if (CTesmoView* view = window->View())
        view->setFocus();
}

// Takes the document out of the template at once but deletes it later. The call may come from a
// method of the document itself, which has to return before the object goes. A document not in the
// list is ignored.
void CompositionTemplate::DestroyDocument(CTesmoDoc& doc)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->doc.get() != &doc)
            continue;
        // Moved out first, because erasing the entry in place would delete the document on the
        // spot.
        std::unique_ptr<Entry> entry = std::move(*it);
        entries_.erase(it);
        if (CTesmoMCW* window = entry->window.data()) {
            window->hide();
            // Takes the window out of the area without deleting it; the entry still owns it and
            // deletes it later.
            if (QMdiArea* area = window->mdiArea())
                area->removeSubWindow(window);
        }
        if (CEditFrame* frame = entry->frame.data())
            frame->hide();
        // One timer serves a whole batch: when three compositions close in one go, the first
        // starts it and the other two just join closed_.
        const bool first = closed_.empty();
        closed_.push_back(std::move(entry));
        if (first)
            QTimer::singleShot(0, [] {
                // Asked again when the timer fires, as the template may have been destroyed in
                // between; its destructor has then emptied closed_ itself.
                if (InstalledTemplate)
                    InstalledTemplate->DeleteClosed();
            });
        return;
    }
}

void CompositionTemplate::DeleteClosed()
{
    // Moved to a local list, so that a DestroyDocument reached while these entries are being
    // deleted adds to an empty closed_ and starts a timer of its own. The entries go when the
    // function ends.
    std::vector<std::unique_ptr<Entry>> closed = std::move(closed_);
    closed_.clear();
}

// Null before a template is installed and after it is destroyed.
CompositionTemplate* TheCompositionTemplate()
{
    return InstalledTemplate;
}

// The caller owns the result and must keep it: destroying it closes the compositions without
// asking and puts the earlier services back.
std::unique_ptr<CompositionTemplate> InstallCompositionTemplate(CTesmoApp& app)
{
    return std::make_unique<CompositionTemplate>(app);
}
