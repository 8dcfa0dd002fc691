// The cells the editing window paints: where each unit of a range sits (tabs, CR LF, double-width
// characters, surrogate pairs, wrapped rows, scrolling) and which colour it gets from the user
// keywords, the extended keyword sets, links, marked strings and quoted lines, and where a
// coloured run around an offset starts. The texts are Japanese mail replies written for the tests.

#include "editor/view/tesmo_ev_window.h"

#include "editor/keywords/keyword_sets.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"

#include "document_fixture.h"

#include <QScrollBar>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// These colours differ from one another, so a wrong result shows which rule won. kQuote is the
// colour of the first mark, which means depth 1 and, as the colours repeat after four levels,
// depth 5 as well; kQuote1 belongs to the second mark.
constexpr std::uint32_t kQuote = 0x008000;
constexpr std::uint32_t kQuote1 = 0x112233;
constexpr std::uint32_t kDepth2 = 0xFF0000;
constexpr std::uint32_t kDepth3 = 0x0000FF;
constexpr std::uint32_t kDepth4 = 0x8000FF;
constexpr std::uint32_t kKeyword = 0x0A0B0C;
constexpr std::uint32_t kLink = 0x0000AA;
// The bit shares the colour value and tells a background from a text colour, so a comparison has
// to carry it: plain 0xFFFF00 would not match a marked string.
constexpr std::uint32_t kMarkedBackground = CellBackgroundBit | 0xFFFF00;
// What RunColour gives for a run whose units differ in colour.
constexpr std::uint32_t kMixed = 0xDEADBEEF;

// Stands in as the display source while it lives: the constructor installs it and the destructor
// puts the earlier source back. Display hands out the public settings by reference, so a test that
// changes them between two RunColour calls sees the new values without a new window.
class TestDisplay : public EditorDisplaySource {
public:
    TestDisplay()
    {
        settings.keyword = kKeyword;
        settings.link = kLink;
        previous_ = SetEditorDisplaySource(this);
    }
    ~TestDisplay() override { SetEditorDisplaySource(previous_); }
    const EditorDisplaySettings& Display() const override { return settings; }

    EditorDisplaySettings settings;

private:
    EditorDisplaySource* previous_ = nullptr;
};

QString Lines(const QStringList& lines)
{
    return lines.join(u"\r\n"_s);
}

// Show builds document and window, Offset finds a needle in text_, and Cells and RunColour paint
// through the window. Members go in reverse order of declaration, so the window is destroyed
// before its document, and the settings and the display source outlive both.
class CellColoursTest : public DocumentTest {
protected:
    // A window on a new document holding text, laid out.
    CTesmoEV& Show(const QString& text)
    {
        // The old window refers to the old document, so it has to go before doc_ is replaced.
        window_.reset();
        doc_ = CTesmoDoc::Create();
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        text_ = text;
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->RelayoutAll();
        return *window_;
    }

    std::vector<CellAttribute> Cells(std::uint32_t from, std::uint32_t to)
    {
        // The vector offers the full capacity and then shrinks to the count the window reports.
        // Both ends of the range belong to it: Cells(5, 7) gives three records, for offsets 5, 6
        // and 7.
        std::vector<CellAttribute> records(CellAttributeCapacity);
        records.resize(window_->BuildCellAttributes(from, to, records));
        return records;
    }

    std::uint32_t Offset(const QString& needle, int nth = 0) const
    {
        // Starting at -1 makes the first search begin at 0, and a further one begins one unit
        // behind the last hit. In «email と mail», nth 0 of «mail» is offset 1, inside the longer
        // word, and nth 1 is offset 8.
        qsizetype at = -1;
        for (int i = 0; i <= nth; ++i)
            at = text_.indexOf(needle, at + 1);
        // A miss is reported but the function goes on, and -1 turns into 4294967295. RunColour
        // then reads with at(), which throws instead of reading past the records.
        EXPECT_GE(at, 0) << needle.toStdString();
        return std::uint32_t(at);
    }

