#pragma once
// "すべて送信待ちへ": every open composition put into its account's outbox at once.

inline constexpr int kQueueAllCompositionsCommand = 33210;

// A composition is active and at least one open composition composes a mail.
bool CanQueueAllCompositions();

// Refused with a beep unless CanQueueAllCompositions. Else recorded, and each composition that is
// not a shown plain file is queued as its own send-later command would queue it (its account:
// its own with SendFromOpenedAccount, else the current one); each one queued closes. One that
// cannot be queued (its checks refuse, the outbox cannot be written) stays open with what it had.
void QueueAllCompositions();
