// The message list's rows as a user sees them: icons, cell texts, fonts and colours, checked by
// probing the pixels of the painted list, and the list's keyboard movement.
#include "views/list/reg_list.h"

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/mark_manager.h"
#include "support/scoped_setting.h"
#include "views/list/message_list_delegate.h"
#include "views/list/message_list_model.h"
#include "views/reg_list_test_access.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a valid record that is read unless the caller says otherwise. Fields not set here, such
// as mark, attachment, replyState and offset, keep the defaults of MessageListRecord, so each test
// sets just the ones it is about.
MessageListRecord Message(const QString& subject, const QString& from, quint32 length, quint8 read = 1)
{
    MessageListRecord record;
    record.valid = 1;
    record.subject = subject;
    record.from = from;
    record.recipients = u"hanako@example.co.jp\x01\x01"_s;
    record.length = length;
    record.read = read;
    // The QDateTime has no time zone given, so 07:08 is local time. The date column test expects
    // the same 07:08 back, whatever zone the machine runs in.
    record.time = QDateTime(QDate(2024, 3, 5), QTime(7, 8)).toSecsSinceEpoch();
    return record;
}

// A drawn list with the switches at a new user's values.
class RegListDrawing : public ::testing::Test {
protected:
    // The list gets a fixed size and is shown before any test fills it, because cell rectangles
    // and grabbed pictures depend on a laid-out widget. The keyboard test also relies on the
    // height of 300 pixels being far too small for its 200 rows.
    void SetUp() override
    {
        list_.resize(900, 300);
        ASSERT_EQ(list_.OnCreate(), 0);
        list_.show();
    }

    void Fill(std::vector<MessageListRecord> records)
    {
        records_ = std::move(records);
        RegListTestAccess::SetItems(list_, records_);
    }

    // The viewport's picture.
    QImage Picture()
    {
        // Pending layout and paint events run first, so the grab shows the state the test has just
        // set. The fixed RGB32 format matters because QImage's equality also compares formats, and
        // ExpectedIcon builds its image in RGB32.
        QApplication::processEvents();
        return list_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QRect Cell(int row, int column) const { return list_.visualRect(list_.ListModel()->index(row, column)); }

    // The columns of a cell that hold a pixel clearly unlike the background.
    static std::pair<int, int> InkColumns(const QImage& picture, const QRect& cell, QColor background)
    {
        // Both ends stay -1 when the cell holds no ink, so a caller that may meet an empty cell
        // has to test for that before using them as positions.
        int first = -1;
        int last = -1;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor pixel = picture.pixelColor(x, y);
                // The differences of the three channels are summed. Black on white gives 765 and
                // counts, while a pale grey of 220 on white gives 3 * 35 = 105 and is passed over,
                // which keeps faint smoothing at glyph edges out of the measurement.
                if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green())
                        + std::abs(pixel.blue() - background.blue())
                    > 120) {
                    if (first < 0)
                        first = x;
                    last = x;
                    // One such pixel settles the column, so the scan goes on with the next x.
                    break;
                }
            }
        }
        return {first, last};
    }

    // Counts the pixels of the cell that pass the test. QRect's right() and bottom() are the last
    // pixels inside the rectangle, hence the inclusive loops; the cell must lie within the
    // picture.
    static int CountPixels(const QImage& picture, const QRect& cell, const std::function<bool(QColor)>& test)
    {
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += test(picture.pixelColor(x, y)) ? 1 : 0;
        return count;
    }

    // The icon-table entry's picture over the window colour, as an unselected row shows it.
    QImage ExpectedIcon(int entry) const
    {
        QImage expected(16, 16, QImage::Format_RGB32);
        // The icon is painted over the base colour so that its transparent parts come out as they
        // do in the list. The comparison therefore holds only for rows that are neither selected
        // nor filled by a mark.
        expected.fill(list_.palette().color(QPalette::Base));
        QPainter painter(&expected);
        painter.drawImage(0, 0, list_.ListImage(CRegList::IconTableEntry(entry)));
        return expected;
    }

    // Cuts out the 16 by 16 pixels where the icon is expected: at the left edge of the icon cell
    // and centred in its height. In a row 21 pixels high it starts (21 - 16) / 2 = 2 pixels below
    // the top.
    QImage DrawnIcon(const QImage& picture, int row)
    {
        const QRect cell = Cell(row, CRegList::kIconColumn);
        return picture.copy(cell.left(), cell.top() + (cell.height() - 16) / 2, 16, 16);
    }

    // These stand before list_, so they are set before the list is constructed and are destroyed
    // after it. A test that needs another value puts its own ScopedSetting over one of these for a
    // shorter scope.
    const ScopedSetting<int> modifyIcon_{ModifyListIcon, 1}, pureHtml_{DsAttachIconForPureHtml, 0},
        unreadColour_{EnUnreadItemColor, 0}, listColour_{EnableListColor, 0}, property_{EnThreadProperty, 0},
        threads_{ThreadViewFlag, 0}, active_{ListIsActiveFlag, 1}, userIcons_{EnListCicon, 0},
        english_{EngHeaderName, 0}, addressNames_{UseAdrNameForMlist, 0}, onlyNames_{DisplayOnlyNameOnList, 0},
        customDate_{CustomFormDateOnList, 0}, adjust_{AdjustTimeDifference, 0};
    // Given no new value here: it only holds the present folders, so that a test may assign to
    // DataFolders directly.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    CRegList list_;
    std::vector<MessageListRecord> records_;
};