    // The colour of every unit of the nth occurrence of needle, the whole text painted; kMixed
    // when they differ.
    std::uint32_t RunColour(const QString& needle, int nth = 0)
    {
        // The text must not be empty, as size - 1 would wrap around, nor longer than
        // CellRangeLimit, since the window cuts a longer range and a needle behind the cut has no
        // record.
        const std::vector<CellAttribute> cells = Cells(0, std::uint32_t(text_.size()) - 1);
        const std::uint32_t at = Offset(needle, nth);
        const std::uint32_t colour = cells.at(at).colour;
        for (std::uint32_t i = 1; i < std::uint32_t(needle.size()); ++i) {
            if (cells.at(at + i).colour != colour)
                return kMixed;
        }
        return colour;
    }

    // The program-wide settings the colours read, at known values.
    const ScopedSetting<int> clickable_{ClickableUrlEmail, 1};
    const ScopedSetting<int> dbcsUrl_{EnableDbcodeUrl, 0};
    const ScopedSetting<QString> mark0_{UserLineComment, u">"_s};
    const ScopedSetting<QString> mark1_{UserLineComment1, u"|"_s};
    // Marks 2 to 4 are empty, and an empty mark matches no line, so plain lines stay uncoloured.
    // Tests that need a two-unit mark set mark 2 themselves.
    const ScopedSetting<QString> mark2_{UserLineComment2, QString()};
    const ScopedSetting<QString> mark3_{UserLineComment3, QString()};
    const ScopedSetting<QString> mark4_{UserLineComment4, QString()};
    const ScopedSetting<int> colour0_{ULCommentColor, int(kQuote)};
    const ScopedSetting<int> colour1_{ULComment1Color, int(kQuote1)};
    const ScopedSetting<int> zen_{ULCommentApplyZen, 0};
    const ScopedSetting<int> reach_{ULCommentLELen, 10};
    const ScopedSetting<int> multi_{ColorMultiReferences, 1};
    const ScopedSetting<int> multi1_{MultiRefColor1, int(kDepth2)};
    const ScopedSetting<int> multi2_{MultiRefColor2, int(kDepth3)};
    const ScopedSetting<int> multi3_{MultiRefColor3, int(kDepth4)};
    const ScopedSetting<int> prior_{PriorToULComment, 1};
    // No keyword set colours anything unless a test fills one.
    const ScopedSetting<KeywordSets> sets_{TheKeywordManager().Sets(), KeywordSets{}};
    TestDisplay display_;

    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoEV> window_;
    // The text as Show received it. Edits to the document do not reach it, so a test that changes
    // the text sets it again before using Offset or RunColour.
    QString text_;
};

const QString kReply = Lines({
    u"山田様"_s,
    u"> 先日の件、資料を http://example.jp/docs/a.pdf に置きました。"_s,
    u"> > 確認しました。問い合わせは sato@example.co.jp までお願いします。"_s,
    u"> > > 了解です。"_s,
    u"> > > > 四段目の引用です。"_s,
    u"> > > > > 五段目の引用です。"_s,
    u">>　> 全角空白を挟んだ三段目。"_s,
    u"| 別の記号の引用です。"_s,
    u"本文の途中に現れる記号 > は引用ではありません。"_s,
    u"よろしくお願いいたします。"_s,
});

