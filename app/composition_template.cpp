// The composition template: the documents and windows of the compositions and opened files, and
// what the commands, the frame, the send paths and the documents reach through it.

#include "app/composition_template.h"

#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "editor/document/tesmo_file_dialog.h"
#include "editor/view/tesmo_mcw_window.h"
#include "foundation/data_folder.h"
#include "shell/frame_bars.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"
#include "transport/worker_threads.h"
#include "views/message/tesmo_view.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

CompositionTemplate* InstalledTemplate = nullptr;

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

// The window's close box closes its document as the Close command does; the document decides
// whether the window goes.
class CloseBoxFilter final : public QObject {
public:
    CloseBoxFilter(CompositionTemplate& owner, CTesmoDoc& doc, QObject* parent)
        : QObject(parent), owner_(owner), doc_(doc)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        event->ignore();
        if (!owner_.Owns(doc_))
            return true;
        CMainFrame* frame = TheMainFrame();
        if (frame && frame->IsClosing())
            doc_.OnCloseDocument();
        else
            doc_.OnFileClose();
        return true;
    }

private:
    CompositionTemplate& owner_;
    CTesmoDoc& doc_;
};

}  // namespace

struct CompositionTemplate::Entry {
    ~Entry()
    {
        // The view leaves the document's views as it goes: the window first.
        delete window.data();
        doc.reset();
    }
    std::unique_ptr<CTesmoDoc> doc;
    QPointer<CTesmoMCW> window;
};

// ---- What the rest of the program reaches through the template

namespace {

class TemplateCommandNeighbours final : public AppCommandNeighbours {
public:
    explicit TemplateCommandNeighbours(CompositionTemplate& owner) : owner_(owner) {}
    CTesmoDoc* FindOpenComposition(const QString& path) override { return owner_.FindDocument(path); }
    CTesmoDoc* OpenComposition(const QString& path) override { return owner_.OpenDocument(path); }
    CTesmoDoc* ActiveComposition() override { return owner_.ActiveDocument(); }
    void SetOpenReadOnly(CTesmoDoc& doc, bool readOnly) override
    {
        if (readOnly)
            doc.SetPlainFileMark(true);
    }
    void SaveCompositionAs(CTesmoDoc& doc) override { doc.OnFileSaveAs(); }

private:
    CompositionTemplate& owner_;
};

class TemplateCompositionServices final : public CompositionServices {
public:
    explicit TemplateCompositionServices(CompositionTemplate& owner) : owner_(owner) {}
    bool IsCompositionFrame(const QMdiSubWindow* child) override { return owner_.DocumentOf(child) != nullptr; }
    bool IsComposerView(const QWidget* view) override
    {
        if (!view)
            return false;
        for (CTesmoDoc* doc : owner_.Documents())
            if (CTesmoMCW* window = owner_.WindowOf(*doc); window && window->View() == view)
                return true;
        return false;
    }
    CTesmoDoc* DocumentOf(const QMdiSubWindow* child) override { return owner_.DocumentOf(child); }
    void UpdateAllCompositions(int hint) override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            doc->UpdateAllViews(hint);
    }

private:
    CompositionTemplate& owner_;
};

class TemplateFrameCompositions final : public FrameCompositionServices {
public:
    explicit TemplateFrameCompositions(CompositionTemplate& owner) : owner_(owner) {}
    void AutoSaveAllCompositions() override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            doc->AutoSave();
    }
    bool CloseAllCompositions(int mode) override
    {
        for (CTesmoDoc* doc : owner_.Documents()) {
            const bool closed = mode == 0 ? doc->CloseWithSavePrompt() : doc->OnCloseDocument();
            if (!closed)
                return false;
        }
        return true;
    }
    bool SaveAllModified() override
    {
        for (CTesmoDoc* doc : owner_.Documents())
            if (doc->IsModified() && !doc->SaveModified())
                return false;
        return true;
    }

private:
    CompositionTemplate& owner_;
};

class TemplateDocumentNeighbours final : public DocumentNeighbours {
public:
    TemplateDocumentNeighbours(CompositionTemplate& owner, CTesmoApp& app) : owner_(owner), app_(app) {}
    std::optional<SaveAsAnswer> AskSaveAsPath(const SaveAsRequest& request) override
    {
        return owner_.saveAsDialog ? owner_.saveAsDialog(request, TheMainFrame()) : std::nullopt;
    }
    void AddToRecentFileList(const QString& path) override { app_.AddToRecentFileList(path); }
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
        for (CTesmoDoc* other : owner_.Documents())
            if (other != &doc && other->sharedTempFolder == folder)
                return true;
        return false;
    }
    void DestroyDocument(CTesmoDoc& doc) override { owner_.DestroyDocument(doc); }