TEST_F(RegListDrawing, MessageIconFollowsReadAttachmentAndReplyKind)
{
    struct Case {
        const char* name;
        quint8 read;
        quint8 attachment;
        quint8 replyState;
        int modifyListIcon;
        int entry;
    };
    // For reply kinds 1 and 2 the expected entries fit 16 + 4 * (kind - 1), plus 2 with an
    // attachment, plus 1 when unread: forwarded, unread and with attachment is 16 + 4 + 2 + 1 =
    // 23. Without a reply kind the order is the other way round, unread 0 and read 1. The last
    // case sets the two top bits beside kind 1 (0xC1) and must still give 16.
    const Case cases[] = {
        {"unread", 0, 0, 0, 1, 0},
        {"read", 1, 0, 0, 1, 1},
        {"unread with attachment", 0, 1, 0, 1, 2},
        {"read with attachment", 1, 1, 0, 1, 3},
        {"replied read", 1, 0, 1, 1, 16},
        {"replied unread", 0, 0, 1, 1, 17},
        {"replied read with attachment", 1, 1, 1, 1, 18},
        {"replied read with attachment, icons plain", 1, 1, 1, 0, 3},
        {"replied unread with attachment", 0, 1, 1, 1, 19},
        {"forwarded unread with attachment", 0, 1, 2, 1, 23},
        {"kind 3", 1, 0, 3, 1, 24},
        {"kind 3 with attachment", 0, 1, 3, 1, 25},
        {"kind 4", 0, 1, 4, 1, 26},
        {"replied, thread closed and unread ignored", 1, 0, 0xC1, 1, 16},
    };
    for (const Case& c : cases) {
        MessageListRecord record = Message(u"件名"_s, u"taro@example.jp"_s, 100, c.read);
        record.attachment = c.attachment;
        record.replyState = c.replyState;
        Fill({record});
        // Lives for one pass of the loop, so the case with plain icons does not carry its 0 over
        // to the cases after it.
        const ScopedSetting<int> modify(ModifyListIcon, c.modifyListIcon);
        EXPECT_EQ(list_.GetItemIcon(0), CRegList::IconTableEntry(c.entry)) << c.name;
    }
}

