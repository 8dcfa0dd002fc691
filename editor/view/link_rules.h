#pragma once
// Which links found in a message's text the program opens. Received text is written by strangers:
// only web links reach the desktop, news links go to the program's own news reader, and every
// other scheme (a local file, a remote shell, ...) can be copied but is never handed to an opener.

#include <QString>
#include <QStringView>

// A link longer than this is no link anybody typed: it is not opened.
inline constexpr qsizetype kLinkLengthLimit = 2048;
// A news link the program reads itself, after trimming.
inline constexpr qsizetype kNewsLinkMinimum = 6;
inline constexpr qsizetype kNewsLinkMaximum = 500;

enum class LinkVerdict {
    OpenOnDesktop,     // an http or https link; target holds its encoded form
    OpenAsNews,        // a news or nntp link for the program; target holds it trimmed
    CopyOnly,          // a scheme the program never opens
    TooLong,           // longer than kLinkLengthLimit (or a news link outside its bounds)
    ControlCharacter,  // a control character anywhere in it
    Malformed,         // no scheme, or a web link without a host
};

struct LinkJudgement {
    LinkVerdict verdict = LinkVerdict::Malformed;
    QString target;
};

// The verdict on a link text; newsByProgram is ClickableNewsByKorvi.
LinkJudgement JudgeMessageLink(QStringView link, bool newsByProgram);
// What the status bar says when a link is not opened; empty for the two opening verdicts.
QString LinkRefusalText(LinkVerdict verdict);
// The id a jump command looks for: trimmed and put in angle brackets; empty when nothing is left
// or the result is shorter than "<x>".
QString MessageIdForJump(QStringView text);
