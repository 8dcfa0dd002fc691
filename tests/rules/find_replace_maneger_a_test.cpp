// The find engine object: its histories (and their place in the second data file), matching under
// its options, and the file search that reads UTF-16 files in chunks cut at line ends and gives
// one "path(line): text" line per hit.

#include "rules/search/find_replace_maneger_a.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/second_data_file.h"
#include "platform/code_page_932.h"
#include "rules/search/quick_search.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

class FileSearch : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString WriteText(const QString& name, const QString& text) { return Write(name, Utf16Le(text)); }

    // Every hit line of the file, in order.
    QStringList AllHits(const QString& path, const QString& pattern)
    {
        QStringList hits;
        for (QString line = engine.FindFirstInFile(path, pattern); !line.isNull();
             line = engine.FindNextInFile(pattern))
            hits << line;
        EXPECT_FALSE(engine.IsFileOpen());
        return hits;
    }

    QTemporaryDir dir;
    CFindReplaceManegerA engine;
    const ScopedSetting<int> decision_{GlobalFindCodeDecision, 1};
    const ScopedSetting<int> noneText_{FindNoneTextFile, 0};
    const ScopedSetting<int> escapes_{EnableEscapeSequence, 0};
    const ScopedSetting<int> wholeWord_{WholeWord, 0};
    const ScopedSetting<int> multiText_{MultiText, 0};
};

}  // namespace

// ---- Histories

TEST(FindHistories, NewestFirstCutToTheEntrySizeWithoutDuplicates)
{
    const ScopedSetting throwFindStr(ThrowFindStr, 0);
    CFindReplaceManegerA engine;
    const QString eighty(80, u'あ');
    engine.AddSearchHistory(eighty);
    EXPECT_EQ(engine.searchHistory, QStringList{eighty});
    engine.AddSearchHistory(eighty + u'い');
    EXPECT_EQ(engine.searchHistory, QStringList{eighty}) << "cut to 80, it equals the entry already there";

    engine.searchHistory.clear();
    for (int i = 0; i < 25; ++i)
        engine.AddSearchHistory(u"text%1"_s.arg(i));
    ASSERT_EQ(engine.searchHistory.size(), 20);
    EXPECT_EQ(engine.searchHistory.first(), u"text24"_s);
    EXPECT_EQ(engine.searchHistory.last(), u"text5"_s);

    engine.AddSearchHistory(u"text19"_s);  // entry 5
    ASSERT_EQ(engine.searchHistory.size(), 20);
    EXPECT_EQ(engine.searchHistory[0], u"text19"_s);
    EXPECT_EQ(engine.searchHistory.count(u"text19"_s), 1);
    EXPECT_EQ(engine.searchHistory[5], u"text20"_s);
    EXPECT_EQ(engine.searchHistory[6], u"text18"_s) << "the entries behind it moved up";

    engine.AddSearchHistory(u""_s);
    EXPECT_EQ(engine.searchHistory[0], u"text19"_s);

    // Equal means equal: another case is another entry.
    engine.AddReplaceHistory(u"Mail"_s);
    engine.AddReplaceHistory(u"mail"_s);
    EXPECT_EQ(engine.replaceHistory, (QStringList{u"mail"_s, u"Mail"_s}));

    const QString longPath = u"/"_s + QString(300, u'p');
    engine.AddPathHistory(longPath);
    EXPECT_EQ(engine.pathHistory.first().size(), 260);
}

TEST(FindHistories, ThrowFindStrKeepsOneSearchEntry)
{
    const ScopedSetting throwFindStr(ThrowFindStr, 1);
    CFindReplaceManegerA engine;
    engine.AddSearchHistory(u"first"_s);
    engine.AddSearchHistory(u"second"_s);
    EXPECT_EQ(engine.searchHistory, QStringList{u"second"_s});
    engine.AddReplaceHistory(u"a"_s);
    engine.AddReplaceHistory(u"b"_s);
    EXPECT_EQ(engine.replaceHistory.size(), 2);
}

