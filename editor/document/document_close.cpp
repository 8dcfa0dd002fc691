// Closing a document: the save question, the close itself, and the automatic save of a
// composition into the drafts folder.

#include "editor/document/tesmo_doc.h"

#include "foundation/folder_operations.h"
#include "foundation/frame_settings.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "resources/string_ids.h"

#include <QDir>

// True lets the close go on; Cancel or a failed save gives false. Answering No returns true with
// the modified flag still set.
bool CTesmoDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const int question = IsPlainFileDocument() ? SaveFileChangesQuestionStringId : SaveToDraftsQuestionStringId;
    const int answer = MessageBoxByStringId(question, MB_YESNOCANCEL | MB_ICONQUESTION, m_title);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    if (IsPlainFileDocument())
        return DoSave(m_pathName, true);
    return TheDocumentNeighbours().SaveToDrafts(*this);
}

bool CTesmoDoc::OnCloseDocument()
{
    DocumentNeighbours& neighbours = TheDocumentNeighbours();
    // Checked first, so a session end refuses the close even while the main window is closing.
    if (neighbours.IsSessionEnding())
        return false;
    const bool mainWindowClosing = neighbours.IsMainWindowClosing();
    if (!IsTesmoDocument() && !mainWindowClosing)
        return false;
    // Use and lock hold back a single close only; the closing main window overrides both.
    if ((neighbours.IsDocumentInUse(*this) || closeLock) && !mainWindowClosing) {
        platform::RefusalBeep();
        return false;
    }
    // The shared folder is removed only by the last document using it.
    if (!sharedTempFolder.isEmpty() && !neighbours.SharedTempFolderInUseElsewhere(*this, sharedTempFolder))
        RemoveFolderWithFiles(sharedTempFolder, false);
    // Only the files go, hidden ones included; the folder stays. A private folder equal to the
    // shared one is skipped, since another document may still need it.
    if (deletePrivateTempFolder && !privateTempFolder.isEmpty() && privateTempFolder != sharedTempFolder) {
        QDir folder(privateTempFolder);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            folder.remove(name);
    }
    neighbours.DestroyDocument(*this);
    // The document is gone.
    neighbours.RefreshTabBar();
    return true;
}

bool CTesmoDoc::CloseWithSavePrompt()
{
    // A document without a path closes without the question here, and its edits are dropped.
    if (CloseUntitledWithoutPrompt != 0 && m_pathName.isEmpty())
        return OnCloseDocument();
    if (!SaveModified())
        return false;
    return OnCloseDocument();
}

bool CTesmoDoc::OnFileClose()
{
    DocumentNeighbours& neighbours = TheDocumentNeighbours();
    neighbours.RecordOperation(DocumentCommandRecordKind, CloseCommandId, {});
    if (!SaveModified())
        return false;
    // Asked after the save question, so a document in use may be saved and still stay open. Unlike
    // OnCloseDocument, this check makes no exception for a closing main window.
    if (neighbours.IsDocumentInUse(*this)) {
        platform::RefusalBeep();
        return false;
    }
    return OnCloseDocument();
}

bool CTesmoDoc::AutoSaveApplies() const
{
    if (sentFlag.load() || ::AutoSave == 0 || PlainFileMark() || ViewMode != 0 || !IsTesmoDocument()
        || IsPlainFileDocument())
        return false;
    // Text, a first recipient or a subject is enough by itself to make the composition worth
    // keeping.
    if (m_textLength == 0 && m_header.to[0].isEmpty() && m_header.subject.isEmpty())
        return false;
    if (!m_pathName.isEmpty() && AutoSaveAlsoFile == 0)
        return false;
    return IsModified();
}

// A successful store clears the modified flag, so a repeated call without new edits stores
// nothing.
bool CTesmoDoc::AutoSave()
{
    // The drafts copy is stored and the window stays open for editing.
    return AutoSaveApplies() && SaveToDraftsFolder() == 1;
}
