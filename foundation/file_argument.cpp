/*
 * Splits the text at blanks but keeps the split just when it yields several absolute paths: "/a
 * /b" gives two, "/my file" stays one.
 */
#include "foundation/file_argument.h"

#include <algorithm>

QStringList SplitFileArgument(QStringView text, int maxPaths, bool longNames)
{
    (void)longNames;
    if (text.isEmpty() || maxPaths <= 0)
        return {};
    QStringList words;
    for (QStringView word : text.split(u' ', Qt::SkipEmptyParts))
        words.append(word.toString());
    const bool allAbsolute = words.size() >= 2 && std::all_of(words.cbegin(), words.cend(), [](const QString& w) {
                                 return w.startsWith(u'/');
                             });
    // Returns the original text, so repeated blanks survive.
    if (!allAbsolute)
        return {text.toString()};
    return words.mid(0, maxPaths);
}