TEST_F(CellColoursTest, QuotedLinesTakeTheColourOfTheirDepth)
{
    // RunColour wants one colour over the whole needle, so a quoted row also proves that the marks
    // and the text behind them share it. The last row stays plain because twelve units stand
    // before its mark, two more than the reach of 10.
    Show(kReply);
    const struct {
        const char16_t* line;
        std::uint32_t colour;
    } cases[] = {
        {u"山田様", 0},
        {u"> 先日の件", kQuote},
        {u"> > 確認しました", kDepth2},
        {u"> > > 了解です", kDepth3},
        {u"> > > > 四段目", kDepth4},
        {u"> > > > > 五段目の引用です。", kQuote},  // depth 5 starts over at 1
        {u">>　> 全角空白", kDepth3},
        {u"| 別の記号の引用です。", kQuote1},
        {u"本文の途中に現れる記号 > は", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        EXPECT_EQ(RunColour(QString::fromUtf16(c.line)), c.colour);
    }
    // The quote runs through its line's CR LF and stops there.
    const std::vector<CellAttribute> cells = Cells(0, std::uint32_t(kReply.size()) - 1);
    // «了解です。» has five units, so lineEnd is the CR and lineEnd + 1 the LF. lineEnd + 2 is the
    // first mark of the next line, which is one level deeper and has another colour.
    const std::uint32_t lineEnd = Offset(u"了解です。\r\n"_s) + 5;
    EXPECT_EQ(cells[lineEnd].colour, kDepth3);
    EXPECT_EQ(cells[lineEnd + 1].colour, kDepth3);
    EXPECT_EQ(cells[lineEnd + 2].colour, kDepth4);
    EXPECT_EQ(cells[Offset(u"よろしく"_s)].colour, 0u);

    // Without depth colours every line of the first mark has its one colour; with quote colouring
    // switched off in the window nothing is coloured.
    {
        const ScopedSetting single(ColorMultiReferences, 0);
        EXPECT_EQ(RunColour(u"> > > > 四段目"_s), kQuote);
    }
    {
        FakeNeighbours neighbours;
        neighbours.settings.options[OptionQuoteColouring] = 1;
        Show(kReply);
        EXPECT_EQ(RunColour(u"> 先日の件"_s), 0u);
    }
}

// The reach is counted from the start of the line, not of the text: «前の行» and its CR LF put five
// units in front, so in the first case the mark lies at offset 15 and still counts.
TEST_F(CellColoursTest, QuoteMarkCountsOnlyWithinReachOfItsLineStart)
{
    const struct {
        const char16_t* prefix;
        int reach;
        bool quoted;
    } cases[] = {
        {u"あいうえおかきくけこ", 10, true},     // 10 units before the mark
        {u"あいうえおかきくけこさ", 10, false},  // 11
        {u"あいうえおかきくけこさ", 11, true},
        {u"あいうえおかきくけこさ", 0, false},  // out of range: 10
        {u"", 10, true},
    };
    for (const auto& c : cases) {
        const QString prefix = QString::fromUtf16(c.prefix);
        SCOPED_TRACE(prefix.toStdString() + " reach " + std::to_string(c.reach));
        const ScopedSetting reach(ULCommentLELen, c.reach);
        Show(Lines({u"前の行"_s, prefix + u"> 引用された文"_s, u"次の行"_s}));
        EXPECT_EQ(RunColour(u"> 引用された文"_s), c.quoted ? kQuote : 0u);
        // The colour begins at the mark, not at the line start. The units before an accepted mark
        // stay plain, so prefix and mark together give kMixed; without a prefix the needle is the
        // mark alone and gives kQuote.
        EXPECT_EQ(RunColour(prefix + u">"_s), c.quoted && !prefix.isEmpty() ? kMixed : c.quoted ? kQuote : 0u);
        EXPECT_EQ(RunColour(u"次の行"_s), 0u);
    }
}

TEST_F(CellColoursTest, QuoteColoursTheRowsOfItsLineBehindTheRangeStart)
{
    // A quoted line wrapped into three rows: painting only its last row still finds the mark.
    const QString line = u"> "_s + QString(100, u'引');
    CTesmoEV& window = Show(Lines({u"はじめに"_s, line, u"おわり"_s}));
    const std::uint32_t lineStart = Offset(u">"_s);
    TextCell cell;
    // The last of the 100 characters. At two columns each and 80 columns a row, the first row
    // holds the mark, the blank and 39 characters, the second 40 and the third 21. Row 0 is the
    // line before, so this offset falls in row 3.
    window.ColumnRowOfOffset(lineStart + 2 + 99, cell);
    ASSERT_GE(cell.row, 3);
    const std::uint32_t rowStart = window.RowStartOffset(std::uint32_t(cell.row));
    ASSERT_GT(rowStart, lineStart + 40);
    const std::uint32_t lineEnd = lineStart + std::uint32_t(line.size()) + 1;
    for (const CellAttribute& record : Cells(rowStart, lineEnd))
        EXPECT_EQ(record.colour, kQuote);
}

TEST_F(CellColoursTest, FullWidthQuoteMarksCountWhenAskedFor)
{
    const QString text = Lines({u"＞ 全角の引用記号です。"_s, u"＞＞ 二段目です。"_s, u"｜ 全角の縦線です。"_s});
    Show(text);
    EXPECT_EQ(RunColour(u"＞ 全角の引用記号"_s), 0u);
    const ScopedSetting zen(ULCommentApplyZen, 1);
    EXPECT_EQ(RunColour(u"＞ 全角の引用記号"_s), kQuote);
    EXPECT_EQ(RunColour(u"＞＞ 二段目"_s), kDepth2);
    EXPECT_EQ(RunColour(u"｜ 全角の縦線"_s), kQuote1);
}

TEST_F(CellColoursTest, LinksInQuotedLinesKeepTheirColourOnlyWithPriorityToThem)
{
    Show(kReply);
    const QString url = u"http://example.jp/docs/a.pdf"_s;
    const QString address = u"sato@example.co.jp"_s;
    EXPECT_EQ(RunColour(url), kLink);
    EXPECT_EQ(RunColour(address), kLink);
    EXPECT_EQ(RunColour(u" に置きました"_s), kQuote);

    const ScopedSetting noPriority(PriorToULComment, 0);
    EXPECT_EQ(RunColour(url), kQuote);
    EXPECT_EQ(RunColour(address), kDepth2);
    // A background colour is never replaced by a quote colour.
    MarkedString& mark = doc_->markedStrings[doc_->markedStringCount++];
    // The text is copied without a closing NUL, as the length says how much of it counts. Links
    // have no priority at this point, and even so the background stays.
    mark.position = Offset(u"資料"_s);
    mark.length = 2;
    std::copy_n(u"資料", 2, mark.text.begin());
    EXPECT_EQ(RunColour(u"資料"_s), kMarkedBackground);
}

TEST_F(CellColoursTest, LinksAreFoundByEverySchemeWithoutCase)
{
    const QString text = Lines({
        u"参考： HTTPS://Example.jp/Path?q=1 と ftp://ftp.example.jp/pub/ です。"_s,
        u"ニュース news:fj.comp.mail と gopher://old.example.jp と nntp://news.example.jp"_s,
        u"telnet://bbs.example.jp file:///home/taro/メモ.txt"_s,
        u"連絡先：<taro.yamada@mail.example.ne.jp>、または hanako@example.jp まで"_s,
        u"ただの文字列 http と @ と example.jp は色なし"_s,
    });
    Show(text);
    // A needle covers its link to the end, so one that is coloured too short fails as kMixed. The
    // file link is the exception: EnableDbcodeUrl is 0, and the needle ends before the katakana of
    // the file name.
    for (const char16_t* link : {u"HTTPS://Example.jp/Path?q=1", u"ftp://ftp.example.jp/pub/", u"news:fj.comp.mail",
                                 u"gopher://old.example.jp", u"nntp://news.example.jp", u"telnet://bbs.example.jp",
                                 u"file:///home/taro/", u"taro.yamada@mail.example.ne.jp", u"hanako@example.jp"}) {
        SCOPED_TRACE(QString::fromUtf16(link).toStdString());
        EXPECT_EQ(RunColour(QString::fromUtf16(link)), kLink);
    }
    EXPECT_EQ(RunColour(u"<"_s), 0u);
    EXPECT_EQ(RunColour(u"ただの文字列 http と @ と example.jp は色なし"_s), 0u);

    const ScopedSetting off(ClickableUrlEmail, 0);
    EXPECT_EQ(RunColour(u"HTTPS://Example.jp/Path?q=1"_s), 0u);
    EXPECT_EQ(RunColour(u"hanako@example.jp"_s), 0u);
}

// The whole-word check looks at the neighbours of a hit: Latin letters beside it refuse it, as in
// «email» and «Mailer», while katakana do not. For «資料» the flag does not matter, so the hit
// inside «資料集» counts. caseFlag true means that upper and lower case must match.
TEST_F(CellColoursTest, UserKeywordsFollowTheCaseAndWholeWordFlags)
{
    const QString text = u"email と mail、MAIL に Mailer、メールmailで。資料集と資料。"_s;
    const struct {
        const char16_t* keyword;
        bool caseFlag;
        bool wholeWord;
        const char16_t* needle;
        int nth;
        bool coloured;
    } cases[] = {
        {u"mail", true, true, u"mail", 0, false},  // inside "email"
        {u"mail", true, true, u"mail", 1, true},
        {u"mail", true, true, u"MAIL", 0, false},
        {u"mail", false, true, u"MAIL", 0, true},
        {u"mail", false, true, u"Mail", 0, false},  // inside "Mailer"
        {u"mail", true, true, u"mail", 2, true},    // between katakana
        {u"mail", true, false, u"mail", 0, true},
        {u"資料", true, true, u"資料", 0, true},  // a keyword beyond Latin-1 is found anywhere
    };
    Show(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.keyword).toStdString() + " in " + QString::fromUtf16(c.needle).toStdString()
                     + " #" + std::to_string(c.nth));
        display_.settings.keywords = {QString::fromUtf16(c.keyword)};
        display_.settings.keywordCase = c.caseFlag;
        display_.settings.keywordWholeWord = c.wholeWord;
        EXPECT_EQ(RunColour(QString::fromUtf16(c.needle), c.nth), c.coloured ? kKeyword : 0u);
    }
}

