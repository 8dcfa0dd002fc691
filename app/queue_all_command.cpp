/*
 * Tests whether the open compositions may be queued and asks each one to queue itself; the action
 * repeats the test, so a caller need not ask first.
 */
#include "app/queue_all_command.h"

#include "app/composition_template.h"
#include "editor/document/tesmo_doc.h"
#include "platform/beep.h"
#include "shell/frame_services.h"

#include <algorithm>

bool CanQueueAllCompositions()
{
    const CompositionTemplate* compositions = TheCompositionTemplate();
    if (!compositions || !compositions->ActiveDocument())
        return false;
    const std::vector<CTesmoDoc*> documents = compositions->Documents();
    // One mail is enough: with a mail and a news document open, the loop below queues both, as it
    // skips only plain files.
    return std::any_of(documents.begin(), documents.end(),
                       [](const CTesmoDoc* doc) { return !doc->IsPlainFileDocument() && !doc->IsNewsDocument(); });
}

void QueueAllCompositions()
{
    if (!CanQueueAllCompositions()) {
        platform::RefusalBeep();
        return;
    }
    RecordFrameCommand(kQueueAllCompositionsCommand);
    // A queued composition closes (later, by the template): the list is taken first.
    for (CTesmoDoc* doc : TheCompositionTemplate()->Documents()) {
        if (!doc->IsPlainFileDocument())
            doc->QueueForSending(false);
    }
}
