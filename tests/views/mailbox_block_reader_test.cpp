// The block reader of a folder's ".mbx": texts come back whole wherever they lie, in any order of
// reading, and a stretch that does not lie inside the file gives nothing rather than part of it.

#include "views/list/mailbox_block_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct StoredText {
    qint64 offset;
    QString text;
};

class MailboxBlockReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path() + u"/受信.mbx"_s;
        // Small texts, one larger than the reader's block between them, small texts again.
        const QString large = QString(u"大きな本文 "_s).repeated(600000);
        QString mailbox;
        for (const QString& text : {u"一通目\r\n"_s, u"二通目\r\n"_s, large, u"四通目\r\n"_s, u"五通目\r\n"_s}) {
            texts_.push_back({mailbox.size() * 2, text});
            mailbox += text;
        }
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(mailbox.utf16()), mailbox.size() * 2);
        fileBytes_ = mailbox.size() * 2;
    }

    QTemporaryDir dir_;
    QString path_;
    std::vector<StoredText> texts_;
    qint64 fileBytes_ = 0;
};

TEST_F(MailboxBlockReaderTest, TextsComeBackWholeInFileOrderAndBackwards)
{
    MailboxBlockReader reader(path_);
    for (const StoredText& stored : texts_)
        EXPECT_EQ(reader.Text(stored.offset, stored.text.size() * 2), stored.text);
    for (auto it = texts_.rbegin(); it != texts_.rend(); ++it)
        EXPECT_EQ(reader.Text(it->offset, it->text.size() * 2), it->text);
    // Again after the large one filled the block: the small one behind it.
    EXPECT_EQ(reader.Text(texts_[2].offset, texts_[2].text.size() * 2), texts_[2].text);
    EXPECT_EQ(reader.Text(texts_[4].offset, texts_[4].text.size() * 2), texts_[4].text);
}

TEST_F(MailboxBlockReaderTest, AStretchOutsideTheFileGivesNothing)
{
    MailboxBlockReader reader(path_);
    const struct {
        const char* name;
        qint64 offset;
        qint64 length;
    } refused[] = {
        {"past the end", texts_[4].offset, texts_[4].text.size() * 2 + 2},
        {"starting past the end", fileBytes_ + 2, 4},
        {"a negative offset", -2, 4},
        {"less than a character", 0, 1},
        {"nothing", 0, 0},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(reader.Text(c.offset, c.length).isEmpty()) << c.name;
    // An odd offset in a damaged index reads the bytes there, whole, as the file has them.
    const QStringView odd = reader.Text(1, 4);
    EXPECT_EQ(odd.size(), 2);
    EXPECT_EQ(reader.Text(texts_[1].offset, texts_[1].text.size() * 2), texts_[1].text);

    // A message appended while the reader is open is read too.
    const QString appended = u"六通目\r\n"_s;
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(reinterpret_cast<const char*>(appended.utf16()), appended.size() * 2);
    }
    EXPECT_EQ(reader.Text(fileBytes_, appended.size() * 2), appended);

    MailboxBlockReader missing(dir_.path() + u"/無い.mbx"_s);
    EXPECT_TRUE(missing.Text(0, 4).isEmpty());
}

}  // namespace
