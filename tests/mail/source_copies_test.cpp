/*
 * Tests the copies of received messages kept below the Source folder. Saving returns a header line
 * that names the copy, and the tests turn that line back into a path to compare the bytes on disk.
 * The clock is frozen, so all copies of a test fall into one second and only the counter at the
 * end of the name tells them apart. The last test follows a copy from saving through reading to
 * deletion with its message.
 */
#include "mail/source_copies.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "mail/message_sources.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kHeaderName[] = u"X-Korvi-Source: ";

TEST(DigitAlphabet, DigitsThenLettersElseDollar)
{
    const struct {
        int number;
        char16_t character;
    } rows[] = {{0, u'0'}, {9, u'9'}, {10, u'a'}, {25, u'p'}, {35, u'z'}, {36, u'$'}, {-1, u'$'}, {1000, u'$'}};
    for (const auto& row : rows)
        EXPECT_EQ(DigitAlphabetChar(row.number), QChar(row.character)) << row.number;
}

// A Source folder in a temporary data folder, and a clock frozen at 2026-12-25 09:08:07.
class SourceCopies : public ::testing::Test {
protected:
    // The members are built before this body runs, so source_ already guards the setting when it
    // is overwritten here.
    SourceCopies() { DataFolders.sourceFolder = root_.path() + u"/Source/"_s; }

    // The file a header line names, below the Source folder.
    static QString PathOf(const QString& headerLine)
    {
        // The view ends before the array's closing null, so exactly the header name is cut off in
        // front; chopped(2) removes the CR LF.
        return DataFolders.sourceFolder + headerLine.mid(QStringView(kHeaderName).size()).chopped(2);
    }
    static QByteArray Read(const QString& path)
    {
        // The marker text keeps a copy that cannot be opened apart from an empty one.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir root_;
    const ScopedSetting<QString> source_{DataFolders.sourceFolder};
    FakeClock clock_{QDateTime(QDate(2026, 12, 25), QTime(9, 8, 7))};
};

TEST_F(SourceCopies, CopiesOfOneSecondTakeTheNextCounter)
{
    const QString counters = u"0123456789abcdefghijklmnopqrstuvwxyz"_s;
    // Thirty-seven copies go one past the 36 single characters: n = 10 gives "p090807a", n = 35
    // gives "p090807z" and n = 36 goes on with the number "36". The leading "p" is the digit
    // alphabet's character for 25, the day of the frozen clock.
    for (int n = 0; n < 37; ++n) {
        const QByteArray body = "Subject: " + QByteArray::number(n) + "\r\n\r\nbody\r\n";
        const QString line = SaveSourceCopyA(body, false);
        const QString counter = n < 36 ? QString(counters[n]) : u"36"_s;
        ASSERT_EQ(line, u"X-Korvi-Source: 202612/p090807"_s + counter + u".eml\r\n"_s) << n;
        EXPECT_EQ(Read(PathOf(line)), body) << n;
    }
}

TEST_F(SourceCopies, DotStuffingIsUndoneOnRequest)
{
    const QByteArray received = "Subject: s\r\n\r\n..dot\r\nline\r\n.\r\n";
    // The end-of-data text goes whole, with the line end in front of its ".".
    EXPECT_EQ(Read(PathOf(SaveSourceCopyA(received, true))), "Subject: s\r\n\r\n.dot\r\nline");
    EXPECT_EQ(Read(PathOf(SaveSourceCopyA(received, false))), received);

    const QString wide = u"Subject: 件名\r\n\r\n..点\r\n.\r\n"_s;
    // A wide copy is stored as UTF-16, two bytes a unit, hence the halved size when it is read
    // back.
    const QByteArray stored = Read(PathOf(SaveSourceCopyW(wide, true)));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(stored.constData()), stored.size() / 2),
              u"Subject: 件名\r\n\r\n.点"_s);
}

TEST_F(SourceCopies, NothingWithoutAWritableSourceFolder)
{
    // Given a value beforehand to show that a failed call leaves its output argument alone.
    QString relative = u"unchanged"_s;
    DataFolders.sourceFolder.clear();
    EXPECT_EQ(MakeSourceCopyPath(relative), QString());
    EXPECT_EQ(SaveSourceCopyA("x", false), QString());

    // A file where the Source folder should be.
    QFile blocker(root_.path() + u"/Source"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The setting is valid again, so the failure now comes from the plain file that keeps the
    // folder from being made.
    DataFolders.sourceFolder = root_.path() + u"/Source/"_s;
    EXPECT_EQ(MakeSourceCopyPath(relative), QString());
    EXPECT_EQ(relative, u"unchanged"_s);
}

TEST_F(SourceCopies, ThreadsSavingAtOnceNeverShareAFile)
{
    constexpr int kThreads = 8;
    constexpr int kCopiesEach = 20;
    // Sized before the threads start: each one appends to its own list, so the lists need no lock
    // and the vector never moves them.
    std::vector<QStringList> lines(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &lines] {
            for (int k = 0; k < kCopiesEach; ++k)
                lines[t].append(
                    SaveSourceCopyA("thread " + QByteArray::number(t) + " copy " + QByteArray::number(k), false));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> names;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kCopiesEach; ++k) {
            const QString& line = lines[t].at(k);
            ASSERT_FALSE(line.isEmpty());
            names.insert(line);
            // Comparing the contents as well catches two threads that wrote to one file, which a
            // count of names alone could miss.
            EXPECT_EQ(Read(PathOf(line)), "thread " + QByteArray::number(t) + " copy " + QByteArray::number(k));
        }
    }
    EXPECT_EQ(names.size(), kThreads * kCopiesEach);
    EXPECT_EQ(QDir(DataFolders.sourceFolder + u"202612"_s).entryList(QDir::Files).size(), kThreads * kCopiesEach);
}

// A stored message that names its copy takes the copy, and then the emptied month folder, with it.
TEST_F(SourceCopies, DeletingTheMessageDeletesItsCopy)
{
    const ScopedSetting deleteSources(DeleteMSFilesAtCompaction, 1);
    const QString line = SaveSourceCopyA("Subject: kept\r\n\r\nbody\r\n", false);
    // The header line from saving goes into the header of the stored message; it is the only link
    // between the message and its copy. Reading the source returns the copy, which lacks that
    // line.
    const QString message = u"Subject: kept\r\n"_s + line + u"\r\nbody\r\n"_s;
    EXPECT_EQ(TheMailManager().ReadSourceText(message), u"Subject: kept\r\n\r\nbody\r\n"_s);

    // The range covers the whole text, so the header line naming the copy lies within it.
    DeleteSourceFileOfText(0, message.size(), message);
    EXPECT_FALSE(QFile::exists(PathOf(line)));
    EXPECT_FALSE(QDir(DataFolders.sourceFolder + u"202612"_s).exists());
    EXPECT_TRUE(QDir(DataFolders.sourceFolder).exists());
}

}  // namespace
