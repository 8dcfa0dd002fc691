#include "editor/document/tesmo_doc.h"

#include "platform/messages.h"
#include "shell/frame_messages.h"

void CTesmoDoc::SetModifiedFlag(bool modified)
{
    // The mail window's document keeps its own flag and has no tab to mark.
    if (!IsTesmoDocument()) {
        m_mailWindowModified = modified;
        if (modified)
            return;
    }
    if (m_modified.exchange(modified) == modified)
        return;
    // The frame marks the document's tab: a direct call on the interface thread, a sent message
    // (waiting for the frame) from a send thread.
    platform::SendFrameMessage(WM_MARK_DOCUMENT_MODIFIED, modified ? 1 : 0, reinterpret_cast<qintptr>(this));
}

bool CTesmoDoc::IsModified() const
{
    return IsTesmoDocument() ? m_modified.load() : m_mailWindowModified.load();
}

void CTesmoDoc::SaveIfModified()
{
    if (IsModified())
        DoSave(m_pathName);
}

bool CTesmoDoc::DoSave(const QString& path)
{
    return DoSave(path, true);
}
