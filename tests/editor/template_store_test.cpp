// The template store against index and content files built by hand in their byte format: round
// trips of every kind with Japanese and English texts, the size limits, titles from a hostile
// index that must never name a file outside the template folder, and saves that keep the old file
// when the folder is read-only or the program dies before the new file takes the old one's name.

#include "editor/template/template_store.h"

#include "foundation/data_folder.h"
#include "support/beep_counter.h"
#include "platform/file.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray U32Le(quint32 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

// An index file: the count, then each title with a two-byte zero after it.
QByteArray IndexImage(const QStringList& titles, qint64 count = -1)
{
    QByteArray bytes = U32Le(quint32(count < 0 ? titles.size() : count));
    for (const QString& title : titles)
        bytes += Utf16(title) + QByteArray(2, '\0');
    return bytes;
}

// What a test needs of one kind, reached through the store's own names.
struct Kind {
    const char* name;
    QString indexFile;
    QString extension;
    int capacity;
    qint64 indexReadLimit;
    std::function<void(CTemplateManeger&)> load;
    std::function<bool(CTemplateManeger&)> save;
    std::function<int&(CTemplateManeger&)> count;
    std::function<QString*(CTemplateManeger&)> titles;
    std::function<bool(const QString&, const QString&)> write;
    std::function<bool(const QString&)> remove;
    std::function<QString(const QString&)> read;  // never expanded
};

#define KIND_OPS(member, Name)                                                                                     \
    [](CTemplateManeger& m) { m.Load##Name##Index(); }, [](CTemplateManeger& m) { return m.Save##Name##Index(); }, \
        [](CTemplateManeger& m) -> int& { return m.member.count; },                                                \
        [](CTemplateManeger& m) { return m.member.titles.data(); },                                                \
        [](const QString& t, const QString& x) { return CTemplateManeger::Write##Name##Content(t, x); },           \
        [](const QString& t) { return CTemplateManeger::Delete##Name##Content(t); }

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"subjects", u"subject.inx"_s, u".sub"_s, 100, 52000, KIND_OPS(subjects, Subject),
         [](const QString& t) { return CTemplateManeger::ReadSubjectContent(t, 0); }},
        {"bodies", u"body.inx"_s, u".bdy"_s, 100, 52000, KIND_OPS(bodies, Body),
         [](const QString& t) { return CTemplateManeger::ReadBodyContent(t, 0); }},
        {"signatures", u"sign.inx"_s, u".sig"_s, 30, 15600, KIND_OPS(signatures, Signature),
         [](const QString& t) { return CTemplateManeger::ReadSignatureContent(t, 0); }},
        {"reply headers", u"reply.inx"_s, u".rpy"_s, 30, 15600, KIND_OPS(replyHeaders, ReplyHeader),
         &CTemplateManeger::ReadReplyHeaderContent},
        {"extra headers", u"exheader.inx"_s, u".exh"_s, 30, 15600, KIND_OPS(extraHeaders, ExtraHeader),
         &CTemplateManeger::ReadExtraHeaderContent},
        {"forward headers", u"forward.inx"_s, u".fwd"_s, 30, 15600, KIND_OPS(forwardHeaders, ForwardHeader),
         &CTemplateManeger::ReadForwardHeaderContent},
    };
    return kinds;
}
#undef KIND_OPS

class TemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        folder_ = root_.path() + u"/Template/"_s;
        ASSERT_TRUE(QDir().mkpath(folder_));
        DataFolders.templateFolder = folder_;
    }
    void TearDown() override
    {
        platform::SetFileFaultHook({});
        for (const QString& folder : {root_.path(), folder_})
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString& name) const { return folder_ + name; }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QStringList entriesOf(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList entries() const { return entriesOf(folder_); }

    static QStringList titlesOf(const Kind& kind, CTemplateManeger& store)
    {
        QStringList titles;
        for (int i = 0; i < kind.count(store); ++i)
            titles << kind.titles(store)[i];
        return titles;
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir root_;
    QString folder_;
    CTemplateManeger store_;
    const BeepCounter beepCounter_;
};

// Every kind reads the index and content files it finds, and writes and removes them in the same
// bytes, titles kept in the order they were registered (not sorted).
TEST_F(TemplateStoreTest, EveryKindRoundTripsItsFiles)
{
    const QStringList titles = {u"B"_s, u"お礼の挨拶"_s, u"a"_s, u"Meeting notice"_s};
    const QString japanese = u"いつもお世話になっております。\r\n山田です。"_s;
    const QString english = u"Dear all,\r\nthe meeting moves to Friday.\r\n"_s;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        CTemplateManeger store;
        writeFile(path(kind.indexFile), IndexImage(titles));
        writeFile(path(u"お礼の挨拶"_s + kind.extension), Utf16(japanese));
        writeFile(path(u"a"_s + kind.extension), QByteArray());

        kind.load(store);
        EXPECT_EQ(titlesOf(kind, store), titles);
        EXPECT_EQ(kind.read(u"お礼の挨拶"_s), japanese);
        EXPECT_EQ(kind.read(u"a"_s), QString()) << "an empty file is an empty text";
        EXPECT_EQ(kind.read(u"B"_s), QString()) << "a missing file too";

        EXPECT_TRUE(kind.write(u"Meeting notice"_s, english));
        EXPECT_EQ(contents(path(u"Meeting notice"_s + kind.extension)), Utf16(english));
        EXPECT_TRUE(kind.write(u"お礼の挨拶"_s, english));
        EXPECT_EQ(kind.read(u"お礼の挨拶"_s), english);

        // A registration adds a title at the end; the file follows the list.
        kind.titles(store)[kind.count(store)++] = u"追加"_s;
        EXPECT_TRUE(kind.save(store));
        EXPECT_EQ(contents(path(kind.indexFile)), IndexImage(titles + QStringList{u"追加"_s}));
        kind.count(store) = 0;
        EXPECT_TRUE(kind.save(store));
        EXPECT_EQ(contents(path(kind.indexFile)), U32Le(0));

        EXPECT_TRUE(kind.remove(u"Meeting notice"_s));
        EXPECT_FALSE(QFile::exists(path(u"Meeting notice"_s + kind.extension)));
        EXPECT_TRUE(kind.remove(u"Meeting notice"_s)) << "nothing left to delete is no failure";
    }
    EXPECT_EQ(beeps, 0);
}

// Index files at and past the limits: what loads, what is kept, how often it beeps.
TEST_F(TemplateStoreTest, IndexLoadLimits)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const Kind&)> image;
        QStringList expected;
        int beeps;
    };
    const auto padded = [](qint64 size) {
        return [size](const Kind& kind) {
            QByteArray bytes = IndexImage({u"件名"_s});
            bytes.append(QByteArray((size < 0    ? kind.indexReadLimit + 1
                                     : size == 0 ? kind.indexReadLimit
                                                 : size)
                                        - bytes.size(),
                                    '\0'));
            return bytes;
        };
    };
    const QStringList before = {u"残る題"_s};
    const Case cases[] = {
        {"exactly the read limit", padded(0), {u"件名"_s}, 0},
        {"one byte over the read limit", padded(-1), before, 0},
        {"count over the capacity", [](const Kind& kind) { return IndexImage({u"a"_s}, kind.capacity + 1); }, before,
         1},
        {"count 5, three titles",
         [](const Kind&) {
             return IndexImage({u"一"_s, u"two"_s, u"三"_s}, 5);
         },
         {u"一"_s, u"two"_s, u"三"_s},
         1},
        {"last title without its terminator",
         [](const Kind&) { return IndexImage({u"一"_s}, 2) + Utf16(u"二"_s); },
         {u"一"_s},
         1},
        {"odd trailing byte", [](const Kind&) { return IndexImage({u"一"_s}) + "x"; }, {u"一"_s}, 0},
        {"shorter than the count", [](const Kind&) { return QByteArray("\x01\x00", 2); }, before, 1},
    };
    for (const Kind& kind : Kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            CTemplateManeger store;
            kind.titles(store)[0] = before[0];
            kind.count(store) = 1;
            writeFile(path(kind.indexFile), c.image(kind));
            beeps = 0;
            kind.load(store);
            EXPECT_EQ(titlesOf(kind, store), c.expected);
            EXPECT_EQ(beeps, c.beeps);
        }
        CTemplateManeger store;
        QFile::remove(path(kind.indexFile));
        kind.load(store);
        EXPECT_EQ(kind.count(store), 0) << kind.name << ": a missing index loads nothing";
    }
}

