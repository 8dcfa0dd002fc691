#pragma once
// What a composition or file document's window needs of the main frame and the application: the
// corner of the mail window's list it places itself beside, the texts of the tool tips it supplies,
// the application's switch for windows that activate without showing, and how many composition
// documents are open. The application installs its own; without it a window stays where the MDI
// area puts it, keeps the tool bar's own tips, shows itself, and is maximised as the only one.

#include "shell/tool_bar_texts.h"

#include <QPoint>
#include <QString>

#include <optional>

class CTesmoDoc;

class CompositionFrameNeighbours {
public:
    virtual ~CompositionFrameNeighbours() = default;
    // The lower right corner of the mail window's list, in the MDI area's client coordinates;
    // nothing when there is no mail window or list.
    virtual std::optional<QPoint> MailListCornerPoint() { return std::nullopt; }
    // The path of the main frame's remembered folder 0 to 3; empty when none is remembered.
    virtual QString FrequentFolderPath(int /*index*/) { return {}; }
    // The menu text of the user tool with this command; empty for no such tool.
    virtual QString UserToolMenuText(int /*command*/) { return {}; }
    // The application is switching windows: a new window activates without showing itself.
    virtual bool ActivatesWithoutShowing() { return false; }
    // The open composition documents other than this one.
    virtual int OtherCompositionCount(const CTesmoDoc& /*doc*/) { return 0; }
    // A file among a composition's attachments opened in a window of the program: as a message in
    // a new composition, or (asDocument) as a plain-file document.
    virtual void OpenFileInComposer(const QString& /*path*/, bool /*asDocument*/) {}
};

// Null restores the defaults; returns the previous one.
CompositionFrameNeighbours* SetCompositionFrameNeighbours(CompositionFrameNeighbours* neighbours);
CompositionFrameNeighbours& InstalledCompositionFrameNeighbours();
