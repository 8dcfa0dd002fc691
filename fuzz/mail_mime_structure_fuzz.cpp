// The multipart walk on arbitrary bytes: count the parts, take each, and walk nested multiparts
// down (to a fixed depth, as a reader of real mail does).

#include "mail/mail_manager.h"

#include <cstddef>
#include <cstdint>

namespace {

// Counts the parts of a multipart, checks that each lies inside the bytes it was cut from, and
// descends into it as a possible multipart of its own. The entry point starts this at depth 0,
// then repeats the count and range checks on the wide form for the top level only.
void Walk(const CMailManeger& manager, QByteArrayView bytes, int depth)
{
    QByteArray boundary;
    int count = 0;
    // Depths 0 to 20 are walked; the limit bounds the recursion when parts keep nesting.
    if (depth > 20 || !manager.CountMultipartPartsA(bytes, &boundary, &count))
        return;
    // A huge part count costs at most 50 look-ups per level.
    for (int k = 0; k < count && k < 50; ++k) {
        qsizetype start = 0;
        const qsizetype length = manager.GetMultipartPartA(k, boundary, bytes, &start);
        // This must come before sliced() below, which requires a range inside bytes.
        if (length < 0 || start < 0 || start + length > bytes.size())
            __builtin_trap();
        if (length > 0)
            Walk(manager, bytes.sliced(start, length), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CMailManeger manager;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Walk(manager, bytes, 0);

    const QString text = QString::fromLatin1(bytes);
    QString boundary;
    int count = 0;
    if (manager.CountMultipartParts(text, &boundary, &count)) {
        for (int k = 0; k < count && k < 50; ++k) {
            qsizetype start = 0;
            const qsizetype length = manager.GetMultipartPart(k, boundary, text, &start);
            if (length < 0 || start < 0 || start + length > text.size())
                __builtin_trap();
        }
    }
    (void)manager.GetMultipartBoundary(text, &boundary);
    // The classifiers get the whole input as their text, not a single header value.
    int mainType = 0, subtype = 0, code = 0;
    manager.ClassifyContentType(text, &mainType, &subtype);
    manager.ClassifyTransferEncoding(text, &code);
    bool partLeft = false;
    (void)manager.NeutraliseContentTypeLines(text, &partLeft);
    (void)manager.ContainsFromLine(text);
    return 0;
}
