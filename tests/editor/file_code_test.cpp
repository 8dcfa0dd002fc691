#include "editor/document/tesmo_doc.h"
#include "foundation/frame_settings.h"
#include "platform/code_page_932.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A mail-like text in plain JIS X 0208 characters and ASCII, with CR LF line ends, a lone LF and
// a lone CR (which no line-end kind touches), the two code page characters other programs
// decode differently (～ and －), and a kanji run that ends the text without a line end, so the
// JIS form must close its escape at the very end.
QByteArray MailText()
{
    return platform::StringToCp932Bytes(
        u"山田様\r\n"
        u"お世話になっております。Korvi 開発の佐藤です。\r\n"
        u"明日の会議は１０時～１１時、第２会議室です。\r\n"
        u"Agenda: 1) release plan, 2) 予算の確認 (－5%)\r\n"
        u"\r\n"
        u"lone LF\nlone CR\rend\r\n"
        u"よろしくお願いします"_s);
}

// What Debian's iconv makes of Shift_JIS bytes; a failed run gives a null array. Skipping
// (iconv -c) leaves out what cannot be converted instead of failing.
QByteArray Iconv(const QByteArray& shiftJis, const char* target, bool skipping = false)
{
    QStringList arguments{u"-f"_s, u"SHIFT_JIS"_s, u"-t"_s, QString::fromLatin1(target)};
    if (skipping)
        arguments.prepend(u"-c"_s);
    QProcess iconv;
    iconv.start(u"iconv"_s, arguments);
    if (!iconv.waitForStarted(10000))
        return {};
    iconv.write(shiftJis);
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished(10000) || iconv.exitStatus() != QProcess::NormalExit
        || (!skipping && iconv.exitCode() != 0))
        return {};
    return iconv.readAllStandardOutput();
}

// CR and LF bytes never occur inside a Shift_JIS, JIS or EUC-JP character, so the line ends can
// be changed on the bytes of any of the three.
QByteArray WithLineEnd(QByteArray bytes, std::uint32_t lineEnd)
{
    if (lineEnd == FileLineEndCr)
        return bytes.replace("\r\n", "\r");
    if (lineEnd == FileLineEndLf)
        return bytes.replace("\r\n", "\n");
    return bytes;
}

QByteArray Convert(std::uint32_t code, std::uint32_t lineEnd, const QByteArray& bytes)
{
    const auto doc = CTesmoDoc::Create();
    if (!doc)
        return {};
    doc->SetFileCode(code, lineEnd);
    return doc->ConvertForFileCode(bytes);
}

struct FileCodeCase {
    const char* name;
    std::uint32_t code;
    std::uint32_t lineEnd;
    const char* iconvTarget;  // null: the bytes stay Shift_JIS
};

