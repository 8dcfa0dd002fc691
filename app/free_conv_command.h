#pragma once
// 32888 "より自由な変換": the free-conversion table edited in its dialog, stored, and applied to
// the active editing window's text (in place, or into a new document).

class CTesmoApp;

void RunFreeConvCommand(CTesmoApp& app);
