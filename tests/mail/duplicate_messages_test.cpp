// Duplicates are keyed by Message-Id and, when asked, size: the first of each kept.

#include "mail/duplicate_messages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

MessageListRecord Record(const QString& id, quint32 length, bool valid = true)
{
    MessageListRecord record;
    record.messageId = id;
    record.length = length;
    record.valid = valid ? 1 : 0;
    return record;
}

TEST(DuplicateMessagesTest, TheFirstOfEachKeyIsKept)
{
    struct Case {
        const char* name;
        std::vector<MessageListRecord> records;
        bool compareSize;
        // One byte per record in list order: 1 marks a later copy, 0 a record that stays.
        QByteArray marks;
    };
    // The marks need the _ba suffix, which keeps the literal's length; a QByteArray built from a
    // plain char pointer would end at the first zero byte. In the deleted-copy row the invalid
    // record is neither marked nor remembered, so the second record counts as the first and only
    // the third is marked. In the interleaved row the last <b> has size 2 against 1 and stays.
    const Case cases[] = {
        {"three copies: two go", {Record(u"<a>"_s, 10), Record(u"<a>"_s, 10), Record(u"<a>"_s, 10)}, true, "\0\1\1"_ba},
        {"another size stays when sizes count", {Record(u"<a>"_s, 10), Record(u"<a>"_s, 11)}, true, "\0\0"_ba},
        {"another size goes when they do not", {Record(u"<a>"_s, 10), Record(u"<a>"_s, 11)}, false, "\0\1"_ba},
        {"no Message-Id is never a duplicate", {Record({}, 10), Record({}, 10)}, true, "\0\0"_ba},
        {"a deleted first copy keeps nothing",
         {Record(u"<a>"_s, 10, false), Record(u"<a>"_s, 10), Record(u"<a>"_s, 10)},
         true,
         "\0\0\1"_ba},
        {"ids compare with case", {Record(u"<A>"_s, 10), Record(u"<a>"_s, 10)}, true, "\0\0"_ba},
        {"interleaved keys",
         {Record(u"<a>"_s, 1), Record(u"<b>"_s, 1), Record(u"<a>"_s, 1), Record(u"<b>"_s, 2)},
         true,
         "\0\0\1\0"_ba},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkDuplicateRecords(c.records, c.compareSize), c.marks) << c.name;
}

}  // namespace