TEST_F(RegListDrawing, RowShowsTheIconOfItsEntry)
{
    MessageListRecord replied = Message(u"Re: 見積書の件"_s, u"suzuki@example.jp"_s, 5000);
    replied.attachment = 1;
    replied.replyState = 1;
    Fill({replied, Message(u"plain"_s, u"bob@example.com"_s, 10, 0)});
    QImage picture = Picture();
    EXPECT_EQ(DrawnIcon(picture, 0), ExpectedIcon(18));
    EXPECT_EQ(DrawnIcon(picture, 1), ExpectedIcon(0));
    // Guards the check that follows: if the two icons looked alike, the picture after the switch
    // would match entry 3 even if the list had ignored the setting.
    EXPECT_NE(ExpectedIcon(18), ExpectedIcon(3));

    const ScopedSetting<int> plain(ModifyListIcon, 0);
    list_.viewport()->update();
    picture = Picture();
    EXPECT_EQ(DrawnIcon(picture, 0), ExpectedIcon(3));
}

TEST_F(RegListDrawing, MessageWhoseOnlyAttachmentIsItsHtmlPartShowsNoAttachmentIcon)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ctx = folder.filePath(u"受信.ctx"_s);
    // The list is given the path of the .ctx file, while the message text lies in a folder of the
    // same base name beside it, as 受信/受信.mbx. That folder must exist before the file can be opened
    // for writing.
    QDir(folder.path()).mkpath(u"受信"_s);
    const QByteArray html
        = "From: a@example.jp\r\nSubject: html\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
          "<p>hello</p>\r\n";
    const QByteArray text = "From: a@example.jp\r\nSubject: text\r\nContent-Type: text/plain\r\n\r\nhello\r\n";
    // The message file holds UTF-16LE text; offsets and lengths count bytes.
    const auto wide = [](const QByteArray& ascii) {
        // The input is plain ASCII, so each byte becomes one UTF-16 unit and the result is exactly
        // twice as long; the lengths and offsets below rely on that. The QByteArray constructor
        // copies the data, so it may outlive the local string.
        const QString text = QString::fromLatin1(ascii);
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    QFile mbx(folder.filePath(u"受信/受信.mbx"_s));
    ASSERT_TRUE(mbx.open(QIODevice::WriteOnly));
    mbx.write(wide(html) + wide(text));
    // Closing flushes the data to disk, so the list finds the whole file when it reads the
    // messages back.
    mbx.close();
    MessageListRecord htmlRecord = Message(u"html"_s, u"a@example.jp"_s, quint32(html.size() * 2));
    htmlRecord.attachment = 1;
    MessageListRecord textRecord = Message(u"text"_s, u"a@example.jp"_s, quint32(text.size() * 2));
    // The two messages lie back to back, so the second begins where the first ends. Both records
    // claim an attachment, which leaves the content type in the message file as what tells them
    // apart.
    textRecord.offset = quint32(html.size() * 2);
    textRecord.attachment = 1;
    Fill({htmlRecord, textRecord});
    RegListTestAccess::SetFolder(list_, ctx);

    EXPECT_EQ(list_.GetItemIcon(0), CRegList::IconTableEntry(3));
    // With the switch on, the HTML message falls from entry 3 to entry 1, read without attachment.
    // The plain text message has to keep entry 3, which shows that the switch does not simply hide
    // every attachment icon.
    const ScopedSetting<int> pureHtml(DsAttachIconForPureHtml, 1);
    EXPECT_EQ(list_.GetItemIcon(0), CRegList::IconTableEntry(1));
    EXPECT_EQ(list_.GetItemIcon(1), CRegList::IconTableEntry(3));
}

