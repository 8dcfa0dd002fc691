#include "mail/safe_file_names.h"

#include "foundation/paths.h"

QString SanitizeFileNameChars(const QString& name, int maxLength, QChar replacement)
{
    if (name.isEmpty() || maxLength == 0)
        return name;
    QString result = name.left(maxLength);
    // Half of a surrogate pair is no character a file system can store.
    if (result.size() < name.size() && result.back().isHighSurrogate())
        result.chop(1);
    for (QChar& c : result) {
        if (IsForbiddenFileNameChar(c))
            c = replacement;
    }
    result = result.trimmed();
    if (result.isEmpty() || result == u"." || result == u"..")
        return kEmptyFileNameReplacement.toString();
    return result;
}
