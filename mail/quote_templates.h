#pragma once
// Header templates of replies and forwards: the text that introduces a quoted message, written by
// the user with codes for parts of the old message ("%n wrote on %y/%v/%q:"), and the quote mark
// put in front of every quoted line. The CMailManeger members (ExpandHeaderTemplate,
// MakeQuoteHeader, MakeForwardQuoteHeader) are declared in mail/mail_manager.h.

#include <QStringView>
#include <QtGlobal>

// A template this long or longer is returned unchanged, and no expansion grows past it.
constexpr qsizetype kHeaderTemplateLimit = 10240;
// The longest field name a "{Name:}" reference may hold.
constexpr qsizetype kFieldReferenceNameLimit = 256;
// The phrase files "$permac0.txt" to "$permac9.txt": one line per hour of the day.
constexpr int kPhraseFileLines = 24;
constexpr qsizetype kPhraseLineLength = 2048;

// A quote mark that begins with this asks for the old body to be left out; the mark is what follows.
inline constexpr QStringView kNoQuoteMarker = u"%x";

// Where %b and %B stood: the builders put the plain and the quoted body there after the
// expansion, so that no body text passes through the dollar-variable expansion.
inline constexpr QStringView kPlainBodyPlaceholder
    = u"\x01"
      u"PlainBody\x01";
inline constexpr QStringView kQuotedBodyPlaceholder
    = u"\x01"
      u"QuotedBody\x01";