TEST_F(RegListDrawing, CellTextsOfSizeDateAndSenderColumn)
{
    Fill({Message(u"a"_s, u"taro@example.jp"_s, 0), Message(u"b"_s, u"taro@example.jp"_s, 1),
          Message(u"c"_s, u"taro@example.jp"_s, 1024), Message(u"d"_s, u"taro@example.jp"_s, 1025),
          Message(u"e"_s, u"taro@example.jp"_s, 3 * 1024 * 1024)});
    // Sizes are shown in KB rounded up: 0 bytes stay 0, 1 and 1024 bytes both give 1, 1025 gives
    // 2, and 3 * 1024 * 1024 gives 3072.
    const char* sizes[] = {"0", "1", "1", "2", "3072"};
    for (int item = 0; item < 5; ++item) {
        QString subject, sender, date, size, lines;
        list_.GetCellTexts(item, &subject, &sender, &date, &size, &lines, item);
        EXPECT_EQ(size, QString::fromLatin1(sizes[item])) << item;
        EXPECT_EQ(date, u"24/03/05 07:08"_s);
        EXPECT_EQ(sender, u"taro@example.jp"_s);
    }
}

TEST_F(RegListDrawing, SenderColumnShowsRecipientInOutgoingAndReserveFolders)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Set before the account paths are asked for below, so that they are formed under the
    // temporary folder. The fixture's folders_ holds the earlier value.
    DataFolders.accountFolder = data.path() + u"/Account/"_s;
    const ScopedSetting<int> account(ActiveAccountIndex, 0);
    const QString first = GetAccountFolderPath(0);
    const QString second = GetAccountFolderPath(1);
    struct Case {
        QString folder;
        bool recipient;
    };
    // The reserve boxes of both accounts show the recipient, but a sent folder does so only for
    // the active account, which is 0 here. A folder below the sent folder with some other name
    // shows the sender as usual.
    const Case cases[] = {
        {first + u"送信.ctx"_s, true},
        {first + u"送信/待ち.ctx"_s, true},
        {first + u"送信/草稿.ctx"_s, true},
        {GetAccountReserveBoxPath(0), true},
        {GetAccountReserveBoxPath(1), true},
        {first + u"受信.ctx"_s, false},
        {first + u"送信/その他.ctx"_s, false},
        // Another account's sent folder is not the current account's.
        {second + u"送信.ctx"_s, false},
    };
    MessageListRecord record = Message(u"見積書"_s, u"山田 太郎 <taro@example.jp>"_s, 10);
    // The literal is split before the 0 because a hexadecimal escape takes in every hex digit that
    // follows: written as one piece, \x010 would be the single character 0x10. The expected cell
    // text ends before the first \x01.
    record.recipients
        = u"hanako@example.co.jp\x01\x01"
          u"0"_s;
    Fill({record});
    for (const Case& c : cases) {
        // The records are filled once and only the folder changes from case to case, so the sender
        // text has to be chosen when the cell is asked for, not when the list is filled.
        RegListTestAccess::SetFolder(list_, c.folder);
        QString subject, sender, date, size, lines;
        list_.GetCellTexts(0, &subject, &sender, &date, &size, &lines, 0);
        EXPECT_EQ(sender, c.recipient ? u"hanako@example.co.jp"_s : u"山田 太郎 <taro@example.jp>"_s)
            << c.folder.toStdString();
    }
}

TEST_F(RegListDrawing, ColumnTitlesInJapaneseOrEnglish)
{
    const QStringList japanese{u"件名"_s, u"差出人"_s, u"日付"_s, u"KB"_s};
    const QStringList english{u"Subject"_s, u"Sender"_s, u"Date"_s, u"KB"_s};
    for (int englishHeader : {0, 1}) {
        const ScopedSetting<int> names(EngHeaderName, englishHeader);
        // A new list is created under each setting, since the fixture's own list was already
        // created with the Japanese titles.
        CRegList list;
        list.OnCreate();
        for (int column = CRegList::kSubjectColumn; column <= CRegList::kSizeColumn; ++column)
            EXPECT_EQ(list.ListModel()->ColumnTitle(column),
                      (englishHeader ? english : japanese)[column - CRegList::kSubjectColumn]);
        // The mask drops any vertical alignment flag that comes along, so only the horizontal part
        // is compared.
        EXPECT_EQ(list.ListModel()
                          ->headerData(CRegList::kSizeColumn, Qt::Horizontal, Qt::TextAlignmentRole)
                          .value<Qt::Alignment>()
                      & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);
    }
}

