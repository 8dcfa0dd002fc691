/*
 * Packs the modifier flags into one mask for the key table's Space lookup.
 */
#include "shell/mail_space_key.h"

#include "shell/key_table.h"

bool PostMailWindowSpaceCommand(bool shift, bool control)
{
    // With neither held the mask is 0, plain Space.
    const quint16 pressed = (control ? CAccTblManeger::kCtrlHeld : 0) | (shift ? CAccTblManeger::kShiftHeld : 0);
    return TheAccTblManeger().ExecuteKey(CAccTblManeger::kSpaceKey, pressed) != 0;
}