// The exit saves every index: one that was there but could not be read must not come back empty,
// or the user's titles are gone; a title registered after that is saved as usual.
TEST_F(TemplateStoreTest, AnIndexThatCouldNotBeReadIsNotSavedOverByAnEmptyList)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const QByteArray unreadable = IndexImage({u"a"_s}, kind.capacity + 1);
        writeFile(path(kind.indexFile), unreadable);
        CTemplateManeger store;
        kind.load(store);
        ASSERT_EQ(kind.count(store), 0);
        EXPECT_FALSE(kind.save(store));
        EXPECT_EQ(contents(path(kind.indexFile)), unreadable);

        kind.titles(store)[0] = u"新しい題"_s;
        kind.count(store) = 1;
        EXPECT_TRUE(kind.save(store));
        EXPECT_EQ(contents(path(kind.indexFile)), IndexImage({u"新しい題"_s}));
        kind.count(store) = 0;
        EXPECT_TRUE(kind.save(store)) << "a list the user emptied after a good save is written";
        EXPECT_EQ(contents(path(kind.indexFile)), IndexImage({}));
    }
}

// Content files at and past each kind's limit in UTF-16 units.
TEST_F(TemplateStoreTest, ContentReadLimits)
{
    const struct {
        const char* kind;
        qsizetype limit;
    } limits[] = {{"subjects", 256},        {"bodies", 102400},      {"signatures", 10240},
                  {"reply headers", 10240}, {"extra headers", 2048}, {"forward headers", 10240}};
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const auto limit = std::find_if(std::begin(limits), std::end(limits),
                                        [&](const auto& l) { return std::string_view(l.kind) == kind.name; });
        ASSERT_NE(limit, std::end(limits));
        const QString whole = QString(limit->limit - 1, u'字') + u'a';
        writeFile(path(u"t"_s + kind.extension), Utf16(whole));
        EXPECT_EQ(kind.read(u"t"_s), whole);
        writeFile(path(u"t"_s + kind.extension), Utf16(whole + u'b'));
        EXPECT_EQ(kind.read(u"t"_s), QString());
        writeFile(path(u"t"_s + kind.extension), Utf16(u"本文"_s) + "\x41");
        EXPECT_EQ(kind.read(u"t"_s), u"本文"_s) << "an odd trailing byte is dropped";
    }
}

// A list that could not be read back (over the read limit) or cannot be written in the format (a
// title holding NUL) is not saved, and the index already there stays.
TEST_F(TemplateStoreTest, SaveRefusesAListTheIndexCannotHold)
{
    const QByteArray old = IndexImage({u"古い題"_s});
    writeFile(path(u"sign.inx"_s), old);
    // 30 titles of 260 characters make 15,664 bytes: over the signatures' read limit.
    const QString longTitle(258, u'x');
    for (int i = 0; i < kMaxSignatureTitles; ++i)
        store_.signatures.titles[i] = longTitle + QString::number(i);
    store_.signatures.count = kMaxSignatureTitles;
    EXPECT_FALSE(store_.SaveSignatureIndex());
    EXPECT_EQ(contents(path(u"sign.inx"_s)), old);

    store_.signatures.titles[0] = u"a\0b"_s;
    store_.signatures.count = 1;
    EXPECT_FALSE(store_.SaveSignatureIndex());
    store_.signatures.count = kMaxSignatureTitles + 1;
    EXPECT_FALSE(store_.SaveSignatureIndex());
    EXPECT_EQ(contents(path(u"sign.inx"_s)), old);
}