// The sets are changed through the manager's own reference, and sets_ puts them back when the
// fixture goes. wordCount tells how many entries of words count. What a later set hits replaces
// the colour of an earlier one and that of the user keywords.
TEST_F(CellColoursTest, KeywordSetsColourTheirWordsAndLaterSetsWin)
{
    KeywordSets& sets = TheKeywordManager().Sets();
    sets[1].wordCount = 2;
    sets[1].words[0] = u"至急"_s;
    sets[1].words[1] = u"FYI"_s;
    sets[1].colour = 0x0000FF;
    sets[2].wordCount = 1;
    // «確認» of set 3 lies inside this word. Those two units take the later colour and the remaining
    // «しました» keeps this one.
    sets[2].words[0] = u"確認しました"_s;
    sets[2].colour = 0x00FF00;
    sets[3].wordCount = 1;
    sets[3].words[0] = u"確認"_s;
    sets[3].colour = 0x00FFFF;
    sets[4].wordCount = 1;
    sets[4].words[0] = u"お願い"_s;
    sets[4].colour = 0xFFFF00;
    sets[4].colourDisplay = 0;
    display_.settings.keywords = {u"至急"_s};
    Show(u"【至急】FYI: 確認しました。FYIS と fyi。お願いします。"_s);

    EXPECT_EQ(RunColour(u"至急"_s), 0x0000FFu);  // over the user keyword
    EXPECT_EQ(RunColour(u"FYI"_s), 0x0000FFu);
    // Set 1 still has its default flags, which ask for whole words and exact case, so «FYI» inside
    // «FYIS» does not count.
    EXPECT_EQ(RunColour(u"FYIS"_s), 0u);
    EXPECT_EQ(RunColour(u"fyi"_s), 0u);
    EXPECT_EQ(RunColour(u"確認"_s), 0x00FFFFu);
    EXPECT_EQ(RunColour(u"しました"_s), 0x00FF00u);
    EXPECT_EQ(RunColour(u"お願い"_s), 0u);
    sets[1].caseSensitive = 0;
    sets[1].wholeWord = 0;
    EXPECT_EQ(RunColour(u"fyi"_s), 0x0000FFu);
    EXPECT_EQ(RunColour(u"FYI"_s, 1), 0x0000FFu);

    // The reset sets warn about half-width katakana and platform-dependent symbols, each alone.
    TheKeywordManager().ResetKeywordSets();
    Show(u"ｶﾀｶﾅと①の入った本文"_s);
    EXPECT_EQ(RunColour(u"ｶﾀｶﾅ"_s), kKeywordSetDefaultColours[0]);
    EXPECT_EQ(RunColour(u"①"_s), kKeywordSetDefaultColours[0]);
    EXPECT_EQ(RunColour(u"と"_s), 0u);
}

