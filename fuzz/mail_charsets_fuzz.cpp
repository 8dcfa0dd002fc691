// Decoding hostile bytes in every charset number, and the header charset tests.
#include "mail/mail_manager.h"

#include <cstdint>

// Decodes the bytes after the first in the charset that byte picks, then encodes the resulting
// text again and classifies the bytes as Latin-1 text. Results are not compared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int charsetNumber = data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    const CMailManeger manager;
    bool ok = false;
    const QString text = manager.DecodeBytesToText(charsetNumber, bytes, length, &ok);
    manager.EncodeTextToCharset(charsetNumber, text, &ok);
    // Send charsets stay within 0 to 39: number 45 is tried here as 5.
    manager.EncodeTextForSendCharset(charsetNumber % 40, text, &ok);
    const QString latin = QString::fromLatin1(bytes, length);
    manager.ClassifyMessageCharset(latin);
    manager.GetMessageCharsetIndex(latin);
    manager.NeedsBodyDecoding(latin);
    return 0;
}
