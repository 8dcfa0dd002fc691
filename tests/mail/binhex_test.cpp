/*
 * Checks the BinHex 4.0 encoder, its decoders and their checksum. Stored samples are compared in
 * each direction, so that a mistake shared by encoder and decoder cannot cancel itself out, and
 * round trips then cover run lengths and marker bytes. Further tests damage a good text, lower the
 * receive limit, feed a very long chain of empty runs and decode on several threads. The local
 * decode helper turns the decoder's null result into a flag, which the tests of refused input rely
 * on.
 */
#include "mail/binhex.h"

#include "foundation/mailer_settings.h"
#include "platform/code_page_932.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <atomic>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened is reported without ending the test, since a fatal assertion cannot
// be used in a function that returns a value. The caller then goes on with empty data.
QByteArray readData(const char* name)
{
    QFile file(QString::fromUtf8(KORVI_TEST_DATA "/binhex/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Refused text comes back as an empty array, just as empty data would, so a test that expects a
// refusal has to look at ok.
QByteArray decode(const QByteArray& text, bool* ok = nullptr)
{
    qsizetype length = -1;
    const auto data = BinHexDecode(text.constData(), text.size(), &length);
    if (ok)
        *ok = data != nullptr;
    // The bytes are copied into the array, so the result outlives the decoder's buffer, which is
    // released on return.
    return data ? QByteArray(data.get(), length) : QByteArray();
}

// The six-bit characters of a text, line ends and the banner left out.
QByteArray sixBitCharacters(const QByteArray& text)
{
    QByteArray chars = text.mid(text.indexOf(':') + 1);
    // Line ends go first; otherwise the chop below would remove the final LF and leave the closing
    // colon in the count.
    chars.replace("\r\n", "");
    chars.chop(1);  // the closing ':'
    return chars;
}

}  // namespace

TEST(BinHex, CrcIsXmodemCheckValue)
{
    // CRC-16/XMODEM check value of "123456789".
    EXPECT_EQ(BinHexCrc(reinterpret_cast<const unsigned char*>("123456789"), 9), 0x31C3);
    EXPECT_EQ(BinHexCrc(nullptr, 0), 0);
}

TEST(BinHex, EncodesIndependentSamplesByteForByte)
{
    const QByteArray payload = readData("payload.bin");
    EXPECT_EQ(BinHexEncode(payload.constData(), payload.size(), u"サンプル.bin"_s), readData("payload-sjis-name.hqx"));
    // The literal is split because "b" is a hex digit and would be drawn into the \x90 escape. The
    // 60 letters are the longest name that the encoder keeps whole.
    EXPECT_EQ(BinHexEncode("aaa\x90"
                           "b",
                           5, QString(60, u'n')),
              readData("run-length-and-escaped-marker.hqx"));
}

TEST(BinHex, DecodesIndependentSamples)
{
    bool ok = false;
    EXPECT_EQ(decode(readData("payload-sjis-name.hqx"), &ok), readData("payload.bin"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(decode(readData("run-length-and-escaped-marker.hqx")), QByteArray("aaa\x90"
                                                                                "b",
                                                                                5));
    // A UTF-16 text of the same characters decodes alike.
    qsizetype length = 0;
    // Latin-1 maps each byte to one UTF-16 unit, so both decoders see the same characters.
    const auto wide = BinHexDecodeWide(QString::fromLatin1(readData("payload-sjis-name.hqx")), &length);
    ASSERT_TRUE(wide);
    EXPECT_EQ(QByteArray(wide.get(), length), readData("payload.bin"));
}

TEST(BinHex, RoundTripsAwkwardData)
{
    // A run's count is a single byte, so 255 is the largest it can hold, and 256 and 257 test the
    // step past it. Data containing 0x90 must not be taken for a run marker, above all when zeros
    // follow, as a marker with count 0 stands for the byte itself. The lengths are given
    // explicitly because some of the data contains zero bytes.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"one byte", QByteArray("x")},
        {"two equal bytes", QByteArray("xx")},
        {"a run of 255", QByteArray(255, 'r')},
        {"a run of 256", QByteArray(256, 'r')},
        {"a run of 257", QByteArray(257, 'r')},
        {"run marker bytes", QByteArray(7, char(0x90))},
        {"marker inside a run", QByteArray("aaa\x90"
                                           "aaa\x90\x00\x00\x00",
                                           11)},
        {"all byte values",
         [] {
             QByteArray all;
             for (int i = 0; i < 256; ++i)
                 all.append(char(i));
             return all;
         }()},
        {"zero bytes", QByteArray(1000, '\0')},
    };
    for (const auto& c : cases) {
        const QByteArray text = BinHexEncode(c.data.constData(), c.data.size(), u"f"_s);
        ASSERT_FALSE(text.isEmpty()) << c.name;
        EXPECT_EQ(decode(text), c.data) << c.name;
    }
}

TEST(BinHex, RunLengthAndLineLayout)
{
    const QByteArray text = BinHexEncode("hello", 5, u"f"_s);
    EXPECT_TRUE(text.startsWith("(This file must be converted with BinHex 4.0)\r\n:"));
    EXPECT_TRUE(text.endsWith(":\r\n"));

    // Find data whose six-bit text is exactly 63 characters: the closing ":" stands on a line of its own.
    bool found = false;
    // The length is searched for because the header and the checksums share the stream and can be
    // changed by run coding as well. 63 characters correspond to 47 stream bytes: 376 bits are 62
    // full groups of six and 4 bits left over.
    for (int n = 1; n < 60 && !found; ++n) {
        const QByteArray data(n, char(0x90));  // not compressed: two stream bytes each
        const QByteArray encoded = BinHexEncode(data.constData(), n, u"f"_s);
        if (sixBitCharacters(encoded).size() != 63)
            continue;
        found = true;
        // The opening colon and 63 characters fill the line of 64, so the closing colon has to
        // move to the next one.
        EXPECT_TRUE(encoded.endsWith("\r\n:\r\n")) << n;
        const qsizetype colon = encoded.indexOf(':');
        EXPECT_EQ(encoded.indexOf("\r\n", colon), colon + 64) << n;  // ":" + 63 characters on the first line
    }
    // Without this the test would pass having checked nothing, if no length gave 63 characters.
    EXPECT_TRUE(found);
}

TEST(BinHex, LongNameIsCutToSixtyBytes)
{
    const QString longName(70, u'x');
    const QByteArray text = BinHexEncode("data", 4, longName);
    // The header's first byte is the name length; decoding proves the header CRC was over 60 bytes.
    EXPECT_EQ(decode(text), QByteArray("data"));
    // The cut leaves no trace of the longer name: the whole text, checksums included, equals that
    // of a 60-letter name.
    EXPECT_EQ(text, BinHexEncode("data", 4, QString(60, u'x')));
}

TEST(BinHex, EncoderRefusesEmptyData)
{
    EXPECT_TRUE(BinHexEncode("", 0, u"f"_s).isEmpty());
    EXPECT_TRUE(BinHexEncode(nullptr, 0, u"f"_s).isEmpty());
}

TEST(BinHex, BrokenInputDecodesToNothing)
{
    const QByteArray good = readData("payload-sjis-name.hqx");
    const qsizetype colon = good.indexOf(':');
    QByteArray headerCrc = good;
    // The fifth character falls in the fourth stream byte, past the name length. It is swapped for
    // another letter of the alphabet, so the text stays readable and only the header's checksum
    // can tell.
    headerCrc[colon + 5] = headerCrc[colon + 5] == 'A' ? 'B' : 'A';
    QByteArray dataCrc = good;
    dataCrc[good.size() / 2] = dataCrc[good.size() / 2] == 'A' ? 'B' : 'A';
    QByteArray badChar = good;
    badChar[good.size() / 2] = '~';  // outside the alphabet: the data ends early
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"no marker", good.mid(good.indexOf(':'))},
        {"no colon", QByteArray("(This file must be converted with BinHex 4.0)\r\n")},
        {"colon is the last byte", QByteArray("(This file:")},
        {"header CRC wrong", headerCrc},
        {"data CRC wrong", dataCrc},
        {"character outside the alphabet", badChar},
        {"cut in the data", good.left(good.size() / 2)},
        {"cut in the header", good.left(colon + 8)},
        {"only the colons", QByteArray("(This file\r\n::")},
    };
    for (const auto& c : cases) {
        // Starts as true, so the case passes only if the decoder really reports a refusal.
        bool ok = true;
        decode(c.text, &ok);
        EXPECT_FALSE(ok) << c.name;
    }
}

TEST(BinHex, DataForkAboveTheReceiveLimitIsRefused)
{
    const ScopedSetting maxReceiveMailLen(MaxReceiveMailLen, 100);
    // One byte over the limit. The encoder pays no heed to the setting, so the same text can be
    // tried again below with the limit raised to 101, which shows that the limit itself is still
    // allowed.
    const QByteArray data(101, 'z');
    const QByteArray text = BinHexEncode(data.constData(), data.size(), u"big"_s);
    bool ok = true;
    decode(text, &ok);
    EXPECT_FALSE(ok);
    MaxReceiveMailLen = 101;
    EXPECT_EQ(decode(text), data);
}

TEST(BinHex, ManyRunsOfOneDoNotExhaustTheStack)
{
    // A name length, "a", then a hundred thousand markers with count 1, each adding nothing.
    QByteArray stream(
        "\x0a"
        "a");
    // A reader that called itself again for each marker adding nothing would nest a hundred
    // thousand calls deep here.
    for (int i = 0; i < 100000; ++i)
        stream.append("\x90\x01", 2);
    // The header never completes, so nothing decodes; what matters is that the reader returns.
    QByteArray text("(This file\r\n:");
    static const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    // Only full groups of three are written: the stream has 200002 bytes, so the last one is left
    // out, which does not matter as the header stays incomplete anyway.
    for (qsizetype i = 0; i + 3 <= stream.size(); i += 3) {
        // The casts to quint8 matter where char is signed: 0x90 would otherwise be extended with
        // ones and spoil the upper bits of the group.
        const quint32 g
            = (quint32(quint8(stream[i])) << 16) | (quint32(quint8(stream[i + 1])) << 8) | quint8(stream[i + 2]);
        // Takes the group from the top, six bits at a time. The first bytes 0x0a 0x61 0x90 give
        // the indexes 2, 38, 6 and 16, written as "#Q'3".
        for (int shift = 18; shift >= 0; shift -= 6)
            text.append(kAlphabet[(g >> shift) & 63]);
    }
    text.append(':');
    bool ok = true;
    decode(text, &ok);
    EXPECT_FALSE(ok);
}

TEST(BinHex, DecodersRunOnSeveralThreadsAtOnce)
{
    const QByteArray text = readData("payload-sjis-name.hqx");
    const QByteArray expected = readData("payload.bin");
    std::vector<std::thread> threads;
    // Atomic because the threads count into it together. State shared between decoder calls would
    // show up as results that differ from the payload.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (decode(text) != expected)
                    ++failures;
            }
        });
    }
    // All threads must be joined before the vector goes, as destroying a running std::thread ends
    // the program. They also use the locals above by reference, and the count is final only after
    // this.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}
