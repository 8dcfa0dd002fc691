#include "foundation/file_name_filters.h"

using namespace Qt::StringLiterals;

namespace {

// A filter list holds at most this many pairs.
constexpr int kMaxNameFilterPairs = 10;

}  // namespace

QStringList NameFiltersOf(const QString& filter)
{
    QStringList filters;
    const QStringList fields = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < fields.size() && filters.size() < kMaxNameFilterPairs; i += 2) {
        const QString& description = fields[i];
        if (description.isEmpty())
            break;
        QStringList patterns = fields[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // A name needs no dot to be a file here.
            if (pattern == u"*.*")
                pattern = u"*"_s;
        }
        filters << description + u" ("_s + patterns.join(u' ') + u")"_s;
    }
    return filters;
}