TEST(FitTextWithEllipsis, CutsAtTheEndUntilTheDotsFit)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString text = u"来週の定例会議について (agenda attached)"_s;
    const int full = metrics.horizontalAdvance(text);
    // The widths include the edges: exactly full must leave the text whole, full - 1 is the first
    // that forces a cut, the width of the dots alone leaves no room for text, and 0 has no room
    // even for the dots.
    for (int width : {full, full + 10, full - 1, full / 2, metrics.horizontalAdvance(u"..."_s), 0}) {
        QString fitted = text;
        EXPECT_TRUE(FitTextWithEllipsis(metrics, &fitted, width));
        if (width >= full) {
            EXPECT_EQ(fitted, text);
            continue;
        }
        ASSERT_TRUE(fitted.endsWith(u"..."_s)) << width;
        // Takes the three dots off again, leaving the part of the text that was kept.
        const QString kept = fitted.chopped(3);
        EXPECT_TRUE(text.startsWith(kept)) << width;
        // It fits (unless even the dots alone do not), and one character more would not.
        if (!kept.isEmpty()) {
            EXPECT_LE(metrics.horizontalAdvance(fitted), width) << width;
        }
        if (kept.size() < text.size()) {
            EXPECT_GT(metrics.horizontalAdvance(text.left(kept.size() + 1) + u"..."_s), width) << width;
        }
    }
}

// The cut must be the longest prefix whose width with the dots fits, at every width, also where
// the characters' own advances differ from the laid-out text's (kerning pairs, combining marks,
// ligatures): found here the slow way, one prefix at a time. (Texts whose prefixes do not widen
// as they grow, as joined Arabic letters or a surrogate pair whose first half alone is drawn as
// a wider box, have no such one cut.)
TEST(FitTextWithEllipsis, CutsWhereTheLongestFittingPrefixEndsAtEveryWidth)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QStringList texts{
        u"来週の定例会議について (agenda attached)"_s,
        u"AVAVAVAV WAWAWA To Ty Yo LT ffi fl office"_s,
        u"Cafe\u0301 re\u0301sume\u0301 na\u0308ive co\u0300te"_s,
    };
    for (const QString& text : texts) {
        const int full = metrics.horizontalAdvance(text);
        for (int width = 0; width <= full; ++width) {
            QString fitted = text;
            ASSERT_TRUE(FitTextWithEllipsis(metrics, &fitted, width));
            if (width == full) {
                EXPECT_EQ(fitted, text);
                continue;
            }
            // Below the full width at least one character has to go, so the search starts one
            // short of the whole text. It stops at 0 at the latest, where the expected result is
            // the dots alone, even if they are too wide.
            qsizetype expected = text.size() - 1;
            while (expected > 0 && metrics.horizontalAdvance(text.left(expected) + u"..."_s) > width)
                --expected;
            EXPECT_EQ(fitted, text.left(expected) + u"..."_s) << qPrintable(text) << " at width " << width;
        }
    }
}

