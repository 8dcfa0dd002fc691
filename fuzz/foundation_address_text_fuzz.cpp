// Address, subject and URL parsing of header values and web addresses from outside: nothing
// crashes, a found address is a piece of the input, a display name keeps none of the marks it was
// cut from (unless a quoted name holds them), and a cache path never leaves its base folder.
#include "foundation/address_text.h"
#include "foundation/string_parsing.h"

#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const QString address = ExtractMailAddress(text);
    if (!address.isEmpty() && !text.contains(address))
        __builtin_trap();
    QString plain;
    QString name;
    SplitNameAndAddress(text, plain, name);
    if (plain != ExtractMailAddressPlain(text))
        __builtin_trap();
    for (QChar mark : {u'"', u'<', u'>', u'(', u')'}) {
        if (!text.contains(u'"') && name.contains(mark))
            __builtin_trap();
    }
    ToDisplayNameList(text);
    HasAddressSeparatorComma(text);
    QString tagName, number, rest;
    bool parenthesised = false;
    ParseSubjectTag(text, tagName, number, rest, parenthesised);
    DropSerialTagInReplyPrefix(text);
    const QString local = MapUrlToLocalPath(u"http://"_s + text, u"/base/"_s, false);
    if (!local.isEmpty()) {
        if (!local.startsWith(u"/base/"))
            __builtin_trap();
        for (const QStringView segment : QStringView(local).split(u'/')) {
            if (segment == u"..")
                __builtin_trap();
        }
    }
    ResolveRelativeUrl(u"http://h/a/b.html"_s, text);
    HtmlToPlainText(text, true, true);
    return 0;
}