TEST_F(CellColoursTest, MarkedStringIsColouredOnlyWhileItsTextStands)
{
    Show(kReply);
    const QString marked = u"問い合わせ"_s;
    MarkedString& mark = doc_->markedStrings[doc_->markedStringCount++];
    mark.position = Offset(marked);
    mark.length = std::uint32_t(marked.size());
    std::copy_n(reinterpret_cast<const char16_t*>(marked.utf16()), marked.size(), mark.text.begin());

    EXPECT_EQ(RunColour(marked), kMarkedBackground);
    // A range that begins inside it colours the part it holds.
    const std::vector<CellAttribute> tail = Cells(mark.position + 2, mark.position + 7);
    ASSERT_EQ(tail.size(), 6u);
    EXPECT_EQ(tail[2].colour, kMarkedBackground);
    EXPECT_EQ(tail[3].colour, kDepth2);

    // Five units overwrite five, so the mark's position and length still fit. What drops the
    // colour is that the document no longer holds the text stored in the mark.
    doc_->Text().WriteChars(mark.position, u"お問合せ先", 5);
    text_ = TextOf(*doc_);
    EXPECT_EQ(RunColour(u"お問合せ先"_s), kDepth2);
}

// A record belongs to one UTF-16 unit. In row 0 the tab at column 1 reaches to 4, «あ» takes
// columns 5 and 6, and CR and LF get 7 and 8. In row 1 the surrogate pair «𠮷» uses offsets 6 and 7
// at columns 0 and 1, so its second unit has a column of its own.
TEST_F(CellColoursTest, RecordsPlaceEveryUnitInItsCell)
{
    // Tab width 4, wrap column 80.
    const QString text = u"a\tbあ\r\n𠮷x\tz\r\n"_s + QString(85, u'x') + u"\r\n"_s;
    CTesmoEV& window = Show(text);
    const struct {
        std::uint32_t offset;
        int column;
        int row;
    } expected[] = {
        {0, 0, 0},  {1, 1, 0},  {2, 4, 0},  {3, 5, 0},   {4, 7, 0},  {5, 8, 0},   // a TAB b あ CR LF
        {6, 0, 1},  {7, 1, 1},  {8, 2, 1},  {9, 3, 1},   {10, 4, 1},              // 𠮷 x TAB z
        {11, 5, 1}, {12, 6, 1}, {13, 0, 2}, {92, 79, 2}, {93, 0, 3}, {97, 4, 3},  // CR LF, 85 x wrapped at 80
    };
    const std::vector<CellAttribute> all = Cells(0, std::uint32_t(text.size()) - 1);
    ASSERT_EQ(all.size(), std::size_t(text.size()));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.offset);
        EXPECT_EQ(all[e.offset].column, e.column);
        EXPECT_EQ(all[e.offset].row, e.row);
        EXPECT_EQ(all[e.offset].colour, 0u);
    }

    // A range that starts on the second unit of a character, or ends on a CR, takes the same cells.
    const std::vector<CellAttribute> fromLf = Cells(5, 7);
    ASSERT_EQ(fromLf.size(), 3u);
    EXPECT_EQ(fromLf[0].column, 8);
    EXPECT_EQ(fromLf[2].column, 1);
    // Starts at the second unit of the pair and ends on the CR at 11, which brings in the LF at
    // 12: six records for a range of five units.
    const std::vector<CellAttribute> toCr = Cells(7, 11);
    ASSERT_EQ(toCr.size(), 6u);  // the LF joins its CR
    EXPECT_EQ(toCr[0].column, 1);
    EXPECT_EQ(toCr[5].column, 6);

    // Scrolled by two columns and one row, the cells move with the view.
    window.UpdateScrollBars();
    window.verticalScrollBar()->setValue(1);
    window.horizontalScrollBar()->setValue(2);
    ASSERT_EQ(window.TopRow(), 1);
    ASSERT_EQ(window.HorizontalScroll(), 2);
    // Records are relative to the view, and cells above or left of it still get one, with negative
    // numbers: offset 0 becomes column 0 - 2 and row 0 - 1. The «x» at offset 8, column 2 of row
    // 1, becomes the top left cell.
    const std::vector<CellAttribute> scrolled = Cells(0, 8);
    EXPECT_EQ(scrolled[0].column, -2);
    EXPECT_EQ(scrolled[0].row, -1);
    EXPECT_EQ(scrolled[8].column, 0);
    EXPECT_EQ(scrolled[8].row, 0);

    // Ranges outside the text give nothing.
    EXPECT_TRUE(Cells(std::uint32_t(text.size()), std::uint32_t(text.size()) + 5).empty());
    EXPECT_TRUE(Cells(5, 4).empty());
}

