// Placeholder bodies until the newsgroup windows land.
#include "transport/newsgroup_editing.h"

NewsgroupWindowServices* SetNewsgroupWindowServices(NewsgroupWindowServices*) { return nullptr; }
// All callers share one default object, built on first use; it cannot be replaced through
// SetNewsgroupWindowServices.
NewsgroupWindowServices& NewsgroupWindow() { static NewsgroupWindowServices s; return s; }
// False is returned with the dialog data left as it was.
bool RunNewsgroupDialog(NewsgroupDialogData&) { return false; }
NewsgroupDialogRunner SetNewsgroupDialogRunner(NewsgroupDialogRunner) { return nullptr; }
