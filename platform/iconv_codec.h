#pragma once
// The system's code-page conversions for the charsets other than the Japanese ones, over glibc's
// iconv. Code pages keep their Windows numbers; the Japanese code pages (932, 51932, 50220) are
// converted by the program's own codecs and have no iconv name here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace platform {

// The iconv name of a code page, or nullptr when iconv does not convert it.
const char* IconvNameOfCodePage(int codePage);

// One iconv conversion descriptor, closed on destruction.
class IconvCodec {
public:
    IconvCodec(const char* toCharset, const char* fromCharset);
    ~IconvCodec();
    IconvCodec(const IconvCodec&) = delete;
    IconvCodec& operator=(const IconvCodec&) = delete;

    bool isValid() const;
    // Converts as much of in as it can, appending to out. Returns the number of input bytes
    // consumed; stops at an invalid or unconvertible sequence (errorCode EILSEQ), at an incomplete
    // one at the end (EINVAL), or after the whole input (errorCode 0).
    size_t convert(const char* in, size_t length, QByteArray& out, int* errorCode);
    // Writes the sequence that returns a stateful encoding to its initial state.
    void finish(QByteArray& out);

private:
    void* descriptor;
};

// Bytes of the code page to text. A byte that starts no valid sequence becomes U+FFFD and
// decoding goes on after it, as the system conversion does. nullopt when iconv has no such code
// page.
std::optional<QString> DecodeCodePage(int codePage, QByteArrayView bytes);

// Text to bytes of the code page. A character the code page cannot hold becomes '?' and
// usedDefault (when given) is set. nullopt when iconv has no such code page.
std::optional<QByteArray> EncodeCodePage(int codePage, QStringView text, bool* usedDefault = nullptr);

}  // namespace platform
