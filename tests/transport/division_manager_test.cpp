/*
 * Checks how a long message body is cut into numbered parts for recipients whose address matches a
 * table entry. FindDivisionSize chooses the size from the addresses, DivideMessage weighs the
 * switch, attachments, subject tag and length, and SplitBody does the cutting, while the subject
 * functions add and remove the part tags. The later tests turn the table into bytes and back,
 * directly and through its data file section. Most work on local tables; the one that changes the
 * installed table restores it.
 */
#include "transport/division_manager.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/parsed_message_record.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A record on the heap: it holds several hundred strings.
std::unique_ptr<ParsedMessageRecord> Record(std::initializer_list<QString> to, std::initializer_list<QString> cc = {},
                                            const QString& body = {}, const QString& subject = u"予定"_s)
{
    auto record = std::make_unique<ParsedMessageRecord>();
    // The count is both the number of addresses and the next free slot, so text and count move on
    // together.
    for (const QString& address : to)
        record->to[record->toCount++] = address;
    for (const QString& address : cc)
        record->cc[record->ccCount++] = address;
    record->body = body;
    record->subject = subject;
    return record;
}

CDivManager Table(std::initializer_list<std::pair<QString, int>> entries)
{
    // A new table is not empty: entry 0 has a text and the sizes are 500. The loop at the end
    // therefore clears the unused texts but leaves their sizes, and those 500s turn up again in
    // the written bytes. Callers may pass at most kDivisionEntryCount entries.
    CDivManager table;
    int e = 0;
    for (const auto& [text, size] : entries) {
        table.addressTexts[e] = text;
        table.pieceSizes[e] = size;
        ++e;
    }
    for (; e < kDivisionEntryCount; ++e)
        table.addressTexts[e].clear();
    return table;
}

QByteArray WrittenTable(const CDivManager& table)
{
    std::vector<char> room(4096);
    DataFileWriter out(room);
    const qsizetype size = table.WriteSection(out);
    // The size returned by WriteSection must agree with what the writer counted. The bytes are
    // then copied out, because the buffer ends with this function.
    EXPECT_EQ(size, out.Size());
    return out.Written().toByteArray();
}

}  // namespace

TEST(DivManager, FreshTableHoldsOneCarrierEntryAndDefaultSizes)
{
    const CDivManager table;
    EXPECT_FALSE(table.addressTexts[0].isEmpty());
    for (int e = 0; e < kDivisionEntryCount; ++e) {
        EXPECT_EQ(table.pieceSizes[e], 500) << e;
        if (e > 0) {
            EXPECT_TRUE(table.addressTexts[e].isEmpty()) << e;
        }
    }
}