TEST(FindHistories, HistoriesAndOptionsLiveInTheSecondDataFile)
{
    const ScopedSetting throwFindStr(ThrowFindStr, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"korvi.daa"_s);
    ModalRecorder boxes;
    CFindReplaceManegerA saved;
    saved.AddSearchHistory(u"検索文字列"_s);
    saved.AddSearchHistory(u"needle"_s);
    saved.AddReplaceHistory(u"置換"_s);
    saved.AddPathHistory(u"/data/Account/*.mbx"_s);
    saved.matchCase = 1;
    saved.widthsDistinct = 0;
    saved.regularExpression = 1;
    saved.searchSubFolders = 0;
    saved.direction = CFindReplaceManegerA::kBackward;
    FindHistoryOwner* previous = InstallFindHistoryOwner(&saved);
    CDataFileA file;
    ASSERT_TRUE(file.SaveDataFileA(path, false));

    CFindReplaceManegerA loaded;
    InstallFindHistoryOwner(&loaded);
    CDataFileA reader;
    ASSERT_TRUE(reader.LoadDataFileA(path));
    InstallFindHistoryOwner(previous);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(loaded.searchHistory, (QStringList{u"needle"_s, u"検索文字列"_s}));
    EXPECT_EQ(loaded.replaceHistory, QStringList{u"置換"_s});
    EXPECT_EQ(loaded.pathHistory, QStringList{u"/data/Account/*.mbx"_s});
    EXPECT_EQ(loaded.matchCase, 1);
    EXPECT_EQ(loaded.widthsDistinct, 0);
    EXPECT_EQ(loaded.regularExpression, 1);
    EXPECT_EQ(loaded.searchSubFolders, 0);
    EXPECT_EQ(loaded.direction, CFindReplaceManegerA::kBackward);
}

// ---- Matching under the object's options

TEST(FindMatching, ShortTextsAndTheWholeValueFlag)
{
    const ScopedSetting wholeWord(WholeWord, 0);
    const ScopedSetting multiText(MultiText, 0);
    CFindReplaceManegerA engine;
    const QString text = u"Subject: Hello"_s;
    bool whole = true;
    const QChar* at = engine.MatchWithOptions(text, u"hello"_s, true, false, -1, &whole);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at - text.data(), 9);
    EXPECT_FALSE(whole);
    EXPECT_EQ(engine.MatchWithOptions(text, u"hello"_s, true, true), nullptr) << "case counts when asked";
    EXPECT_NE(engine.MatchWithOptions(u"Hello"_s, u"Hello"_s, true, true, -1, &whole), nullptr);
    EXPECT_TRUE(whole);
    // The length given cuts the text: a plain search never matches a shorter text.
    EXPECT_EQ(engine.MatchText(text, u"Hello"_s, true, false, 12), nullptr);
    EXPECT_EQ(engine.MatchText(u"Hell"_s, u"Hello"_s, true, false), nullptr);
}

// ---- Reading in chunks

TEST_F(FileSearch, AHitBehindTheFirstChunkIsFoundOnceOnItsLine)
{
    // 307 lines of 100 units (98 characters and CR LF) fill 30,700 units; the hit lies in the
    // 30,721st unit, in line 308, which the first chunk (30,720 units, cut after its last line
    // end) leaves out whole.
    QString text;
    for (int i = 0; i < 307; ++i)
        text += QString(98, u'x') + u"\r\n"_s;
    const QString lastLine = QString(20, u'y') + u"needle"_s + QString(72, u'y');
    text += lastLine + u"\r\n"_s + QString(98, u'z');
    ASSERT_EQ(text.indexOf(u"needle"_s), 30720);
    const QString path = WriteText(u"long.mbx"_s, text);
    EXPECT_EQ(AllHits(path, u"needle"_s), QStringList{path + u"(308): "_s + lastLine + u"\r\n"_s});
}

