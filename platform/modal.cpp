/*
 * Turns message box and dialog calls into a ModalRequest, carries it to the interface thread and
 * picks there who answers it. ShowMessageBox and RunModalDialog fill the request, RunModal hands
 * it over, and runHere tries the hook first, then the dialog's own function or the message box
 * runner, and last the console form. The hook and the runner are shared between threads under one
 * mutex.
 */
#include "platform/modal.h"

#include "platform/interface_thread.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex hookMutex;
ModalHook installedHook;
MessageBoxRunner installedRunner;

// The callable is copied out so that it runs after the lock is released. A hook or runner may
// itself open a box or install another one, and the mutex cannot be locked twice by one thread.
template <typename T>
T copyUnderLock(const T& value)
{
    std::lock_guard lock(hookMutex);
    return value;
}

int runHere(const ModalRequest& request)
{
    if (auto hook = copyUnderLock(installedHook))
        return hook(request);
    if (request.kind == ModalRequest::Kind::Dialog)
        return request.run ? request.run() : IDCANCEL;
    if (auto runner = copyUnderLock(installedRunner))
        return runner(request.text, request.caption, request.flags);
    return ConsoleMessageBox(request.text, request.caption, request.flags);
}

}  // namespace

ModalHook SetModalHook(ModalHook hook)
{
    std::lock_guard lock(hookMutex);
    std::swap(installedHook, hook);
    return hook;
}

MessageBoxRunner SetMessageBoxRunner(MessageBoxRunner runner)
{
    std::lock_guard lock(hookMutex);
    std::swap(installedRunner, runner);
    return runner;
}

int ConsoleMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    return DefaultAnswer(flags);
}

void SetModalStopPredicate(std::function<bool()> stopRequested)
{
    SetInterfaceStopPredicate(std::move(stopRequested));
}

int DefaultAnswer(unsigned flags)
{
    const bool second = (flags & MB_DEFBUTTON2) != 0;
    // The low four bits hold the button set. 0x203 has three buttons and gives IDCANCEL; 0x204 has
    // only two, so the flag is passed over and the answer is IDYES.
    if ((flags & MB_DEFBUTTON3) != 0 && (flags & 0xF) == MB_YESNOCANCEL)
        return IDCANCEL;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return second ? IDCANCEL : IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return second ? IDNO : IDYES;
    default:
        return IDOK;
    }
}

int RunModal(const ModalRequest& request)
{
    return RunOnInterfaceThread([request] { return runHere(request); }, IDCANCEL);
}

int RunModalDialog(const QString& className, std::function<int()> run)
{
    ModalRequest request;
    request.kind = ModalRequest::Kind::Dialog;
    request.text = className;
    request.run = std::move(run);
    return RunModal(request);
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    ModalRequest request;
    request.kind = ModalRequest::Kind::MessageBox;
    request.text = text;
    request.caption = caption;
    request.flags = flags;
    return RunModal(request);
}

}  // namespace platform