TEST(DivManager, TheFirstRecipientThatMatchesAnEntryGivesTheSize)
{
    const CDivManager table = Table({{u"mobile.example.jp"_s, 300}, {u"PHONE.example"_s, 120}});
    struct Case {
        std::unique_ptr<ParsedMessageRecord> record;
        int size;
        const char* what;
    };
    // The order of recipients decides, not the order of entries: in the second row the To address
    // takes 120 from the second entry although the Cc would match the first. The entry must lie
    // within the address and not the other way round, so phone.ex finds nothing. 0 means that no
    // size applies.
    const Case cases[] = {
        {Record({u"taro@example.com"_s}, {u"hanako@mobile.example.jp"_s}), 300, "a Cc matches when no To does"},
        {Record({u"<Taro@Phone.Example.JP>"_s}, {u"x@mobile.example.jp"_s}), 120, "To before Cc; case ignored"},
        {Record({u"x@mobile.example.jp.evil"_s}), 300, "anywhere in the address"},
        {Record({u"phone.ex"_s}), 0, "an entry longer than the address never matches"},
        {Record({u""_s, u"a@b.example"_s}), 0, "no entry matches"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.FindDivisionSize(*c.record), c.size) << c.what;

    auto bcc = Record({u"a@b.example"_s});
    bcc->bcc[bcc->bccCount++] = u"z@phone.example"_s;
    EXPECT_EQ(table.FindDivisionSize(*bcc), 120) << "Bcc is looked at last";
}

TEST(DivManager, DivideMessageDecidesByTheSwitchAttachmentsTagAndLength)
{
    ScopedSetting on(EnDivPat, 1);
    // A size of 10 puts the ten digits exactly on the limit, so a single further character decides
    // between whole and divided.
    const CDivManager table = Table({{u"mobile.example.jp"_s, 10}});
    const QString ten = u"0123456789"_s;
    const QString tagged = u"予定 #[1/2...2/2]"_s;
    struct Case {
        QString body;
        QString subject;
        int attachments;
        int requireTag;
        int divided;
        int count;
        const char* what;
    };
    const Case cases[] = {
        {ten, u"予定"_s, 0, 0, 0, 0, "exactly the size: not divided"},
        {ten + u"X"_s, u"予定"_s, 0, 0, 1, 2, "one character more: two parts"},
        {ten + u"X"_s, u"予定"_s, 1, 0, 0, 0, "an attachment is never divided"},
        {ten + u"X"_s, u"予定"_s, 0, 1, 0, 0, "the send paths divide only tagged subjects"},
        {ten + u"X"_s, tagged, 0, 1, 1, 2, "a tagged subject is divided by the send paths"},
    };
    for (const Case& c : cases) {
        auto record = Record({u"hanako@mobile.example.jp"_s}, {}, c.body, c.subject);
        record->attachmentCount = c.attachments;
        DivisionParts parts;
        // Starts at -1, so the 0 expected for an undivided message shows that DivideMessage wrote
        // it.
        int count = -1;
        EXPECT_EQ(table.DivideMessage(*record, parts, &count, c.requireTag), c.divided) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        if (c.divided) {
            EXPECT_EQ(parts[0], ten) << c.what;
            EXPECT_EQ(parts[1], u"X"_s) << c.what;
        }
    }

    ScopedSetting off(EnDivPat, 0);
    // Twenty characters at a size of 10 would be divided if the switch were on, so the 0 below
    // comes from the switch alone.
    auto record = Record({u"hanako@mobile.example.jp"_s}, {}, ten + ten);
    DivisionParts parts;
    int count = -1;
    EXPECT_EQ(table.DivideMessage(*record, parts, &count, 0), 0) << "division switched off";
}

TEST(DivManager, SplitBodyCutsAtMostOneHundredPiecesTheLastTakingTheRest)
{
    DivisionParts parts;
    // At 500 characters a piece this body would need 120 pieces. The first 99 take 49500, and the
    // hundredth takes the remaining 10500 so that no text is lost.
    const QString body(60000, u'あ');
    ASSERT_EQ(CDivManager::SplitBody(body, 500, parts), 100);
    for (int k = 0; k < 99; ++k)
        ASSERT_EQ(parts[k].size(), 500) << k;
    EXPECT_EQ(parts[99].size(), 10500);

    EXPECT_EQ(CDivManager::SplitBody(u"abc"_s, 1, parts), 1) << "a size below 2 keeps the body whole";
    // The array still holds the pieces of the previous call, so this also shows that the slot is
    // overwritten. The returned count tells how many slots belong to the current body.
    EXPECT_EQ(parts[0], u"abc"_s);
    // An empty body still counts as one piece, an empty one.
    EXPECT_EQ(CDivManager::SplitBody(QString(), 5, parts), 1);
    EXPECT_TRUE(parts[0].isEmpty());
}

TEST(DivManager, NoPieceEndsInsideALineBreakOrASurrogatePair)
{
    // One character on the screen but two units in a QString, so a cut by length alone could fall
    // between them.
    const QString emoji = QString::fromUcs4(U"😀");
    struct Case {
        QString body;
        QStringList pieces;
        const char* what;
    };
    // At a size of 3 the first cut in the CR LF row would fall between CR and LF, so it moves back
    // to 2, and the next piece starts with the break: CR, LF and c make 3. In the second row the
    // cut already falls before the CR and stays.
    const Case cases[] = {
        {u"ab\r\ncd"_s, {u"ab"_s, u"\r\nc"_s, u"d"_s}, "CR LF stays together"},
        {u"abc\r\nd"_s, {u"abc"_s, u"\r\nd"_s}, "a break right after a whole piece"},
        {u"ab"_s + emoji + u"c"_s, {u"ab"_s, emoji + u"c"_s}, "a surrogate pair stays together"},
        {u"abcdefg"_s, {u"abc"_s, u"def"_s, u"g"_s}, "plain text: pieces of the size"},
    };
    for (const Case& c : cases) {
        DivisionParts parts;
        const int count = CDivManager::SplitBody(c.body, 3, parts);
        ASSERT_EQ(count, c.pieces.size()) << c.what;
        QString joined;
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(parts[k], c.pieces[k]) << c.what << " piece " << k;
            // A cut may only move back, since moving forward would make a piece longer than the
            // size.
            EXPECT_LE(parts[k].size(), 3) << c.what << " never longer than the size";
            joined += parts[k];
        }
        // Joined again, the pieces must give the body, so moving a cut neither drops nor repeats a
        // character.
        EXPECT_EQ(joined, c.body) << c.what;
    }
}