// Titles of an index written by someone else are names taken from outside: none of them may lead
// the store to read, write or delete a file outside the template folder. Valid titles around them
// keep working.
TEST_F(TemplateStoreTest, HostileTitlesNeverReachOutsideTheFolder)
{
    const QString outside = root_.path() + u"/outside/"_s;
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString victim = outside + u"victim.sub"_s;
    writeFile(victim, Utf16(u"secret"_s));
    writeFile(root_.path() + u"/victim.sub"_s, Utf16(u"secret"_s));
    ASSERT_TRUE(QFile::link(victim, path(u"link.sub"_s)));

    const QStringList hostile = {u"../victim"_s,
                                 u"../outside/victim"_s,
                                 outside + u"victim"_s,
                                 u"/etc/passwd"_s,
                                 u"a/b"_s,
                                 u"..\\victim"_s,
                                 u".."_s,
                                 u"."_s,
                                 u""_s,
                                 QString(300, u'x'),
                                 u"tab\there"_s};
    QStringList index = {u"正しい題"_s};
    index += hostile;
    index += u"Plain title"_s;
    writeFile(path(u"subject.inx"_s), IndexImage(index));
    writeFile(path(u"正しい題.sub"_s), Utf16(u"件名です"_s));

    store_.LoadSubjectIndex();
    ASSERT_EQ(store_.subjects.count, 2);
    EXPECT_EQ(store_.subjects.titles[0], u"正しい題"_s);
    EXPECT_EQ(store_.subjects.titles[1], u"Plain title"_s);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(CTemplateManeger::ReadSubjectContent(u"正しい題"_s, 0), u"件名です"_s);

    // The content calls take any title their callers hand them; NUL and a link out join the list.
    QStringList direct = hostile;
    direct << u"victim\0"_s << u"../victim\0x"_s << u"link"_s;
    for (const QString& title : direct) {
        SCOPED_TRACE(title.left(40).toStdString());
        EXPECT_EQ(CTemplateManeger::ReadSubjectContent(title, 0), QString());
        EXPECT_FALSE(CTemplateManeger::WriteSubjectContent(title, u"overwritten"_s));
        EXPECT_FALSE(CTemplateManeger::DeleteSubjectContent(title));
    }
    EXPECT_EQ(contents(victim), Utf16(u"secret"_s));
    EXPECT_EQ(contents(root_.path() + u"/victim.sub"_s), Utf16(u"secret"_s));
    EXPECT_EQ(entriesOf(root_.path()), (QStringList{u"Template"_s, u"outside"_s, u"victim.sub"_s}));
    EXPECT_EQ(entriesOf(outside), QStringList{u"victim.sub"_s});
    EXPECT_EQ(entries(), (QStringList{u"link.sub"_s, u"subject.inx"_s, u"正しい題.sub"_s}));
}

// Root writes into any folder, so the test gives up that right for the failing calls.
class UnprivilegedScope {
public:
    UnprivilegedScope()
    {
        if (::geteuid() == 0)
            dropped_ = ::seteuid(65534) == 0;
    }
    ~UnprivilegedScope()
    {
        if (dropped_)
            (void)::seteuid(0);
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    bool dropped_ = false;
};

// A save into a folder the program may not write reports the failure and keeps the old files.
TEST_F(TemplateStoreTest, WritesIntoAReadOnlyFolderFailAndKeepTheOldFiles)
{
    const QByteArray oldIndex = IndexImage({u"挨拶"_s});
    const QByteArray oldBody = Utf16(u"古い本文"_s);
    writeFile(path(u"body.inx"_s), oldIndex);
    writeFile(path(u"挨拶.bdy"_s), oldBody);
    store_.LoadBodyIndex();
    store_.bodies.titles[store_.bodies.count++] = u"New"_s;

    const auto everyone = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(root_.path(), everyone));
    ASSERT_TRUE(QFile::setPermissions(folder_, everyone));
    {
        const UnprivilegedScope unprivileged;
        EXPECT_FALSE(store_.SaveBodyIndex());
        EXPECT_FALSE(CTemplateManeger::WriteBodyContent(u"挨拶"_s, u"新しい本文"_s));
        EXPECT_FALSE(CTemplateManeger::WriteBodyContent(u"New"_s, u"new body"_s));
        EXPECT_FALSE(CTemplateManeger::DeleteBodyContent(u"挨拶"_s));
    }
    EXPECT_EQ(contents(path(u"body.inx"_s)), oldIndex);
    EXPECT_EQ(contents(path(u"挨拶.bdy"_s)), oldBody);
    EXPECT_EQ(entries(), (QStringList{u"body.inx"_s, u"挨拶.bdy"_s}));
    EXPECT_EQ(store_.bodies.count, 2) << "the list in memory stays as it was";
}

