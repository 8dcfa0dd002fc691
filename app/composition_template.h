#pragma once
// The composition template: it owns every composition and file document and its window in the main
// frame's MDI area, opens them empty or from a file, activates and closes them, and stands behind
// what the commands, the frame, the send paths and the documents ask of the compositions. The
// start-up installs it for the whole run; its holder puts back what was installed before.

#include <QString>

#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

class CEditFrame;
class CTesmoApp;
class CTesmoDoc;
class CTesmoMCW;
class CTesmoView;
class QMdiSubWindow;
class QWidget;
struct SaveAsAnswer;
struct SaveAsRequest;

// The framework walks at most this many documents of the template.
inline constexpr int kCompositionDocumentLimit = 100;

class CompositionTemplate {
public:
    explicit CompositionTemplate(CTesmoApp& app);
    // Closes what is still open without asking and uninstalls.
    ~CompositionTemplate();
    CompositionTemplate(const CompositionTemplate&) = delete;
    CompositionTemplate& operator=(const CompositionTemplate&) = delete;

    // A new document with its window, empty for an empty path, else loaded from the file; shown
    // and active. The window is an MDI child, or with EnEditFrame (as it was when the template was
    // made) a frame of its own. Null when it could not be made or loaded (the load told the user
    // why).
    CTesmoDoc* OpenDocument(const QString& path);
    // A new empty document that shows a text rather than composing a message (a view window):
    // read-only use, answered from its own text, never stored as a draft.
    CTesmoDoc* OpenPlainFileDocument();
    // The document that has the file open, or null.
    CTesmoDoc* FindDocument(const QString& path) const;
    // The document of the active composition frame, else of the active MDI child, or null.
    CTesmoDoc* ActiveDocument() const;
    CTesmoMCW* WindowOf(const CTesmoDoc& doc) const;
    CEditFrame* FrameOf(const CTesmoDoc& doc) const;
    // The document's message view, in whichever window it has.
    CTesmoView* ViewOf(const CTesmoDoc& doc) const;
    // The composition frame that is the active window, or null.
    CEditFrame* ActiveFrame() const;
    bool UsesEditFrames() const { return useEditFrames_; }
    CTesmoDoc* DocumentOf(const QMdiSubWindow* window) const;
    bool Owns(const CTesmoDoc& doc) const;
    // The open documents in the order they were opened, at most kCompositionDocumentLimit.
    std::vector<CTesmoDoc*> Documents() const;
    void Activate(CTesmoDoc& doc);
    // The window goes at once; the window and the document are deleted once the call that asked
    // has returned, so that a document may close itself from inside its own calls.
    void DestroyDocument(CTesmoDoc& doc);
    // Deletes what DestroyDocument left for later.
    void DeleteClosed();
    // Whether the document being made shows a plain file; the next one composes again.
    bool TakePlainFileRequest() { return std::exchange(nextIsPlainFile_, false); }

    // The Save As dialog; tests put their own answer in.
    std::function<std::optional<SaveAsAnswer>(const SaveAsRequest&, QWidget*)> saveAsDialog;

private:
    struct Entry;
    struct Installed;
    CTesmoDoc* OpenInEditFrame(const QString& path);

    CTesmoApp& app_;
    // The next document made is a plain-file one (once).
    bool nextIsPlainFile_ = false;
    // EnEditFrame as the start-up read it: a changed value takes effect at the next start.
    bool useEditFrames_ = false;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> closed_;
    std::unique_ptr<Installed> installed_;
};

// The template of the running program, or null outside its run.
CompositionTemplate* TheCompositionTemplate();
// The composition template, installed for as long as the holder lives.
std::unique_ptr<CompositionTemplate> InstallCompositionTemplate(CTesmoApp& app);
