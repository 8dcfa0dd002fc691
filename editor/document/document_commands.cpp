// The sending and storing commands of a composition document, as its view hands them over.

#include "editor/document/tesmo_doc.h"

#include "platform/beep.h"

namespace {

struct DocumentCommand {
    int id;
    // Reported to the macro recorder before it runs.
    bool recorded;
};

// This table decides which ids the document answers to. An id listed here without a case in
// OnCommand would be reported as handled while nothing ran.
constexpr DocumentCommand kDocumentCommands[] = {
    {SendNowCommandId, true},
    {QueueForSendingCommandId, true},
    {QueueAndKeepEditingCommandId, false},
    {SaveToDraftsCommandId, true},
    {SaveToDraftsAndKeepEditingCommandId, false},
    {SaveToMemoPadCommandId, true},
    {ReserveSendingCommandId, false},
};

// The result points into the constant table and stays valid; an unknown id gives null.
const DocumentCommand* FindDocumentCommand(int id)
{
    for (const DocumentCommand& command : kDocumentCommands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

bool CommandsApply(const CTesmoDoc& doc)
{
    return doc.IsTesmoDocument() && !doc.IsPlainFileDocument();
}

}  // namespace

bool CTesmoDoc::UpdateCommand(int id, bool& enabled) const
{
    // For a foreign id, enabled is left untouched.
    if (!FindDocumentCommand(id))
        return false;
    enabled = CommandsApply(*this);
    return true;
}

// The result tells whether the id belongs to the document, not whether the operation worked: a
// refused or failed command also returns true.
bool CTesmoDoc::OnCommand(int id)
{
    const DocumentCommand* command = FindDocumentCommand(id);
    if (!command)
        return false;
    if (!CommandsApply(*this)) {
        platform::RefusalBeep();
        return true;
    }
    DocumentNeighbours& documents = TheDocumentNeighbours();
    // Recorded before the switch, since a command may close the document. A refused command has
    // already returned and is not recorded.
    if (command->recorded)
        documents.RecordOperation(DocumentCommandRecordKind, id, QString());
    switch (id) {
    case SendNowCommandId:
        SendNow();
        break;
    // With false, QueueForSending closes the document itself after storing.
    case QueueForSendingCommandId:
        QueueForSending(false);
        break;
    case QueueAndKeepEditingCommandId:
        // The document stays open here, so the tab bar is refreshed, but only after a successful
        // store.
        if (QueueForSending(true))
            documents.RefreshTabBar();
        break;
    case SaveToDraftsCommandId:
        // Closed only once stored: a failed store keeps the text on the screen.
        if (SaveToDraftsFolder())
            TheCompositionSendNeighbours().CloseDocument(*this);
        break;
    case SaveToDraftsAndKeepEditingCommandId:
        if (SaveToDraftsFolder())
            documents.RefreshTabBar();
        break;
    case SaveToMemoPadCommandId:
        SaveToMemoPad();
        break;
    case ReserveSendingCommandId:
        ReserveSending();
        break;
    default:
        break;
    }
    return true;
}
