// The simple-sorting list reader on arbitrary bytes taken as UTF-16 text: every rule it keeps
// has an address and a folder inside the accounts folder, and what the writer makes of the rules
// reads back as the same rules.

#include "rules/sorting/sm_dist_manager.h"

#include <QString>

using namespace Qt::StringLiterals;

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringView text(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const std::vector<SmDistRule> rules = ParseSmDistText(text);
    for (const SmDistRule& rule : rules) {
        if (rule.Address.isEmpty() || rule.Folder.isEmpty() || rule.Folder.startsWith(u'/')
            || rule.Folder.split(u'/').contains(u".."_s))
            std::abort();
    }
    // Fields holding CR LF or TAB cannot be written back unchanged; the others must be.
    bool plain = true;
    for (const SmDistRule& rule : rules) {
        for (const QString* field : {&rule.Address, &rule.Name, &rule.Folder})
            plain = plain && !field->contains(u'\t') && !field->contains(u"\r\n"_s);
        plain = plain && !rule.Spare.contains(u"\r\n"_s) && (rule.State & SmDistRemoved) == 0;
    }
    if (plain && ParseSmDistText(FormatSmDistText(rules)) != rules)
        std::abort();
    return 0;
}
