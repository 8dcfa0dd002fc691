#include "foundation/retry_file_read.h"

#include "foundation/message_box.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "resources/string_ids.h"

#include <QThread>
#include <new>

namespace {

// The bytes every buffer holds beyond the file's length, room for the terminator.
constexpr qint64 kBufferSlack = 10;
// The longest real sleep while waiting for the clock, so that a test's clock is followed closely.
constexpr qint64 kWaitStepMs = 5;

// Waits until the program's clock has gone on by ms milliseconds.
void WaitOnClock(qint64 ms)
{
    const qint64 until = platform::MonotonicMilliseconds() + ms;
    for (qint64 now = platform::MonotonicMilliseconds(); now < until; now = platform::MonotonicMilliseconds())
        QThread::msleep(qMin(until - now, kWaitStepMs));
}

// Opens the file for reading, trying again while it is held open for writing elsewhere.
bool OpenWithRetry(platform::File& file, const QString& path)
{
    for (int attempt = 1;; ++attempt) {
        if (file.open(path, platform::File::Mode::Read))
            return true;
        if (file.error() != platform::FileError::SharingViolation || attempt >= kFileRetryCount)
            return false;
        WaitOnClock(kFileRetryIntervalMs);
    }
}

std::unique_ptr<char[]> EmptyBuffer(qint64* length)
{
    auto buffer = std::make_unique<char[]>(kBufferSlack);
    *length = 0;
    return buffer;
}

}  // namespace

std::unique_ptr<char[]> ReadFileWithRetry(const QString& path, qint64 maxBytes, qint64* length, bool addTerminator,
                                          bool missingIsEmpty)
{
    platform::File file;
    if (!OpenWithRetry(file, path)) {
        if (missingIsEmpty && file.error() == platform::FileError::NotFound)
            return EmptyBuffer(length);
        return nullptr;
    }
    const qint64 size = file.length();
    if (size < 0 || size > maxBytes)
        return nullptr;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size + kBufferSlack)]);
    if (!buffer) {
        MessageBoxById(OutOfMemoryStringId, MB_OK);
        return nullptr;
    }
    if (file.read(buffer.get(), size) != size)
        return nullptr;
    *length = size;
    if (addTerminator) {
        buffer[size_t(size)] = 0;
        buffer[size_t(size) + 1] = 0;
    }
    return buffer;
}

QByteArray ReadFileWithRetryA(const QString& path, qint64 maxBytes, int* success)
{
    qint64 length = 0;
    const std::unique_ptr<char[]> buffer = ReadFileWithRetry(path, maxBytes, &length, false, false);
    *success = buffer ? 1 : 0;
    return buffer ? QByteArray(buffer.get(), length) : QByteArray();
}
