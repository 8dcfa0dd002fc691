#pragma once
// New compositions for a text that names a recipient: an address or a "mailto:" URL from the
// command line, a later start, the automation object or a link. A news URL is no recipient: it
// goes to the frame as a navigation request instead.

#include <QString>

class CTesmoApp;
class CTesmoDoc;

// The most files a composition takes from one file argument.
inline constexpr int kMaxMailtoAttachments = 20;

// A composition for text, with the files: as its attachments (attachFiles), else the file opened
// as the document. To, Subject and body come from a mailto text, Cc and Bcc too when withCcBcc;
// a text that does not parse is the To itself. Null for a news URL and when no composition opened.
CTesmoDoc* OpenComposerForMailto(const QString& text, const QString& files, bool attachFiles, bool withCcBcc);

// A new message to a clicked address or mailto text: the account's automatic Cc and Bcc, then
// To, Subject and body of a mailto text (its Cc and Bcc left out); a plain address takes the
// folder's properties for new messages when EnableFPForNewThisAdr says so. Titled 新規n; null
// when no composition opened.
CTesmoDoc* ComposeToAddress(const QString& text);

// A file opened in a window of the program, as the attachment panes offer it: as a message in a
// new composition (Korviで開く), or as a plain-file document (asDocument).
void OpenFileInComposer(const QString& path, bool asDocument);

// The automation object's request: the mail window comes forward, the account chosen for mailto
// requests is selected, and the composition opens with Cc and Bcc taken from the text.
void ComposeForAutomation(CTesmoApp& app, const QString& text);