TEST_F(FileSearch, ChunksAreCutAtLineEndsOnly)
{
    // A CR that ends a chunk still counts its LF in: the next chunk starts on the next line.
    const QString path
        = WriteText(u"wide.txt"_s, QString(CFindReplaceManegerA::kChunkUnits - 1, u'a') + u"\r\nfind me\r\n"_s);
    EXPECT_EQ(AllHits(path, u"find"_s), QStringList{path + u"(2): find me\r\n"_s});

    // A chunk without any CR is used whole.
    const QString longer = WriteText(u"longer.txt"_s, QString(40000, u'a') + u"\r\nfind me\r\n"_s);
    EXPECT_EQ(AllHits(longer, u"find"_s), QStringList{longer + u"(2): find me\r\n"_s});

    // A lone CR is no line end.
    const QString lone = WriteText(u"lone.txt"_s, u"one\rtwo\r\nthree find\r\n"_s);
    EXPECT_EQ(AllHits(lone, u"find"_s), QStringList{lone + u"(2): three find\r\n"_s});
}

TEST_F(FileSearch, TheContextStartsAtTheHitWhenItEndsFarIntoItsLine)
{
    struct Case {
        const char* name;
        int hitEnd;  // units from the line start to the end of the hit
        bool fromHit;
    };
    const Case cases[] = {{"ends 239 after the line start", 239, false},
                          {"ends 240 after the line start", 240, true},
                          {"ends at the line start's 10th unit", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = QString(c.hitEnd - 3, u'-') + u"abc"_s + QString(30, u'+');
        const QString path = WriteText(u"context.txt"_s, u"first\r\n"_s + line + u"\r\n"_s);
        const QString context = c.fromHit ? line.mid(c.hitEnd - 3) : line;
        EXPECT_EQ(AllHits(path, u"abc"_s), QStringList{path + u"(2): "_s + context + u"\r\n"_s});
    }
}

TEST_F(FileSearch, AHitLineHoldsAtMost512Units)
{
    const QString line = u"abc"_s + QString(1000, u'字');
    const QString path = WriteText(u"wide-line.txt"_s, line + u"\r\n"_s);
    const QStringList hits = AllHits(path, u"abc"_s);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].size(), CFindReplaceManegerA::kHitLineUnits);
    EXPECT_TRUE(hits[0].startsWith(path + u"(1): abc字"_s));
    EXPECT_TRUE(hits[0].endsWith(u"字\r\n"_s));
}

TEST_F(FileSearch, RegularExpressionsMayOverlapAndPlainSearchesDoNot)
{
    const QString path = WriteText(u"overlap.txt"_s, u"start\r\nx aaaa y\r\n"_s);
    const QString hit = path + u"(2): x aaaa y\r\n"_s;
    EXPECT_EQ(AllHits(path, u"aa"_s), QStringList(2, hit));
    engine.regularExpression = 1;
    EXPECT_EQ(AllHits(path, u"aa"_s), QStringList(3, hit));
}

TEST_F(FileSearch, APatternOfTwoLinesMovesTheNextLineNumberOn)
{
    const ScopedSetting escapes(EnableEscapeSequence, 1);
    engine.AddSearchHistory(u"end\\nstart"_s);
    const QString pattern = QuickSearchText(engine);
    ASSERT_EQ(pattern, u"end\r\nstart"_s);
    const QString path = WriteText(u"lines.txt"_s, u"the end\r\nstart end\r\nstart\r\nend\r\n"_s);
    EXPECT_EQ(AllHits(path, pattern), (QStringList{path + u"(1): the end\r\n"_s, path + u"(2): start end\r\n"_s}));
}

TEST_F(FileSearch, NulUnitsEndTheSearchUnlessFilesThatAreNotTextAreSearched)
{
    QString text = u"head"_s;
    text += QChar(0);
    text += u"needle\r\n"_s;
    const QString path = WriteText(u"binary.dat"_s, text);
    EXPECT_TRUE(AllHits(path, u"needle"_s).isEmpty());
    const ScopedSetting noneText(FindNoneTextFile, 1);
    EXPECT_EQ(AllHits(path, u"needle"_s), QStringList{path + u"(1): head\u00FFneedle\r\n"_s});
}