TEST_F(RegListDrawing, LongSubjectStaysInItsCellAndSizeIsRightAligned)
{
    // The subject column is made far narrower than its text to force a cut, and the size column
    // far wider than its text, so that left and right alignment can be told apart.
    list_.header()->resizeSection(CRegList::kSubjectColumn, 120);
    list_.header()->resizeSection(CRegList::kSizeColumn, 60);
    Fill({Message(u"とても長い件名がここに続きます。This subject is much wider than its column"_s, u"taro@example.jp"_s,
                  2048)});
    const QImage picture = Picture();
    const QColor base = list_.palette().color(QPalette::Base);

    const QRect subject = Cell(0, CRegList::kSubjectColumn);
    const auto [subjectFirst, subjectLast] = InkColumns(picture, subject, base);
    EXPECT_GE(subjectFirst, subject.left() + 2);
    EXPECT_LE(subjectLast, subject.right() - 2);
    // The cut text ends in three dots: the ink reaches near the end of the room.
    EXPECT_GT(subjectLast, subject.right() - 2 - QFontMetrics(list_.font()).horizontalAdvance(u"W"_s) * 2);

    const QRect size = Cell(0, CRegList::kSizeColumn);
    const auto [sizeFirst, sizeLast] = InkColumns(picture, size, base);
    EXPECT_LE(sizeLast, size.right() - 2);
    // The size of 2048 bytes is drawn as a short \"2\". Its ink must end 2 to 5 pixels before the
    // right edge, which leaves room for the glyph's own side bearing, and must start well away
    // from the left edge.
    EXPECT_GE(sizeLast, size.right() - 5);
    EXPECT_GT(sizeFirst, size.left() + 20);

    // A size column too narrow for its text starts it 2 pixels from the left edge.
    list_.header()->resizeSection(CRegList::kSizeColumn, 8);
    const QImage narrow = Picture();
    const QRect tight = Cell(0, CRegList::kSizeColumn);
    const auto [tightFirst, tightLast] = InkColumns(narrow, tight, base);
    (void)tightLast;
    // A cell this narrow may show no ink at all; InkColumns then gives -1 and there is no start to
    // check.
    if (tightFirst >= 0) {
        EXPECT_GE(tightFirst, tight.left() + 2);
    }
}

TEST_F(RegListDrawing, UnreadRowsAreBoldOrInTheUnreadColour)
{
    const QString subject = u"Weekly report 週報"_s;
    Fill({Message(subject, u"x@example.jp"_s, 10, 1), Message(subject, u"x@example.jp"_s, 10, 0)});
    const QColor base = list_.palette().color(QPalette::Base);
    const auto dark = [](QColor c) { return c.lightness() < 100; };
    QImage picture = Picture();
    const int readInk = CountPixels(picture, Cell(0, CRegList::kSubjectColumn), dark);
    const int unreadInk = CountPixels(picture, Cell(1, CRegList::kSubjectColumn), dark);
    // Makes sure that text was drawn at all. Both rows have the same subject, so the ten percent
    // more dark pixels asked for next can come from the heavier weight alone.
    EXPECT_GT(readInk, 20);
    EXPECT_GT(unreadInk, readInk + readInk / 10);

    // With the unread colour: the unread row keeps the plain weight in that colour.
    const ScopedSetting<int> colour(EnUnreadItemColor, 1), red(UnreadItemColor, 0x0000FF);
    list_.viewport()->update();
    picture = Picture();
    // The colour setting holds red in its low byte, so 0x0000FF is pure red. The limits leave room
    // for the blended pixels at the edges of the letters.
    const auto reddish = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    EXPECT_GT(CountPixels(picture, Cell(1, CRegList::kSubjectColumn), reddish), 10);
    EXPECT_EQ(CountPixels(picture, Cell(0, CRegList::kSubjectColumn), reddish), 0);
    (void)base;
}

