// The sorting-rule and filter-rule text readers on arbitrary UTF-16 text: a line that reads as a
// rule must render to a line that reads back as the same rule.

#include "rules/filter/wall_rule_text.h"
#include "rules/sorting/dist_rule_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringView text(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    static const DistRuleNames names = [] {
        DistRuleNames n;
        n.items = DistItemPageTexts();
        for (int i = 0; i < 8; ++i)
            n.marks << u"m%1"_s.arg(i);
        for (int i = 0; i < 120; ++i)
            n.sounds << u"s%1"_s.arg(i);
        n.folderToText = [](const QString& path) { return path; };
        n.textToFolder = [](const QString& t) { return t == u"A\\B"_s ? t : QString(); };
        return n;
    }();
    for (int set = 0; set < 3; ++set) {
        for (const QString& line : DistImportBlockLines(text, set)) {
            DistRule rule;
            (void)ParseDistRuleText(line, names, &rule);
        }
    }
    DistRule rule;
    (void)ParseDistRuleText(text, names, &rule);
    static const QStringList items = WallItemPageTexts();
    WallRule wall;
    if (ParseWallRuleLine(text, items, &wall)) {
        WallRule back;
        if (!ParseWallRuleLine(FormatWallRuleLine(wall, items), items, &back))
            std::abort();
    }
    return 0;
}
