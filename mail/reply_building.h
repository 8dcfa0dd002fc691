#pragma once
// Filling the record of a reply, follow-up or forward from the parent's record: the sending
// account and From, the address lists, the subject and the values carried over; the small address
// operations the new-message and reply commands share; the quoted bodies of HTML replies and
// forwards. The CMailManeger members are declared in mail/mail_manager.h; what they ask of the
// subsystems above is in mail/reply_services.h.

#include <QStringView>
#include <QtGlobal>

// The forward kinds the mail window passes; also written into the new record's message-kind bits.
enum ForwardKind {
    ForwardPlain = 0,           // own From, "Fwd: " subject
    ForwardWithParentFrom = 1,  // parent From and Date, "Fwd: " subject
    ForwardAsItIs = 2,          // parent From, Date and subject
    ForwardBare = 3,            // own From, empty subject
    ForwardAsAttachment = 4,    // own From, empty subject
};

// Prepending to the To list refuses addresses this long or longer.
constexpr qsizetype kPrependAddressLimit = 257;
// The most newsgroups an article's Newsgroups field gives.
constexpr int kMaxArticleNewsgroups = 100;
// How often the base subject of a sorted or threaded list is looked for behind a list tag.
constexpr int kSubjectBaseTagSteps = 2;
// The Followup-To word that sends a follow-up to the poster by mail.
inline constexpr QStringView kFollowupToPoster = u"poster";
