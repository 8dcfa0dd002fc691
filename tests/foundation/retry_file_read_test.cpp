/*
 * Checks what the retrying file readers give for a missing, an oversized, a held and a later
 * released file. The plain cases call the readers directly. The held-file cases first open the
 * file through platform::File, then let BackgroundRead read it on a second thread while the test
 * thread moves a FakeClock forward. In both of them the clock is declared before the read, so the
 * reading thread is joined before the clock goes away.
 */
#include "foundation/retry_file_read.h"

#include "platform/file.h"
#include "support/fake_clock.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kClockStepMs = 100;

// Reads the file on a thread of its own while the test drives the clock.
class BackgroundRead {
public:
    explicit BackgroundRead(const QString& path)
        : thread_([this, path] {
              int success = 0;
              bytes_ = ReadFileWithRetryA(path, 1000, &success);
              success_ = success;
              // Set last, because bytes_ is not atomic: this store publishes it, so the test may
              // look at bytes() only after done() has returned true.
              done_ = true;
          })
    {}
    ~BackgroundRead() { thread_.join(); }

    bool done() const { return done_; }
    int success() const { return success_; }
    const QByteArray& bytes() const { return bytes_; }

    // Advances the clock in small steps until the read ends or limitMs have passed; the
    // milliseconds advanced.
    qint64 AdvanceUntilDone(FakeClock& clock, qint64 limitMs)
    {
        qint64 advanced = 0;
        while (!done_ && advanced < limitMs) {
            clock.Advance(kClockStepMs);
            advanced += kClockStepMs;
            // Real time for the reading thread to wake and try again. Without it the loop could
            // use up limitMs before that thread ran at all.
            QThread::msleep(10);
        }
        return advanced;
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> success_{-1};
    QByteArray bytes_;
    // Declared last so that the thread starts after the members it writes have been initialised.
    std::thread thread_;
};

}  // namespace

TEST(RetryFileRead, MissingFileIsEmptyOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing.xml"_s);
    qint64 length = -1;
    // The last argument turns a missing file into success: an empty, terminated buffer and a
    // length of 0 in place of the -1 set above.
    const auto buffer = ReadFileWithRetry(missing, 100, &length, true, true);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], 0);

    EXPECT_FALSE(ReadFileWithRetry(missing, 100, &length, true, false));
    int success = -1;
    EXPECT_TRUE(ReadFileWithRetryA(missing, 100, &success).isEmpty());
    EXPECT_EQ(success, 0);
    // A missing folder on the way is not a missing file.
    EXPECT_FALSE(ReadFileWithRetry(dir.filePath(u"no/such.xml"_s), 100, &length, true, true));
}

TEST(RetryFileRead, RefusesFilesAboveTheBoundAndTerminates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"c1.xml"_s);
    const QByteArray content(100, 'x');
    WriteAll(path, content);

    qint64 length = -1;
    // The bound is inclusive: the 100-byte file is refused at 99 and read at 100.
    EXPECT_FALSE(ReadFileWithRetry(path, 99, &length, true, false));
    const auto buffer = ReadFileWithRetry(path, 100, &length, true, false);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(length, 100);
    EXPECT_EQ(QByteArray(buffer.get(), 100), content);
    // Two zero bytes follow the content, so the buffer is at least 102 bytes long.
    EXPECT_EQ(buffer[100], 0);
    EXPECT_EQ(buffer[101], 0);

    int success = 0;
    EXPECT_EQ(ReadFileWithRetryA(path, kAdminFileMaxBytes, &success), content);
    EXPECT_EQ(success, 1);
}

TEST(RetryFileRead, HeldFileFailsAfterAboutTenSecondsOfTheClock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"users.csv"_s);
    WriteAll(path, "heading\r\n");
    platform::File holder;
    ASSERT_TRUE(holder.open(path, platform::File::Mode::OpenReadWrite));
    FakeClock clock;

    BackgroundRead read(path);
    // 19 waits of 500 ms lie between the 20 tries.
    const qint64 early = read.AdvanceUntilDone(clock, 9000);
    EXPECT_FALSE(read.done()) << "gave up after " << early << " ms";
    // The last wait ends at 19 * 500 = 9500 ms, inside this window from 9000 to 12000 ms.
    const qint64 late = read.AdvanceUntilDone(clock, 3000);
    EXPECT_TRUE(read.done()) << "still trying after " << early + late << " ms";
    EXPECT_EQ(read.success(), 0);
}

TEST(RetryFileRead, FileReleasedWithinTheRetriesIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a1.xml"_s);
    WriteAll(path, "<AccountName>x</AccountName>");
    auto holder = std::make_unique<platform::File>();
    ASSERT_TRUE(holder->open(path, platform::File::Mode::OpenReadWrite));
    FakeClock clock;

    BackgroundRead read(path);
    read.AdvanceUntilDone(clock, 3000);
    EXPECT_FALSE(read.done());
    // Closes the file part-way through the retries, so that one of the tries in the next 3000 ms
    // succeeds.
    holder.reset();
    read.AdvanceUntilDone(clock, 3000);
    ASSERT_TRUE(read.done());
    EXPECT_EQ(read.success(), 1);
    EXPECT_EQ(read.bytes(), QByteArray("<AccountName>x</AccountName>"));
}