TEST_F(FileSearch, NoHitWithoutAPatternOrAFile)
{
    const QString path = WriteText(u"a.txt"_s, u"text\r\n"_s);
    EXPECT_TRUE(engine.FindFirstInFile(path, u""_s).isNull());
    EXPECT_TRUE(engine.FindFirstInFile(dir.filePath(u"missing.txt"_s), u"text"_s).isNull());
    EXPECT_TRUE(engine.FindFirstInFile(Write(u"empty.txt"_s, {}), u"text"_s).isNull());
    EXPECT_TRUE(engine.FindNextInFile(u"text"_s).isNull());
    EXPECT_FALSE(engine.IsFileOpen());
}

TEST_F(FileSearch, AStopRequestEndsTheFileWithNoHit)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QString(98, u'x') + u"\r\n"_s;
    const QString path = WriteText(u"big.txt"_s, text + u"needle\r\n"_s);
    engine.RequestStop();
    bool aborted = false;
    EXPECT_TRUE(engine.FindFirstInFile(path, u"needle"_s, &aborted).isNull());
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(engine.IsFileOpen());
    // Without an abort flag asked for, the search runs to its hit.
    EXPECT_FALSE(engine.FindFirstInFile(path, u"needle"_s).isNull());
    engine.CloseFile();
    engine.ClearStop();
    EXPECT_FALSE(engine.FindFirstInFile(path, u"needle"_s, &aborted).isNull());
    EXPECT_FALSE(aborted);
}

TEST_F(FileSearch, ByteTextsAreConvertedFirstUnlessSearchedAsStored)
{
    const QByteArray shiftJis = platform::StringToCp932Bytes(u"件名: 会議の案内\r\n本文です。\r\n"_s);
    const QString path = Write(u"note.txt"_s, shiftJis);
    EXPECT_TRUE(AllHits(path, u"会議"_s).isEmpty()) << "as stored the bytes are no UTF-16 text";
    const ScopedSetting decision(GlobalFindCodeDecision, 0);
    EXPECT_EQ(AllHits(path, u"会議"_s), QStringList{path + u"(1): 件名: 会議の案内\r\n"_s});
    // A UTF-16 file needs no conversion and is searched as it is.
    const QString wide = WriteText(u"wide.mbx"_s, u"件名: 会議\r\n"_s);
    EXPECT_EQ(AllHits(wide, u"会議"_s), QStringList{wide + u"(1): 件名: 会議\r\n"_s});
}

TEST_F(FileSearch, AKeywordExpressionSkipsFilesThatCannotSatisfyIt)
{
    const ScopedSetting multiText(MultiText, 1);
    const QString both = WriteText(u"both.txt"_s, u"mail first\r\nthen news\r\n"_s);
    const QString one = WriteText(u"one.txt"_s, u"mail only\r\n"_s);
    EXPECT_EQ(AllHits(both, u"mail and news"_s).value(0), both + u"(1): mail first\r\n"_s);
    EXPECT_TRUE(AllHits(one, u"mail and news"_s).isEmpty());
}

TEST_F(FileSearch, BrokenFilesAreSearchedWithoutHarm)
{
    // A file cut in the middle of a unit: the odd byte is left out.
    QByteArray cut = Utf16Le(u"first\r\nthe key\r\n"_s);
    cut.append('k');
    const QString odd = Write(u"odd.txt"_s, cut);
    EXPECT_EQ(AllHits(odd, u"key"_s), QStringList{odd + u"(2): the key\r\n"_s});

    // One line of 100,000 units without a line end: the hit in its fourth chunk shows its
    // context from the hit, and the hit line stays within its size.
    const QString longLine = QString(99990, u'-') + u"key"_s + QString(7, u'+');
    const QString endless = WriteText(u"endless.txt"_s, longLine);
    const QStringList hits = AllHits(endless, u"key"_s);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0], endless + u"(1): key+++++++\r\n"_s);

    // A cut never splits a surrogate pair: the line holds characters outside the BMP only.
    QString emoji = u"key"_s;
    while (emoji.size() < 1000)
        emoji += QString::fromUcs4(U"\U0001F600");
    // Names of both parities put the cut on either unit of a pair.
    for (const QString& name : {u"pairs.txt"_s, u"pairs2.txt"_s}) {
        const QString pairs = WriteText(name, emoji + u"\r\n"_s);
        const QStringList pairHits = AllHits(pairs, u"key"_s);
        ASSERT_EQ(pairHits.size(), 1);
        EXPECT_LE(pairHits[0].size(), CFindReplaceManegerA::kHitLineUnits);
        EXPECT_FALSE(pairHits[0].chopped(2).back().isHighSurrogate()) << name.toStdString();
    }
}