void PrintTo(const FileCodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileCodeTest : public ::testing::TestWithParam<FileCodeCase> {
protected:
    ScopedSetting<int> alwaysShiftJis_{DisplayAlwaysShiftJis, 0};
};

TEST_P(FileCodeTest, MatchesIconvWithTheLineEnd)
{
    const FileCodeCase& c = GetParam();
    const QByteArray text = MailText();
    const QByteArray converted = c.iconvTarget ? Iconv(text, c.iconvTarget) : text;
    ASSERT_FALSE(converted.isNull()) << "iconv -t " << c.iconvTarget << " failed";
    EXPECT_EQ(Convert(c.code, c.lineEnd, text), WithLineEnd(converted, c.lineEnd));
}

INSTANTIATE_TEST_SUITE_P(CodesAndLineEnds, FileCodeTest,
                         ::testing::Values(FileCodeCase{"ShiftJisCrLf", FileCodeShiftJis, FileLineEndCrLf, nullptr},
                                           FileCodeCase{"ShiftJisCr", FileCodeShiftJis, FileLineEndCr, nullptr},
                                           FileCodeCase{"ShiftJisLf", FileCodeShiftJis, FileLineEndLf, nullptr},
                                           FileCodeCase{"JisCrLf", FileCodeJis, FileLineEndCrLf, "ISO-2022-JP"},
                                           FileCodeCase{"JisCr", FileCodeJis, FileLineEndCr, "ISO-2022-JP"},
                                           FileCodeCase{"JisLf", FileCodeJis, FileLineEndLf, "ISO-2022-JP"},
                                           FileCodeCase{"EucCrLf", FileCodeEuc, FileLineEndCrLf, "EUC-JP"},
                                           FileCodeCase{"EucCr", FileCodeEuc, FileLineEndCr, "EUC-JP"},
                                           FileCodeCase{"EucLf", FileCodeEuc, FileLineEndLf, "EUC-JP"},
                                           FileCodeCase{"UnicodeCrLf", FileCodeUnicode, FileLineEndCrLf, nullptr},
                                           FileCodeCase{"UnicodeCr", FileCodeUnicode, FileLineEndCr, nullptr},
                                           FileCodeCase{"UnicodeLf", FileCodeUnicode, FileLineEndLf, nullptr}),
                         [](const ::testing::TestParamInfo<FileCodeCase>& info) {
                             return std::string(info.param.name);
                         });

// Half-width katakana is a single byte in Shift_JIS and two (SS2 first) in EUC-JP; the buffer
// must make room for the longer form.
TEST(FileCodeEucTest, HalfWidthKatakanaTakesItsSingleShift)
{
    const ScopedSetting alwaysShiftJis(DisplayAlwaysShiftJis, 0);
    const QByteArray text = platform::StringToCp932Bytes(u"ｶﾀｶﾅｶﾀｶﾅｶﾀｶﾅｶﾀｶﾅ\r\nﾃｽﾄ"_s).repeated(40);
    const QByteArray euc = Iconv(text, "EUC-JP");
    ASSERT_FALSE(euc.isNull());
    EXPECT_EQ(Convert(FileCodeEuc, FileLineEndLf, text), WithLineEnd(euc, FileLineEndLf));
}

// Every double-byte character that Debian's iconv takes as Shift_JIS (the JIS X 0208 set), one
// a line, converts as iconv converts it.
TEST(FileCodeCharacterSetTest, EveryShiftJisCharacterConvertsAsIconvDoes)
{
    const ScopedSetting alwaysShiftJis(DisplayAlwaysShiftJis, 0);
    QByteArray candidates;
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (platform::IsCp932LeadByte(lead) && platform::IsCp932TrailByte(trail))
                candidates.append(char(lead)).append(char(trail)).append("\r\n");
    const QByteArray probed = Iconv(candidates, "EUC-JP", true);
    ASSERT_FALSE(probed.isNull());
    // A pair iconv cannot read leaves its trail byte behind when that is ASCII, so a pair counts
    // only when its line is one EUC-JP double-byte character.
    const QList<QByteArray> lines = probed.split('\n');
    QByteArray known;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.size() == 3 && quint8(line[0]) >= 0xA1 && quint8(line[1]) >= 0xA1)
            known.append(candidates.mid(4 * i, 4));
    }
    ASSERT_GT(known.size(), 4 * 6000);
    for (const auto& [code, target] : {std::pair{FileCodeJis, "ISO-2022-JP"}, std::pair{FileCodeEuc, "EUC-JP"}}) {
        const QByteArray expected = Iconv(known, target);
        ASSERT_FALSE(expected.isNull()) << target;
        EXPECT_EQ(Convert(code, FileLineEndCrLf, known), expected) << target;
    }
}

TEST(FileCodeSettingTest, AlwaysShiftJisKeepsTheBytesAndEmptyStaysEmpty)
{
    const QByteArray text = MailText();
    {
        const ScopedSetting alwaysShiftJis(DisplayAlwaysShiftJis, 1);
        for (const std::uint32_t code : {FileCodeShiftJis, FileCodeJis, FileCodeEuc, FileCodeUnicode})
            for (const std::uint32_t lineEnd : {FileLineEndCrLf, FileLineEndCr, FileLineEndLf}) {
                SCOPED_TRACE(testing::Message() << "code " << code << ", line end " << lineEnd);
                EXPECT_EQ(Convert(code, lineEnd, text), text);
            }
    }
    const ScopedSetting alwaysShiftJis(DisplayAlwaysShiftJis, 0);
    for (const std::uint32_t code : {FileCodeShiftJis, FileCodeJis, FileCodeEuc, FileCodeUnicode})
        EXPECT_TRUE(Convert(code, FileLineEndLf, {}).isEmpty()) << "code " << code;
}

}  // namespace
