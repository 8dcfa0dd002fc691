/*
 * Checks the log line prefix, the menu metrics source, the page file figure and, at most length,
 * the trace log. The trace tests share a fixture that fixes the clock, switches tracing on and
 * points the support folder at a temporary directory. They call WriteTraceLog and then read the
 * file back as raw bytes, because the encoding, the line ends and the place of a cut are all part
 * of what is compared.
 */
#include "foundation/diagnostics.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "support/fake_clock.h"
#include "support/scoped_install.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The bytes are in the machine's own order and without a terminator. The QByteArray constructor
// copies them, so a temporary text may be passed.
QByteArray Utf16Bytes(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class TraceLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // MoreTraceInfo and DataFolders are globals, so each test changes them only under the
        // ScopedSetting members below.
        DataFolders.supportFolder = dir_.path() + u"/"_s;
    }
    QString TracePath() const { return dir_.filePath(u"mtrace.txt"_s); }
    // A missing file and an empty one both give an empty array, so a test about the file's
    // existence has to ask QFile::exists.
    QByteArray TraceBytes() const
    {
        QFile file(TracePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FakeClock clock_{QDateTime(QDate(2007, 3, 5), QTime(9, 5, 7))};
    ScopedSetting<int> trace_{MoreTraceInfo, 1};
    ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir dir_;
};

}  // namespace

TEST(Diagnostics, LogLinePrefixIsNameAndClockTime)
{
    const FakeClock clock(QDateTime(QDate(2007, 3, 5), QTime(9, 5, 7)));
    EXPECT_EQ(MakeLogLinePrefix(u"POP3"_s), u"[POP3][09:05:07] "_s);
    EXPECT_EQ(MakeLogLinePrefix(QString()), u"[][09:05:07] "_s);
}

TEST(Diagnostics, MenuMetricsNeedTheWindowLayer)
{
    // The value -7 is a marker: it is still there after the failed call, which shows that the
    // output was not touched.
    int height = -7;
    int width = -7;
    LogFontRecord font;
    EXPECT_FALSE(GetMenuMetrics(&height, &width, &font));
    EXPECT_EQ(height, -7);
    struct MeasuredMenu final : MenuMetricsSource {
        bool GetMenuMetrics(int* h, int* w, LogFontRecord* f) override
        {
            *h = 19;
            *w = 40;
            f->height = -12;
            return true;
        }
    } menu;
    {
        const ScopedInstall installed(SetMenuMetricsSource, &menu);
        EXPECT_TRUE(GetMenuMetrics(&height, &width, &font));
    }
    EXPECT_EQ(height, 19);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(font.height, -12);
}

TEST(Diagnostics, AvailablePageFileIsReported)
{
    EXPECT_GT(GetAvailablePageFile(), kPageFileReserve);
}

TEST_F(TraceLogTest, LineIsPrefixTextAndCrLfInUtf16WithoutByteOrderMark)
{
    WriteTraceLog(u"送信開始"_s);
    WriteTraceLog(QString());  // nothing for an empty text
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(TraceBytes().constData()), TraceBytes().size() / 2);
    // The anchors make this one pattern cover the whole file: a byte order mark before the
    // bracket, or a second line from the empty text, would break the match.
    EXPECT_TRUE(QRegularExpression(u"^\\[0x[0-9a-f]+\\]\\[09:05:07\\] 送信開始\r\n$"_s).match(text).hasMatch())
        << text.toStdString();
}

TEST_F(TraceLogTest, NoFileWhileTracingIsOff)
{
    MoreTraceInfo = 0;
    WriteTraceLog(u"step"_s);
    EXPECT_FALSE(QFile::exists(TracePath()));
}

TEST_F(TraceLogTest, FileOverTheLimitIsCutToALineStart)
{
    // Lines of 64 bytes that hold U+010A and U+0A30: their bytes 0A 01 and 30 0A are no line feeds.
    const QString line = u"Ċਰ"_s + QString(28, u'x') + u"\r\n"_s;
    // 2 + 28 + 2 characters are 32 UTF-16 units, hence 64 bytes.
    ASSERT_EQ(Utf16Bytes(line).size(), 64);
    QByteArray fill;
    while (fill.size() < kTraceLogSizeLimit)
        fill += Utf16Bytes(line);
    // Holds only if the limit is a multiple of 64; otherwise the fill would overshoot and the case
    // at the limit would not be tested.
    ASSERT_EQ(fill.size(), kTraceLogSizeLimit);
    const auto writeFile = [&](const QByteArray& bytes) {
        QFile file(TracePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };

    writeFile(fill);  // exactly at the limit: appended to, not cut
    WriteTraceLog(u"a"_s);
    EXPECT_TRUE(TraceBytes().startsWith(fill));

    // Two bytes over: a half line begins the last 40960 bytes, and it goes.
    writeFile(Utf16Bytes(u"y"_s) + fill);
    WriteTraceLog(u"b"_s);
    const QByteArray trimmed = TraceBytes();
    // The text up to the first line end in the kept part is dropped, so one line less than
    // kTraceLogKeptBytes remains: 40960 - 64 = 40896 bytes, or 639 lines. A search for a single 0A
    // byte would stop inside a line and give another start.
    const QByteArray kept = fill.right(kTraceLogKeptBytes - Utf16Bytes(line).size());
    ASSERT_TRUE(trimmed.startsWith(kept)) << trimmed.size();
    const QString last = QString::fromUtf16(reinterpret_cast<const char16_t*>(trimmed.constData() + kept.size()),
                                            (trimmed.size() - kept.size()) / 2);
    EXPECT_TRUE(last.startsWith(u"[0x"_s) && last.endsWith(u"] b\r\n"_s)) << last.toStdString();
}

TEST_F(TraceLogTest, EightThreadsNeverInterleaveALine)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                WriteTraceLog(u"thread %1 line %2 "_s.arg(t).arg(i) + QString(20, QChar(u'a' + t)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const QByteArray bytes = TraceBytes();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    QStringList lines = text.split(u"\r\n"_s);
    // The text ends in a line end, so split gives an empty last element, which is taken off before
    // counting.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // One letter and 19 repeats of it make up the 20 that the thread wrote, so a line torn by
    // another thread cannot match.
    const QRegularExpression shape(u"^\\[0x[0-9a-f]+\\]\\[09:05:07\\] thread (\\d) line (\\d+) ([a-h])\\3{19}$"_s);
    std::vector<int> nextLine(kThreads, 0);
    for (const QString& l : lines) {
        const QRegularExpressionMatch match = shape.match(l);
        ASSERT_TRUE(match.hasMatch()) << l.toStdString();
        const int t = match.captured(1).toInt();
        EXPECT_EQ(match.captured(3)[0], QChar(u'a' + t));
        EXPECT_EQ(match.captured(2).toInt(), nextLine[t]++);  // each thread's lines in order
    }
}