private:
    CompositionTemplate& owner_;
    CTesmoApp& app_;
};

}  // namespace

struct CompositionTemplate::Installed {
    Installed(CompositionTemplate& owner, CTesmoApp& app)
        : commands(owner), compositions(owner), frame(owner), documents(owner, app)
    {
    }
    TemplateCommandNeighbours commands;
    TemplateCompositionServices compositions;
    TemplateFrameCompositions frame;
    TemplateDocumentNeighbours documents;
    AppCommandNeighbours* previousCommands = nullptr;
    CompositionServices* previousCompositions = nullptr;
    FrameCompositionServices* previousFrame = nullptr;
    DocumentNeighbours* previousDocuments = nullptr;
};

CompositionTemplate::CompositionTemplate(CTesmoApp& app)
    : app_(app), installed_(std::make_unique<Installed>(*this, app))
{
    saveAsDialog = [](const SaveAsRequest& request, QWidget* parent) { return RunSaveAsDialog(request, parent); };
    Installed& in = *installed_;
    in.previousCommands = SetAppCommandNeighbours(&in.commands);
    in.previousCompositions = SetCompositionServices(&in.compositions);
    in.previousFrame = SetFrameCompositionServices(&in.frame);
    in.previousDocuments = SetDocumentNeighbours(&in.documents);
    InstalledTemplate = this;
}

CompositionTemplate::~CompositionTemplate()
{
    if (InstalledTemplate == this)
        InstalledTemplate = nullptr;
    Installed& in = *installed_;
    SetDocumentNeighbours(in.previousDocuments);
    SetFrameCompositionServices(in.previousFrame);
    SetCompositionServices(in.previousCompositions);
    SetAppCommandNeighbours(in.previousCommands);
    closed_.clear();
    entries_.clear();
}

CTesmoDoc* CompositionTemplate::OpenDocument(const QString& path)
{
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
    entry->window = window;
    window->installEventFilter(new CloseBoxFilter(*this, doc, window));
    if (!window->OnCreateClient())
        return nullptr;
    const bool loaded = path.isEmpty() ? doc.OnNewDocument() : doc.OnOpenDocument(path);
    if (!loaded)
        return nullptr;
    window->setWindowTitle(doc.Title());
    frame->MdiArea()->addSubWindow(window);
    entries_.push_back(std::move(entry));
    window->show();
    Activate(doc);
    return &doc;
}

CTesmoDoc* CompositionTemplate::FindDocument(const QString& path) const
{
    for (CTesmoDoc* doc : Documents())
        if (SamePath(doc->PathName(), path))
            return doc;
    return nullptr;
}

CTesmoDoc* CompositionTemplate::ActiveDocument() const
{
    const CMainFrame* frame = app_.mainFrame.get();
    return frame && frame->MdiArea() ? DocumentOf(frame->MdiArea()->currentSubWindow()) : nullptr;
}

CTesmoMCW* CompositionTemplate::WindowOf(const CTesmoDoc& doc) const
{
    for (const std::unique_ptr<Entry>& entry : entries_)
        if (entry->doc.get() == &doc)
            return entry->window.data();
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

bool CompositionTemplate::Owns(const CTesmoDoc& doc) const
{
    for (const std::unique_ptr<Entry>& entry : entries_)
        if (entry->doc.get() == &doc)
            return true;
    return false;
}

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

void CompositionTemplate::DestroyDocument(CTesmoDoc& doc)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->doc.get() != &doc)
            continue;
        std::unique_ptr<Entry> entry = std::move(*it);
        entries_.erase(it);
        if (CTesmoMCW* window = entry->window.data()) {
            window->hide();
            if (QMdiArea* area = window->mdiArea())
                area->removeSubWindow(window);
        }
        const bool first = closed_.empty();
        closed_.push_back(std::move(entry));
        if (first)
            QTimer::singleShot(0, [] {
                if (InstalledTemplate)
                    InstalledTemplate->DeleteClosed();
            });
        return;
    }
}

void CompositionTemplate::DeleteClosed()
{
    std::vector<std::unique_ptr<Entry>> closed = std::move(closed_);
    closed_.clear();
}

CompositionTemplate* TheCompositionTemplate()
{
    return InstalledTemplate;
}

std::unique_ptr<CompositionTemplate> InstallCompositionTemplate(CTesmoApp& app)
{
    return std::make_unique<CompositionTemplate>(app);
}