TEST_F(CellColoursTest, LongRangeIsCutAndEmptyDocumentHasNoCells)
{
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += u"> 長い引用の行です。http://example.jp/"_s + QString::number(i) + u"\r\n"_s;
    // The lines have 32 to 34 units, 33890 in total, which must stay above the limit for the cut
    // to happen.
    ASSERT_GT(text.size(), qsizetype(CellRangeLimit) + 100);
    Show(text);
    const std::vector<CellAttribute> cells = Cells(0, std::uint32_t(text.size()) - 1);
    // One record over the limit is allowed, as a cut that falls on a CR takes its LF along.
    ASSERT_LE(cells.size(), std::size_t(CellRangeLimit) + 1);
    EXPECT_GE(cells.size(), std::size_t(CellRangeLimit));
    // A unit of this text is either quoted or part of a link, so a zero here would mean that the
    // last record was not filled.
    EXPECT_NE(cells.back().colour, 0u);

    // The records a caller offers bound the range too.
    std::vector<CellAttribute> few(7);
    EXPECT_EQ(window_->BuildCellAttributes(0, 100, few), 7u);
    EXPECT_EQ(few[0].colour, kQuote);

    Show(QString());
    EXPECT_TRUE(Cells(0, 10).empty());
    EXPECT_EQ(window_->ColourRunStart(0), 0u);
}

