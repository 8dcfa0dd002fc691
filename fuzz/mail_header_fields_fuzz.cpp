// Header field look-up, parameters and encoded-word decoding on arbitrary bytes, in the byte form
// and in the wide form.

#include "mail/mail_manager.h"

#include <cstddef>
#include <cstdint>

// Feeds the same bytes to the byte functions directly and to the wide ones as Latin-1 text, one
// unit per byte. Field look-up is the one place where both forms are compared; the body range is
// checked against the input, and the other calls are only exercised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CMailManeger manager;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromLatin1(bytes);

    const QByteArray header = manager.GetHeaderPartA(bytes);
    (void)manager.DecodeHeaderPartA(bytes);
    (void)manager.DecodeHeaderPartA(bytes, 2);
    (void)manager.DecodeHeaderText(text);
    (void)manager.DecodeEncodedWordsLoose(text);
    (void)manager.DecodeEncodedWordsLooseA(bytes, true, 3);

    for (const char* name : {"Subject:", "Message-Id: ", "Content-Type:", "From:"}) {
        const QByteArray fieldA = manager.GetHeaderFieldA(bytes, name);
        const QString field = manager.GetHeaderField(text, QString::fromLatin1(name));
        // Every unit of text is at most 0xFF, so a field copied from it converts back to Latin-1
        // without loss and can be compared byte for byte.
        if (field.toLatin1() != fieldA)
            __builtin_trap();  // the twins must agree
        (void)manager.GetHeaderParam(field, u"charset");
        (void)manager.GetHeaderParam(field, u"name");
        (void)manager.GetHeaderParamA(fieldA, "boundary");
        (void)manager.GetHeaderValue(text, QString::fromLatin1(name));
    }
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    QString paramName;
    manager.ClassifyContentHeaders(text, &mainType, &subtype, &charset, &paramName, &encoding);
    // The outputs are not reset, so this call starts with whatever the previous one left in them.
    manager.ClassifyFirstContentType(text, &mainType, &subtype, &charset, &paramName, &encoding);
    qsizetype offset = 0;
    const qsizetype length = manager.GetBodyRangeA(bytes, &offset);
    // The offset is checked only when a body was found.
    if (length > 0 && offset + length > bytes.size())
        __builtin_trap();
    (void)header;
    return 0;
}