TEST_F(RegListDrawing, BackgroundMarkKeepsNormalTextColourEvenWhenSelected)
{
    // The mark table is shared by the whole program, so a copy is kept and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test early.
    const MarkTable saved = TheMarkManager().Marks();
    MarkTable marks = saved;
    marks[2] = {1, 0x0080FFFF, 1, u"家族"_s, {}};  // a pale yellow that fills the row
    marks[0] = {1, 0x00FF0000, 0, u"至急"_s, {}};  // blue text
    TheMarkManager().CopyMarks(marks);
    MessageListRecord filled = Message(u"旅行の計画 Travel plan"_s, u"x@example.jp"_s, 10);
    // A record's mark number counts from 1, with 0 for no mark, so 3 refers to marks[2] and the 1
    // below to marks[0].
    filled.mark = 3;
    MessageListRecord text = Message(u"至急 urgent"_s, u"x@example.jp"_s, 10);
    text.mark = 1;
    Fill({filled, text});
    list_.selectionModel()->select(list_.ListModel()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QImage picture = Picture();
    // The mark's 0x0080FFFF has blue in the highest of its three bytes and red in the lowest,
    // which gives red FF, green FF and blue 80.
    const QColor yellow(0xFF, 0xFF, 0x80);
    const QColor normal = list_.palette().color(QPalette::Text);
    const QRect cell = Cell(0, CRegList::kSubjectColumn);
    // A pixel in the top right corner of the cell lies clear of the subject's letters, so it shows
    // the bare background.
    EXPECT_EQ(picture.pixelColor(cell.right() - 1, cell.top() + 1), yellow);
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
    };
    EXPECT_GT(CountPixels(picture, cell, [&](QColor c) { return near(c, normal); }), 10);
    // The row is selected, so any pixel close to the highlight colour would mean that the
    // selection had been painted over the mark's fill.
    EXPECT_EQ(CountPixels(picture, cell, [&](QColor c) { return near(c, list_.palette().color(QPalette::Highlight)); }),
              0);
    EXPECT_EQ(list_.GetTextColour(0, true), normal);
    EXPECT_EQ(list_.GetBackColour(0, true), yellow);
    // A text-coloured mark colours the text and leaves the background alone.
    EXPECT_EQ(list_.GetTextColour(1, false), QColor(0, 0, 0xFF));
    EXPECT_EQ(list_.GetBackColour(1, false), list_.palette().color(QPalette::Base));
    TheMarkManager().CopyMarks(saved);
}

TEST_F(RegListDrawing, SelectionIsGreyWhileTheListIsNotActive)
{
    Fill({Message(u"a"_s, u"x@example.jp"_s, 10)});
    const ScopedSetting<int> grey(ListGrayColor, 0x00C0C0C0), inactive(ListIsActiveFlag, 0);
    EXPECT_EQ(list_.GetBackColour(0, true), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(list_.GetTextColour(0, true), list_.palette().color(QPalette::Text));
    // The same selected row is asked about again with only the flag changed, so the colours must
    // be worked out at each call and not kept from the first.
    ListIsActiveFlag = 1;
    EXPECT_EQ(list_.GetBackColour(0, true), list_.palette().color(QPalette::Highlight));
    EXPECT_EQ(list_.GetTextColour(0, true), list_.palette().color(QPalette::HighlightedText));
}

TEST_F(RegListDrawing, ListMovesByKeyboard)
{
    std::vector<MessageListRecord> records;
    for (int i = 0; i < 200; ++i)
        records.push_back(Message(u"message "_s + QString::number(i), u"x@example.jp"_s, 10));
    Fill(records);
    list_.setFocus();
    list_.setCurrentIndex(list_.ListModel()->index(0, CRegList::kSubjectColumn));
    struct Step {
        Qt::Key key;
        std::function<bool(int)> lands;
        const char* name;
    };
    // The steps build on each other: each key starts from the row where the one before it ended.
    // Page down starts at 0 and page up at 199, and since the length of a page depends on the
    // font, they are only required to move more than one row and stop short of the far end.
    const Step steps[] = {
        {Qt::Key_Down, [](int row) { return row == 1; }, "down"},
        {Qt::Key_Up, [](int row) { return row == 0; }, "up"},
        {Qt::Key_PageDown, [](int row) { return row > 1 && row < 199; }, "page down"},
        {Qt::Key_End, [](int row) { return row == 199; }, "end"},
        {Qt::Key_PageUp, [](int row) { return row > 0 && row < 198; }, "page up"},
        {Qt::Key_Home, [](int row) { return row == 0; }, "home"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&list_, step.key);
        EXPECT_TRUE(step.lands(list_.currentIndex().row())) << step.name << " " << list_.currentIndex().row();
        // Moving the current row must take the selection along and leave no earlier row selected.
        EXPECT_EQ(list_.GetSelectedCount(), 1) << step.name;
    }
}

}  // namespace
