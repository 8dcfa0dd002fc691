#pragma once
// Two Dovecots with IMAP4 on loopback for a whole test program, one per hierarchy delimiter:
// slashServer ("/", no prefix) and dotServer (".", everything under "INBOX."). Each starts when a
// test first reaches for it and stops after the last test; while it runs, its certificate
// authority is trusted by default. A program that cannot run them gets null and the reason in
// imapDovecotError; its tests skip.

#include "support/dovecot_environment.h"

namespace peers {

inline QString imapDovecotError;

inline LazyDovecot slashServer{DovecotLayout::MaildirSlash, true, &imapDovecotError, true};
inline LazyDovecot dotServer{DovecotLayout::MaildirDotUnderInbox, true, &imapDovecotError, true};

// Stopped after the last test, the one started last first.
inline const bool imapDovecotStops = (DovecotEnvironment::AtEnd([] {
                                          slashServer.Stop();
                                          dotServer.Stop();
                                      }),
                                      true);

}  // namespace peers