// ---- Large files: the reads, the line-end count and the screen over every position

namespace {

// A file of lines that each hold one needle, the needles at every offset against the file's reads
// and the screens' blocks: the first line is padded by shift units, the lines' lengths cycle.
// Every line's hit line is its whole text (the lines are short and hold no CR).
struct NeedleLines {
    QString text;
    QStringList lines;  // the lines that hold a needle, with their line numbers
    QList<int> numbers;
};

NeedleLines MakeNeedleLines(int shift, qsizetype units, const QStringList& needles)
{
    // Japanese, a character outside the BMP, units whose bytes hold 0x0D or 0x0A (U+4E0A, U+0D0A,
    // U+0A0D) and a lone LF: none of them ends a line.
    const QStringList fillers
        = {u"請求書の件"_s, u"上《\u0D0A\u0A0D"_s, QString::fromUcs4(U"\U0001F600x"), u"a\nb"_s, u"-"_s};
    NeedleLines result;
    int number = 0;
    for (int i = 0; result.text.size() < units; ++i) {
        QString line = i == 0 ? QString(shift, u'.') : QString();
        line
            += fillers[i % fillers.size()] + QString(i % 23, u' ') + needles[i % needles.size()] + QString(i % 7, u'_');
        ++number;
        if (i % 97 == 96) {
            // Now and then a line with a lone CR and no needle: it is one line, not two.
            result.text += u"one\rtwo\r\n"_s;
            ++number;
        }
        result.lines << line;
        result.numbers << number;
        result.text += line + u"\r\n"_s;
    }
    return result;
}

}  // namespace

TEST_F(FileSearch, EveryNeedleOfALargeFileIsFoundOnItsLine)
{
    // About five chunks of text, the needles shifted through 24 places: whatever the file's reads
    // and the screen's blocks are, some needle straddles each of their edges at each of its units.
    const qsizetype units = 5 * CFindReplaceManegerA::kChunkUnits + 1000;
    struct Mode {
        const char* name;
        const char16_t* pattern;
        int matchCase;
        int regularExpression;
        int widthsDistinct;
    };
    const Mode modes[] = {
        {"literal, case ignored", u"invoice", 0, 0, 1},
        {"literal, case kept", u"INVOICE", 1, 0, 1},
        {"regular expression", u"[Ii]nv[a-z]*ICE", 0, 1, 1},
        {"widths alike", u"ｉｎｖｏｉｃｅ", 0, 0, 0},
    };
    const QStringList needles = {u"Invoice"_s, u"INVOICE"_s, u"invoicE"_s};
    for (int shift = 0; shift < 24; ++shift) {
        const NeedleLines file = MakeNeedleLines(shift, units, needles);
        const QString path = WriteText(u"needles.mbx"_s, file.text);
        for (const Mode& mode : modes) {
            SCOPED_TRACE(testing::Message() << mode.name << ", shift " << shift);
            engine.matchCase = mode.matchCase;
            engine.regularExpression = quint16(mode.regularExpression);
            engine.widthsDistinct = mode.widthsDistinct;
            QStringList expected;
            for (qsizetype i = 0; i < file.lines.size(); ++i) {
                if (mode.matchCase && !file.lines[i].contains(u"INVOICE"_s))
                    continue;
                expected << path + u'(' + QString::number(file.numbers[i]) + u"): "_s + file.lines[i] + u"\r\n"_s;
            }
            const QStringList hits = AllHits(path, QString::fromUtf16(mode.pattern));
            ASSERT_EQ(hits.size(), expected.size());
            for (qsizetype i = 0; i < hits.size(); ++i)
                ASSERT_EQ(hits[i], expected[i]) << "hit " << i;
        }
    }
}

