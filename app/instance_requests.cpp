// What a later start asks of the running program, carried out on its main frame and mail window.

#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/mailto_composer.h"
#include "app/single_instance.h"
#include "app/startup_neighbours.h"
#include "app/tesmo_app.h"
#include "foundation/startup_password.h"
#include "shell/main_frame.h"
#include "views/tree/folder_tree.h"

namespace {

// Returns false when there is no frame or the password check fails, and then leaves the window as
// it was. A frame that is already visible and not minimised comes to the front without a password.
bool RestoreFrame(CMainFrame* frame)
{
    if (!frame)
        return false;
    // A window hidden or minimised behind the start-up password stays so until it is given.
    if ((frame->isMinimized() || frame->isHidden()) && !CheckPasswordOnRestore(frame))
        return false;
    // show() alone would leave a minimised window minimised, so its normal state is restored
    // first.
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    frame->activateWindow();
    return true;
}

class AppInstanceRequests final : public InstanceRequestHandler {
public:
    explicit AppInstanceRequests(CTesmoApp& app) : app_(app) {}

    bool RestoreMainWindow() override { return RestoreFrame(app_.mainFrame.get()); }
    bool IsMainWindowMinimized() override { return app_.mainFrame && app_.mainFrame->isMinimized(); }
    // The restore command comes to the frame after the request is done, as a posted command does.
    void PostMainFrameCommand(int commandId) override
    {
        if (commandId != kRestoreWindowCommandId || !app_.mainFrame)
            return;
        CMainFrame* frame = app_.mainFrame.get();
        // The frame is also the context object of the queued call: if it is destroyed before the
        // event loop gets there, Qt drops the call and the captured pointer is never used. The
        // result of RestoreFrame is lost here, so the requester does not learn of a refused
        // password.
        QMetaObject::invokeMethod(
            frame, [frame] { RestoreFrame(frame); }, Qt::QueuedConnection);
    }
    void OpenDocumentFile(const QString& path) override { app_.OpenDocumentFile(path); }
    bool HasAttachableComposition() override
    {
        AppCommandNeighbours& compositions = TheAppCommandNeighbours();
        CTesmoDoc* active = compositions.ActiveComposition();
        return active && compositions.TakesAttachments(*active);
    }
    // Looks up the active composition again instead of relying on an earlier
    // HasAttachableComposition, since it may have closed or changed in between. With no suitable
    // composition the paths are dropped silently.
    void AttachFilesToComposition(const QStringList& paths) override
    {
        AppCommandNeighbours& compositions = TheAppCommandNeighbours();
        if (CTesmoDoc* active = compositions.ActiveComposition(); active && compositions.TakesAttachments(*active))
            compositions.AttachFiles(*active, paths);
    }
    // The leading :: in the body is needed: the member hides the free function of the same name,
    // and an unqualified call would recurse.
    void OpenComposerForMailto(const QString& address, const QString& files, bool filesAsAttachments,
                               bool fillCcAndBcc) override
    {
        ::OpenComposerForMailto(address, files, filesAsAttachments, fillCcAndBcc);
    }
    void SelectAccountRoot(int accountIndex) override
    {
        if (app_.mailWindow && app_.mailWindow->Tree())
            app_.mailWindow->Tree()->SelectAccountRoot(accountIndex);
    }
    void RunMacro(const QString& name) override { TheAppStartupNeighbours().RunMacro(name); }

private:
    CTesmoApp& app_;
};

}  // namespace

// The caller owns the handler, which keeps only a reference to app, so app must outlive it.
std::unique_ptr<InstanceRequestHandler> MakeAppInstanceRequests(CTesmoApp& app)
{
    return std::make_unique<AppInstanceRequests>(app);
}
