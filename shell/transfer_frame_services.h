#pragma once
// What the protocol clients ask of the main frame (its stop buttons, the hang-up request, the
// refusal beep) and what the newsgroup window asks of it (the group-list files), installed for
// the whole process at start-up.

void InstallTransferFrameServices();