// The program dies after the new file is written and before it takes the old one's name: the old
// index and content are there, whole, and nothing else.
TEST_F(TemplateStoreTest, ACrashBeforeTheRenameKeepsTheOldFiles)
{
    const QByteArray oldIndex = IndexImage({u"Reply"_s, u"返信"_s});
    const QByteArray oldReply = Utf16(u"%n wrote:\r\n"_s);
    writeFile(path(u"reply.inx"_s), oldIndex);
    writeFile(path(u"返信.rpy"_s), oldReply);
    store_.LoadReplyHeaderIndex();
    store_.replyHeaders.count = 1;

    platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Rename; });
    EXPECT_FALSE(store_.SaveReplyHeaderIndex());
    EXPECT_FALSE(CTemplateManeger::WriteReplyHeaderContent(u"返信"_s, u"%nさんは書きました:\r\n"_s));
    platform::SetFileFaultHook({});

    EXPECT_EQ(contents(path(u"reply.inx"_s)), oldIndex);
    EXPECT_EQ(contents(path(u"返信.rpy"_s)), oldReply);
    EXPECT_EQ(entries(), (QStringList{u"reply.inx"_s, u"返信.rpy"_s}));
    CTemplateManeger reloaded;
    reloaded.LoadReplyHeaderIndex();
    EXPECT_EQ(reloaded.replyHeaders.count, 2);
}

TEST_F(TemplateStoreTest, FindExtraHeaderTitleMatchesContentExactly)
{
    EXPECT_EQ(store_.FindExtraHeaderTitle(u"X-Mailer: test\r\n"_s), QString()) << "no extra headers";
    const QStringList titles = {u"Lower"_s, u"組織"_s, u"同じ内容"_s};
    writeFile(path(u"exheader.inx"_s), IndexImage(titles));
    writeFile(path(u"Lower.exh"_s), Utf16(u"x-priority: 1\r\n"_s));
    writeFile(path(u"組織.exh"_s), Utf16(u"Organization: 開発部\r\n"_s));
    writeFile(path(u"同じ内容.exh"_s), Utf16(u"Organization: 開発部\r\n"_s));
    store_.LoadExtraHeaderIndex();

    EXPECT_EQ(store_.FindExtraHeaderTitle(u"Organization: 開発部\r\n"_s), u"組織"_s) << "the first in title order";
    EXPECT_EQ(store_.FindExtraHeaderTitle(u"X-Priority: 1\r\n"_s), QString()) << "letter case counts";
    EXPECT_EQ(store_.FindExtraHeaderTitle(u"Organization: 開発部"_s), QString());
    EXPECT_EQ(store_.FindExtraHeaderTitle(QString()), QString());
}

// Subjects, bodies and signatures are expanded only when asked; the header kinds never are.
TEST_F(TemplateStoreTest, ExpansionOnlyWhenAsked)
{
    const QString text = u"100%% 確認 {{済}}\r\n"_s;
    const QString expanded = u"100% 確認 {済}\r\n"_s;
    for (const Kind& kind : Kinds())
        writeFile(path(u"t"_s + kind.extension), Utf16(text));

    EXPECT_EQ(CTemplateManeger::ReadSubjectContent(u"t"_s, 1), expanded);
    EXPECT_EQ(CTemplateManeger::ReadBodyContent(u"t"_s, 1), expanded);
    EXPECT_EQ(CTemplateManeger::ReadSignatureContent(u"t"_s, 1), expanded);
    EXPECT_EQ(CTemplateManeger::ReadSignatureContent(u"t"_s, 0), text);
    EXPECT_EQ(CTemplateManeger::ReadReplyHeaderContent(u"t"_s), text);
    EXPECT_EQ(CTemplateManeger::ReadExtraHeaderContent(u"t"_s), text);
    EXPECT_EQ(CTemplateManeger::ReadForwardHeaderContent(u"t"_s), text);
}

}  // namespace
