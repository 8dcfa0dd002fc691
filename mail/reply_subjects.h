#pragma once
// Reply subjects and the further header fields the rules test. The CMailManeger members are
// declared in mail/mail_manager.h.

#include <QString>
#include <array>

// The style of reply subjects when a folder names none (0-7, default 2); kept with the program
// data file's values.
extern int ReplySubjectStyle;

// Errors-To, Reply-To, Return-Path, Sender, X-Sender, X-Sequence, X-Mailing-List, X-ML-Name,
// X-Mailer, X-Priority and the fields named by CustomHF1 to CustomHF5, in that order; bit i of a
// request mask asks for values[i].
struct ExtraHeaderFields {
    std::array<QString, 15> values;
};

void ClearExtraHeaderFields(ExtraHeaderFields* record);

// The subject without its leading reply prefixes and the list tag among them ("Re: [ml:12]
// Re: Hello" gives "Hello"), trimmed.
void StripReplyMarksAndTags(QString* subject);
