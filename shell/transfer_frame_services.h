#pragma once
// What the protocol clients ask of the main frame (its stop buttons, the hang-up request, the
// refusal beep), installed for the whole process at start-up.

void InstallTransferFrameServices();
