// Base64 decoding of hostile input, bytes and UTF-16, with every capacity from none to enough.
#include "foundation/base64_utf.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // An odd first byte gives the full size; an even one gives half its value modulo size + 1.
    // With 5 input bytes, a first byte of 8 gives capacity 4 and a first byte of 1 gives 5.
    const qsizetype capacity = data[0] % 2 ? qsizetype(size) : qsizetype(data[0] / 2) % qsizetype(size + 1);
    ++data;
    --size;
    // The extra byte keeps the pointer valid when the capacity is 0.
    std::vector<unsigned char> out(size_t(capacity) + 1);
    const qsizetype written = Base64Decode(data, qsizetype(size), out.data(), capacity);
    if (written > capacity)
        __builtin_trap();

    std::vector<char16_t> wide(size / 2);
    // Copied rather than cast, since the bytes may not be aligned for char16_t; an odd last byte
    // is dropped.
    if (!wide.empty())
        std::memcpy(wide.data(), data, wide.size() * 2);
    Base64DecodeWide(wide.data(), qsizetype(wide.size()), out.data(), capacity);
    Base64DecodeWidePadded(wide.data(), qsizetype(wide.size()), out.data(), capacity);

    qsizetype length = 0;
    Base64DecodeToBuffer(data, qsizetype(size), &length);
    DecodeBase64TextToBuffer(wide.data(), qsizetype(wide.size()), &length);
    DecodeBase64ToByteChars(wide.data(), qsizetype(wide.size()), &length);
    bool ok = false;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray decoded = DecodeBase64ToStringA(bytes, &ok);
    DecodeBase64ToString(QString::fromLatin1(bytes), &ok);
    // Whatever decodes must encode and decode back to the same bytes.
    bool again = false;
    // The parity of the remaining length picks the encoder's second argument, so both values are
    // tried.
    if (ok && DecodeBase64ToStringA(EncodeBase64A(decoded, (size & 1) != 0), &again) != decoded)
        __builtin_trap();
    return 0;
}
