#pragma once
// Whole-file reads and writes for test fixtures, and the modes of files, through Qt and the C
// library and not through the code under test.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sys/stat.h>

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The permission bits of a file or folder; 0 when it does not exist.
inline mode_t ModeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets the process's file-creation mask for one test and puts the old one back.
class UmaskForTest {
public:
    explicit UmaskForTest(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskForTest() { ::umask(previous_); }
    UmaskForTest(const UmaskForTest&) = delete;
    UmaskForTest& operator=(const UmaskForTest&) = delete;

private:
    mode_t previous_;
};
