/*
 * Joins split messages, starting either from one selected part or from the whole selection, and
 * asks first when the request came through ReassemblyRequestedFlag.
 */
#include "app/reassemble_command.h"

#include "foundation/busy_state.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/state_tests.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "shell/main_frame.h"
#include "transport/worker_threads.h"
#include "views/list/reg_list.h"

namespace {

// Set while 59644 is showing: a second posted request meanwhile must not ask again.
int ReassemblyQuestionShowing = 0;

}  // namespace

// An empty selection is refused too, so RunReassembleCommand can rely on at least one selected
// message.
bool IsReassembleCommandEnabled(const CRegList& list)
{
    const int selected = list.GetSelectedCount();
    return IsBusy(0) == 0 && CommunicatingFlag.load() == 0 && selected >= 1 && selected <= CRegList::kMaxSplitParts;
}

void RunReassembleCommand(CRegList& list, bool automatic)
{
    if (!IsReassembleCommandEnabled(list) || ReassemblyQuestionShowing != 0)
        return;
    if (list.GetSelectedCount() == 1) {
        CSetTheFlag operating(ListOperationFlag, 0);
        if (ReassemblyRequestedFlag != 0) {
            // Cleared before the question is shown, so answering No also uses up the request.
            ReassemblyRequestedFlag = 0;
            CSetTheFlag showing(ReassemblyQuestionShowing, 0);
            if (MessageBoxByStringId(AskReassembleStringId, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                != platform::IDYES)
                return;
        }
        list.ReassembleSplitMessage();
        return;
    }
    // An automatic call never joins a selection of several messages; it only drops the pending
    // request.
    if (automatic) {
        ReassemblyRequestedFlag = 0;
        return;
    }
    CSetTheFlag operating(ListOperationFlag, 0);
    list.ReassembleSelected();
}