// For an offset inside a coloured run, or right behind a keyword or URL, ColourRunStart gives the
// run's first offset; an offset in plain text comes back unchanged.
TEST_F(CellColoursTest, ColouredRunStartsWhereItsRunBegins)
{
    const ScopedSetting twoUnitMark(UserLineComment2, u"//"_s);
    const ScopedSetting zen(ULCommentApplyZen, 1);
    display_.settings.keywords = {u"締切"_s, u"mail"_s};
    // 118 units, more than one row of 80 columns can hold, so the search has to go back over a row
    // boundary.
    const QString longUrl = u"http://example.jp/"_s + QString(100, u'a');
    const QString text = Lines({
        u"> 締切は来週です。詳細は http://example.jp/schedule/2027 を見てください。"_s,
        u"連絡は taro@example.jp へ。mail で。"_s,
        u"// 二文字の記号の行"_s,
        u"＞ 全角の記号の行"_s,
        longUrl + u" 長いURL"_s,
        u"ここは何もない普通の文です。"_s,
    });
    Show(text);
    MarkedString& mark = doc_->markedStrings[doc_->markedStringCount++];
    mark.position = Offset(u"何もない"_s);
    mark.length = 4;
    std::copy_n(u"何もない", 4, mark.text.begin());

    const std::uint32_t url = Offset(u"http://example.jp/schedule"_s);
    const struct {
        const char* what;
        std::uint32_t offset;
        std::uint32_t start;
    } cases[] = {
        {"inside a keyword", Offset(u"締切"_s) + 1, Offset(u"締切"_s)},
        {"right behind a keyword", Offset(u"mail で"_s) + 4, Offset(u"mail で"_s)},
        {"inside a URL", url + 20, url},
        {"right behind a URL", url + 31, url},
        {"far inside a long URL", Offset(longUrl) + 110, Offset(longUrl)},
        {"inside an address", Offset(u"example.jp へ"_s), Offset(u"taro@"_s)},
        {"inside a marked string", Offset(u"もない"_s), Offset(u"何もない"_s)},
        {"between the units of a two-unit mark", Offset(u"// 二"_s) + 1, Offset(u"// 二"_s)},
        {"behind a full-width mark", Offset(u"＞ 全角"_s) + 1, Offset(u"＞ 全角"_s)},
        {"plain text", Offset(u"ここは"_s) + 1, Offset(u"ここは"_s) + 1},
        {"at the start", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(window_->ColourRunStart(c.offset), c.start);
    }
    // Its two named steps alone: the keyword hit knows nothing of links, the quote-mark step
    // nothing of keywords.
    EXPECT_EQ(window_->FindExtendedKeywordHit(Offset(u"締切"_s) + 1), Offset(u"締切"_s));
    EXPECT_EQ(window_->FindExtendedKeywordHit(url + 20), url + 20);
    EXPECT_EQ(window_->AdjustForQuoteMark(Offset(u"// 二"_s) + 1), Offset(u"// 二"_s));
    EXPECT_EQ(window_->AdjustForQuoteMark(Offset(u"締切"_s) + 1), Offset(u"締切"_s) + 1);
}

// The text store keeps a gap where the last edit was. Wherever it lies (inside a keyword, a link,
// an address, a quote mark, a row), the cells, their colours and the coloured runs' starts are
// those of the same text with the gap elsewhere.
TEST_F(CellColoursTest, ColoursDoNotDependOnWhereTheLastEditWas)
{
    const ScopedSetting twoUnitMark(UserLineComment2, u"//"_s);
    display_.settings.keywords = {u"締切"_s};
    const QString text = kReply + u"\r\n// 締切は来週、http://example.jp/schedule を参照。"_s;
    Show(text);
    const auto same = [](const std::vector<CellAttribute>& a, const std::vector<CellAttribute>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CellAttribute& x, const CellAttribute& y) {
            return x.column == y.column && x.row == y.row && x.colour == y.colour;
        });
    };
    const auto last = std::uint32_t(text.size()) - 1;
    // The reference is what the window gives before the first edit. Whether these colours are
    // right is checked by the tests above; here they must merely stay the same.
    const std::vector<CellAttribute> expected = Cells(0, last);
    const std::vector<std::uint32_t> runOffsets
        = {Offset(u"締切"_s) + 1, Offset(u"example.jp/docs"_s), Offset(u"example.co.jp"_s), Offset(u"// 締"_s) + 1};
    std::vector<std::uint32_t> expectedStarts;
    for (const std::uint32_t offset : runOffsets)
        expectedStarts.push_back(window_->ColourRunStart(offset));

    const struct {
        const char* where;
        std::uint32_t offset;
    } gaps[] = {
        {"at the start", 0},
        {"inside a keyword", Offset(u"締切"_s) + 1},
        {"inside a link", Offset(u"example.jp/docs"_s) + 3},
        {"inside an address", Offset(u"@example.co.jp"_s)},
        {"between nested quote marks", Offset(u"> > >"_s) + 2},
        {"between the units of a two-unit mark", Offset(u"// 締"_s) + 1},
        {"inside a CR LF", Offset(u"\r\n"_s) + 1},
        {"at the end", last + 1},
    };
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap.where);
        // An insertion and its deletion leave the text as it was and the gap at the offset.
        ASSERT_TRUE(doc_->BufferEdits().InsertText(gap.offset, u"x", 1, false));
        doc_->BufferEdits().DeleteText(gap.offset, 1, false);
        EXPECT_TRUE(same(Cells(0, last), expected));
        for (std::size_t i = 0; i < runOffsets.size(); ++i) {
            // The edit is made again for each offset, so the gap is back at its place whatever the
            // call before did to the store.
            ASSERT_TRUE(doc_->BufferEdits().InsertText(gap.offset, u"x", 1, false));
            doc_->BufferEdits().DeleteText(gap.offset, 1, false);
            EXPECT_EQ(window_->ColourRunStart(runOffsets[i]), expectedStarts[i]) << i;
        }
    }
}

}  // namespace