TEST_F(FileSearch, AHitInTheLastUnitsOfTheFileIsFound)
{
    // The file ends in the needle, without a line end, at places around whole numbers of chunks.
    for (int chunks = 1; chunks <= 6; ++chunks) {
        for (int more = -7; more <= 7; ++more) {
            SCOPED_TRACE(testing::Message() << chunks << " chunks " << more);
            const qsizetype size = chunks * CFindReplaceManegerA::kChunkUnits + more;
            QString text;
            while (text.size() + 42 <= size - 7)
                text += QString(40, u'x') + u"\r\n"_s;
            const int lines = int(text.size() / 42);
            const QString lastLine = QString(size - 6 - text.size(), u'y') + u"needle"_s;
            text += lastLine;
            ASSERT_EQ(text.size(), size);
            const QString path = WriteText(u"tail.txt"_s, text);
            EXPECT_EQ(AllHits(path, u"needle"_s),
                      QStringList{path + u'(' + QString::number(lines + 1) + u"): "_s + lastLine + u"\r\n"_s});
            // An odd byte behind the last unit is no unit.
            const QString odd = Write(u"tail-odd.txt"_s, Utf16Le(text) + 'x');
            EXPECT_EQ(AllHits(odd, u"needle"_s).size(), 1);
        }
    }
}

TEST_F(FileSearch, ALineEndSplitBetweenChunksIsOneLineEndWhereverTheChunksLie)
{
    // One line fills whole chunks and its CR ends the last of them: the LF that begins the next
    // read belongs to that line end.
    for (int chunks = 1; chunks <= 6; ++chunks) {
        SCOPED_TRACE(chunks);
        const QString path = WriteText(u"split.txt"_s, QString(chunks * CFindReplaceManegerA::kChunkUnits - 1, u'a')
                                                           + u"\r\nfind me\r\n\r\nfind me too\r\n"_s);
        EXPECT_EQ(AllHits(path, u"find"_s),
                  (QStringList{path + u"(2): find me\r\n"_s, path + u"(4): find me too\r\n"_s}));
    }
}

TEST_F(FileSearch, ANulEndsItsChunkWhereverItLies)
{
    // A NUL at any place of a block of the count hides the needle behind it in its chunk only;
    // the lines behind it still count.
    for (int at = 0; at < 40; ++at) {
        SCOPED_TRACE(at);
        QString text = QString(at, u'a') + QChar(0) + u"needle\r\n"_s;
        int lines = 1;
        while (text.size() < CFindReplaceManegerA::kChunkUnits + 100) {
            text += QString(40, u'x') + u"\r\n"_s;
            ++lines;
        }
        text += u"the needle\r\n"_s;
        const QString path = WriteText(u"nul.txt"_s, text);
        EXPECT_EQ(AllHits(path, u"needle"_s),
                  QStringList{path + u'(' + QString::number(lines + 1) + u"): the needle\r\n"_s});
    }
}

TEST_F(FileSearch, APatternLongerThanWhatIsLeftFindsNothing)
{
    const QString message = u"Subject: 会議\r\n\r\n本文\r\n"_s;
    const QString path = WriteText(u"short.mbx"_s, message);
    struct Case {
        const char* name;
        QString pattern;
        int hits;
    };
    const Case cases[] = {
        {"the whole file", message, 1},
        {"the whole file and one unit more", message + u'x', 0},
        {"a pattern of 80 units", QString(80, u'x'), 0},
        {"the last line and one unit more", u"本文\r\nx"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int regularExpression : {0, 1}) {
            engine.regularExpression = quint16(regularExpression);
            EXPECT_EQ(AllHits(path, c.pattern).size(), c.hits);
        }
    }
}
