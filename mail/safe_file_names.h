#pragma once
// A file name made out of text that comes from a message (a subject, a part's name), for the
// callers that pick their own replacement character. SafeAttachmentFileName in
// mail/attachment_names.h is the stricter rule for names inside the attachment folder.

#include <QString>
#include <QStringView>

// What a name becomes when nothing usable is left of it.
inline constexpr QStringView kEmptyFileNameReplacement = u"Attach$";

// The name cut to at most maxLength characters, every character that IsForbiddenFileNameChar
// names replaced by the replacement, trimmed at both ends. A result that is empty, "." or ".."
// (which name a folder, never a file in it) becomes kEmptyFileNameReplacement. An empty name or a
// maxLength of 0 gives the name unchanged.
QString SanitizeFileNameChars(const QString& name, int maxLength, QChar replacement);