TEST(DivManager, SubjectTagsComeOffForThePartsAndBackForTheCopy)
{
    // Ends with a space after the tag, which must neither hide the tag nor be left over when it is
    // taken off.
    const QString subject = u"明日の会議について #[1/3...3/3] "_s;
    EXPECT_TRUE(IsDivisionSummaryTagged(subject));
    EXPECT_EQ(CDivManager::StripDivisionTag(subject), u"明日の会議について"_s);
    // The part index counts from 0 and the printed number from 1, so index 1 of 3 reads 2/3. The
    // old tag comes off first, so tags do not pile up.
    EXPECT_EQ(CDivManager::MakePartSubject(subject, 1, 3), u"明日の会議について [2/3]"_s);
    EXPECT_EQ(CDivManager::MakePartSubjectEx(subject, 3), u"明日の会議について #[1/3...3/3]"_s);
    // The tag is built from the count alone: 12 gives 1/12 up to 12/12.
    EXPECT_EQ(CDivManager::MakePartSubjectEx(u"Report"_s, 12), u"Report #[1/12...12/12]"_s);

    struct Case {
        QString subject;
        bool tagged;
    };
    // A tag needs the hash, square brackets, slashes and three dots, and must be the last thing in
    // the subject. A subject that consists of the tag alone counts as tagged.
    const Case cases[] = {
        {u"Issue #42 fixed"_s, false},
        {u"#[1/3...3/3]"_s, true},
        {u"x #[1/3..3/3]"_s, false},
        {u"x #(1/3...3/3)"_s, false},
        {u"x #[1/3...3/3] and more"_s, false},
        {u"x #[1-3...3-3]"_s, false},
        {u"no hash"_s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDivisionSummaryTagged(c.subject), c.tagged) << c.subject.toStdString();
        if (!c.tagged) {
            EXPECT_EQ(CDivManager::StripDivisionTag(c.subject), c.subject) << "an untagged subject keeps its text";
        }
    }
}

TEST(DivManager, SectionIsWrittenAsPublishedAndReadBack)
{
    const CDivManager table = Table({{u"mobile.example.jp"_s, 300}, {u"携帯"_s, 1000000}});
    // The layout is the number of entries, then for each entry its text followed by its size. The
    // three unused entries are written too, with an empty text and the 500 they kept, so the
    // number is 5 and not 2.
    const QByteArray expected = Word(5) + Str(u"mobile.example.jp"_s) + Word(300) + Str(u"携帯"_s) + Word(1000000)
                                + Str({}) + Word(500) + Str({}) + Word(500) + Str({}) + Word(500);
    ASSERT_EQ(WrittenTable(table), expected);
    EXPECT_EQ(ValidateDivSection(expected), expected.size());

    CDivManager read = Table({});
    // The extra bytes stand for whatever follows in the file. The read must leave them alone and
    // return only its own length, so that the caller can go on from there.
    EXPECT_EQ(read.ReadSection(expected + "tail"), expected.size());
    EXPECT_EQ(WrittenTable(read), expected);
}

TEST(DivManager, SectionMeasureRefusesWhatBreaksTheLayout)
{
    const QByteArray one = Str(u"a.example"_s) + Word(40);
    // A count of zero or less has no entries behind it, so the section is just its four-byte
    // count. That keeps the smallest valid length apart from 0, which is the refusal.
    EXPECT_EQ(ValidateDivSection(Word(0)), 4);
    EXPECT_EQ(ValidateDivSection(Word(-3)), 4);
    // Fewer than five entries are accepted, although the writer puts out five.
    EXPECT_EQ(ValidateDivSection(Word(1) + one), 4 + one.size());
    EXPECT_EQ(ValidateDivSection(Word(6) + one + one + one + one + one + one), 0) << "more than five entries";
    EXPECT_EQ(ValidateDivSection(Word(2) + one), 0) << "an entry missing";
    EXPECT_EQ(ValidateDivSection(Word(1) + Utf16(u"a.example"_s) + Word(40)), 0) << "a string without its end";
    // Two of the four bytes of the size are missing.
    EXPECT_EQ(ValidateDivSection((Word(1) + one).chopped(2)), 0) << "a size cut short";
}

TEST(DivManager, InstalledTableIsTheOwnerOfItsDataFileSection)
{
    InstallDivisionDataFileSection();
    // The call returns the section that was registered just before, which is how the test gets
    // hold of it.
    DataFileSection* owner = InstallDataFileSection(ForeignSection::MessageDivision, nullptr);
    ASSERT_NE(owner, nullptr);
    // A full copy of the table that the whole process shares. The read below overwrites that
    // table, and the last line of the test puts the copy back.
    const CDivManager before = TheDivManager();
    // Built from a local table, so the values checked later can reach the installed one only
    // through the section's Read.
    const QByteArray custom = WrittenTable(Table({{u"phone.example"_s, 70}}));
    EXPECT_EQ(owner->Measure(custom), custom.size());
    EXPECT_EQ(owner->Read(custom), custom.size());
    EXPECT_EQ(TheDivManager().addressTexts[0], u"phone.example"_s);
    EXPECT_EQ(TheDivManager().pieceSizes[0], 70);
    std::vector<char> room(4096);
    DataFileWriter out(room);
    // Measure, Read and Write must agree on one length for the same table.
    EXPECT_EQ(owner->Write(out), custom.size());
    TheDivManager() = before;
}
