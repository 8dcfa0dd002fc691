// The message list's column widths in the settings (the three width sets, a dragged divider, the
// auto-size of a double-clicked divider) and the user's own list icons.
#include "views/list/reg_list.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "resources/list_images_widgets.h"
#include "support/scoped_setting.h"
#include "views/list/message_list_model.h"
#include "views/reg_list_test_access.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the panes around the list. The tests flip the two fields between calls, and
// OnColumnWidthChanged(), which is passed no wide flag, then stores into the set that fits the new
// pane state.
class CollapsedPanes : public ListNeighbours {
public:
    bool IsTreeColumnCollapsed() const override { return treeCollapsed; }
    bool IsSecondSplitterCollapsed() const override { return viewerCollapsed; }
    bool treeCollapsed = false;
    bool viewerCollapsed = false;
};

// Installs a ListNeighbours for one block and puts the previous one back on the way out. It holds
// plain pointers and owns nothing, so the object passed in must be declared before the scope and
// outlive it. Copying is barred because a second destructor would restore the old pointer again.
class ListNeighboursScope {
public:
    explicit ListNeighboursScope(ListNeighbours* neighbours) : previous_(SetListNeighbours(neighbours)) {}
    ~ListNeighboursScope() { SetListNeighbours(previous_); }
    ListNeighboursScope(const ListNeighboursScope&) = delete;
    ListNeighboursScope& operator=(const ListNeighboursScope&) = delete;

private:
    ListNeighbours* previous_;
};

// Builds a valid, read record in which only the subject varies. The valid flag matters: the
// auto-size search skips records where it is 0, which tests use by clearing it afterwards.
MessageListRecord Message(const QString& subject)
{
    MessageListRecord record;
    record.valid = 1;
    record.read = 1;
    record.subject = subject;
    record.from = u"taro@example.jp"_s;
    record.length = 100;
    return record;
}

// Every width setting kept and put back.
class RegListColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_.resize(1200, 300);
        ASSERT_EQ(list_.OnCreate(), 0);
        // Fixes a character at 8 pixels, so the expected widths don't depend on the machine's
        // font: 40 characters are 320 pixels, and 400 pixels are stored as 50.
        RegListTestAccess::SetCharacterWidth(list_, 8);
    }

    // A left-button press, move and release on the header's viewport.
    void DragHeader(int fromX, int toX)
    {
        // QHeaderView is a scroll area, so its mouse handling sits behind the viewport; events
        // sent there use the same coordinates as DividerX().
        QWidget* target = list_.header()->viewport();
        const int y = list_.header()->height() / 2;
        // The buttons argument is the state after the event, which is why the release passes
        // NoButton while the moves still report the left button held.
        const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, fromX, Qt::LeftButton);
        // Four equal moves, the last one exactly on toX. For a drag of 80 pixels they land 20, 40,
        // 60 and 80 pixels from the start.
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, fromX + (toX - fromX) * step / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, toX, Qt::NoButton);
        // Runs whatever the release left in the event queue, so callers can check the settings
        // straight away.
        QApplication::processEvents();
    }

    // The last pixel inside the section, which is within the header's resize grip. A section at 40
    // that is 320 wide gives 40 + 320 - 1 = 359.
    int DividerX(int column) const
    {
        return list_.header()->sectionViewportPosition(column) + list_.header()->sectionSize(column) - 1;
    }

    // Entries with a second argument also start from that value: side-by-side layout, thread
    // property, unread colour and user icons are all off unless a test turns them on.
    const ScopedSetting<int> s1_{IconCLen}, s2_{SubjectCLen}, s3_{SenderCLen}, s4_{DateCLen}, s5_{KbSizeCLen},
        w1_{IconCLen_Wide}, w2_{SubjectCLen_Wide}, w3_{SenderCLen_Wide}, w4_{DateCLen_Wide}, w5_{KbSizeCLen_Wide},
        r1_{IconCLen_River}, r2_{SubjectCLen_River}, r3_{SenderCLen_River}, r4_{DateCLen_River}, r5_{KbSizeCLen_River},
        base_{BaseIconItemPix}, extra_{ExIconItemPix}, river_{RiverTypeLayout, 0}, property_{EnThreadProperty, 0},
        unreadColour_{EnUnreadItemColor, 0}, userIcons_{EnListCicon, 0};
    // Declared after the settings, so it is constructed once they hold their starting values and
    // destroyed before they are put back.
    CRegList list_;
};

TEST_F(RegListColumns, WidthSetOfTheMoment)
{
    // Within each column the three sets hold different numbers, so a width read from the wrong set
    // fails the comparison.
    SubjectCLen = 40, SenderCLen = 36, DateCLen = 15, KbSizeCLen = 5;
    SubjectCLen_Wide = 46, SenderCLen_Wide = 42, DateCLen_Wide = 16, KbSizeCLen_Wide = 6;
    SubjectCLen_River = 30, SenderCLen_River = 20, DateCLen_River = 14, KbSizeCLen_River = 4;
    ExIconItemPix = 20;
    BaseIconItemPix = 24;
    struct Case {
        const char* name;
        int river;
        bool wide;
        std::array<int, 4> characters;
    };
    // The wide argument is tested against both layouts because it takes precedence: with river 1
    // and wide true, the subject gets 46 characters (368 pixels), not 30 (240 pixels).
    const Case cases[] = {
        {"plain", 0, false, {40, 36, 15, 5}},
        {"wide", 0, true, {46, 42, 16, 6}},
        {"side by side", 1, false, {30, 20, 14, 4}},
        {"wide wins over side by side", 1, true, {46, 42, 16, 6}},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> river(RiverTypeLayout, c.river);
        list_.ApplyColumnWidths(c.wide);
        EXPECT_EQ(list_.header()->sectionSize(CRegList::kThreadColumn), 20) << c.name;
        EXPECT_EQ(list_.header()->sectionSize(CRegList::kIconColumn), 24) << c.name;
        // Relies on subject, sender, date and size being consecutive columns, in the order of the
        // array.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(list_.header()->sectionSize(CRegList::kSubjectColumn + i), c.characters[size_t(i)] * 8)
                << c.name << " column " << CRegList::kSubjectColumn + i;
    }
}

TEST_F(RegListColumns, IconWidthsFromTheirSettings)
{
    // 2000 means the icon setting in characters, worked out once and kept; a thread column
    // outside 0..200 pixels gets 16.
    IconCLen = 3;
    // 3 characters of 8 pixels give 24, which replaces the 2000 in the setting itself, so a later
    // call finds a plain pixel width.
    BaseIconItemPix = 2000;
    // The first value past the upper limit; the replacement 16 is written back to the setting as
    // well.
    ExIconItemPix = 201;
    list_.ApplyColumnWidths(false);
    EXPECT_EQ(BaseIconItemPix, 24);
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kIconColumn), 24);
    EXPECT_EQ(ExIconItemPix, 16);
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kThreadColumn), 16);
}

TEST_F(RegListColumns, DraggedDividerStoresCharactersInTheSetInUse)
{
    CollapsedPanes panes;
    ListNeighboursScope scope(&panes);
    struct Case {
        const char* name;
        bool treeCollapsed;
        bool viewerCollapsed;
        int river;
        int* stored;
    };
    // Either collapsed pane selects the wide set. The viewer case also has river at 1, to show
    // that a collapsed pane outranks the side-by-side layout.
    const Case cases[] = {
        {"plain", false, false, 0, &SubjectCLen},
        {"tree collapsed", true, false, 0, &SubjectCLen_Wide},
        {"viewer collapsed", false, true, 1, &SubjectCLen_Wide},
        {"side by side", false, false, 1, &SubjectCLen_River},
    };
    for (const Case& c : cases) {
        // All three start at the same value, so the sum 50 + 7 + 7 = 64 below holds only if the
        // one expected setting changed.
        SubjectCLen = SubjectCLen_Wide = SubjectCLen_River = 7;
        panes.treeCollapsed = c.treeCollapsed;
        panes.viewerCollapsed = c.viewerCollapsed;
        const ScopedSetting<int> river(RiverTypeLayout, c.river);
        list_.header()->resizeSection(CRegList::kSubjectColumn, 400);
        // Called by hand because resizeSection() counts as a width set by the program, which isn't
        // stored on its own.
        list_.OnColumnWidthChanged(CRegList::kSubjectColumn);
        EXPECT_EQ(*c.stored, 50) << c.name;
        EXPECT_EQ(SubjectCLen + SubjectCLen_Wide + SubjectCLen_River, 50 + 7 + 7) << c.name;
    }
}

TEST_F(RegListColumns, MouseDragOfADividerStoresTheWidthOnceReleased)
{
    // The drag needs a header that is laid out and visible, since it is aimed at viewport
    // coordinates.
    list_.show();
    SubjectCLen = 40;
    list_.ApplyColumnWidths(false);
    const int divider = DividerX(CRegList::kSubjectColumn);
    // 40 characters are 320 pixels, so moving the divider by 80 makes the section 400 wide, or 50
    // characters.
    DragHeader(divider, divider + (400 - 320));
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kSubjectColumn), 400);
    EXPECT_EQ(SubjectCLen, 50);

    // Widths the program sets itself are not the user's.
    list_.header()->resizeSection(CRegList::kSubjectColumn, 160);
    // Gives a delayed store the chance to run before the check; 160 pixels would have turned the
    // 50 into 20.
    QApplication::processEvents();
    EXPECT_EQ(SubjectCLen, 50);
}

TEST_F(RegListColumns, IconColumnsStorePixelsAndCharacters)
{
    list_.header()->resizeSection(CRegList::kThreadColumn, 32);
    list_.OnColumnWidthChanged(CRegList::kThreadColumn);
    EXPECT_EQ(ExIconItemPix, 32);
    // The icon column keeps both units, and the character count is cut rather than rounded: 30 / 8
    // = 3.75 is stored as 3. The thread column above has pixels only.
    list_.header()->resizeSection(CRegList::kIconColumn, 30);
    list_.OnColumnWidthChanged(CRegList::kIconColumn);
    EXPECT_EQ(BaseIconItemPix, 30);
    EXPECT_EQ(IconCLen, 3);
}

TEST_F(RegListColumns, AutoSizeOfIconColumns)
{
    // The thread column has two fixed sizes, 32 pixels with EnThreadProperty on and 16 without,
    // and auto-sizing also stores the result.
    for (int property : {0, 1}) {
        const ScopedSetting<int> strip(EnThreadProperty, property);
        list_.AutoSizeColumn(CRegList::kThreadColumn);
        EXPECT_EQ(list_.header()->sectionSize(CRegList::kThreadColumn), property ? 32 : 16);
        EXPECT_EQ(ExIconItemPix, property ? 32 : 16);
    }
    // Starts away from the expected 3, so the check shows that auto-sizing wrote 24 / 8 back.
    IconCLen = 7;
    list_.AutoSizeColumn(CRegList::kIconColumn);
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kIconColumn), 24);
    EXPECT_EQ(BaseIconItemPix, 24);
    EXPECT_EQ(IconCLen, 3);
}

// The text to measure is picked by character count, not by pixels: ten narrow letters beat eight
// wide ones. Among equally long texts the upper row wins, and deleted rows don't count.
TEST_F(RegListColumns, AutoSizeMeasuresTheTextWithMostCharacters)
{
    const QFont bold = [&] {
        QFont font = list_.font();
        font.setBold(true);
        return font;
    }();
    const QFontMetrics metrics(bold);
    const QString wide = u"WWWWWWWW"_s;
    const QString narrowButLonger = u"iiiiiiiiii"_s;
    const QString sameLengthBelow = u"llllllllll"_s;
    const QString longSubject = QString(300, u'm');
    // Without this the test would prove nothing: if the ten letters were also the wider text,
    // choosing by pixels would give the same answer.
    ASSERT_GT(metrics.horizontalAdvance(wide), metrics.horizontalAdvance(narrowButLonger));

    // At 40 characters this would be the longest subject, so it would win if invalid records were
    // considered.
    MessageListRecord deleted = Message(QString(40, u'x'));
    deleted.valid = 0;
    const std::vector<MessageListRecord> records{Message(wide), Message(narrowButLonger), Message(sameLengthBelow),
                                                 deleted};
    RegListTestAccess::SetItems(list_, records);
    list_.AutoSizeColumn(CRegList::kSubjectColumn);
    // The column gets 8 pixels plus the bold text's advance plus 4; the setting then takes that
    // total divided by 8, with the remainder dropped.
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kSubjectColumn),
              8 + metrics.horizontalAdvance(narrowButLonger) + 4);
    EXPECT_EQ(SubjectCLen, (8 + metrics.horizontalAdvance(narrowButLonger) + 4) / 8);
    EXPECT_EQ(list_.FindLongestCellText(CRegList::kSubjectColumn), narrowButLonger);

    // Only the first 250 of the 300 characters are measured, which bounds the width a single long
    // subject can ask for.
    const std::vector<MessageListRecord> longOne{Message(longSubject)};
    RegListTestAccess::SetItems(list_, longOne);
    list_.AutoSizeColumn(CRegList::kSubjectColumn);
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kSubjectColumn),
              8 + metrics.horizontalAdvance(longSubject.left(250)) + 4);

    // With the unread colour the plain face is measured.
    const ScopedSetting<int> colour(EnUnreadItemColor, 1);
    list_.AutoSizeColumn(CRegList::kSubjectColumn);
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kSubjectColumn),
              8 + QFontMetrics(list_.font()).horizontalAdvance(longSubject.left(250)) + 4);
}

TEST_F(RegListColumns, AutoSizeLeavesAColumnWithoutTextAlone)
{
    for (int kind : {1, 6, -1})
        EXPECT_EQ(list_.FindLongestCellText(kind), QString()) << kind;
    // The two values deliberately disagree: storing the width of 123 pixels would turn the 9 into
    // 15, so an unwanted write shows up.
    list_.header()->resizeSection(CRegList::kSenderColumn, 123);
    SenderCLen = 9;
    list_.AutoSizeColumn(CRegList::kSenderColumn);  // no rows
    MessageListRecord deleted = Message(u"gone"_s);
    deleted.valid = 0;
    const std::vector<MessageListRecord> records{deleted};
    RegListTestAccess::SetItems(list_, records);
    list_.AutoSizeColumn(CRegList::kSubjectColumn);  // no valid item
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kSenderColumn), 123);
    EXPECT_EQ(SenderCLen, 9);
}

TEST_F(RegListColumns, DoubleClickOnADividerAutoSizes)
{
    list_.show();
    const std::vector<MessageListRecord> records{Message(u"週報"_s)};
    RegListTestAccess::SetItems(list_, records);
    // Makes the auto-size result 32 instead of the 16 that the fixture's setting would give.
    const ScopedSetting<int> strip(EnThreadProperty, 1);
    QWidget* target = list_.header()->viewport();
    const QPointF at(DividerX(CRegList::kThreadColumn), list_.header()->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Press, release, double-click, release is the order in which Qt delivers a real double-click;
    // the second press arrives as the double-click event itself.
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QApplication::sendEvent(target, &twice);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
    EXPECT_EQ(list_.header()->sectionSize(CRegList::kThreadColumn), 32);
    EXPECT_EQ(ExIconItemPix, 32);
}

// ---- The user's own icons ----

// A 16 x 16 8-bit bitmap (a whole 256-colour table) of one colour with a magenta corner, as a
// paint program saves one.
void WriteIconFile(const QString& path, QColor colour)
{
    QImage image(16, 16, QImage::Format_Indexed8);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    table[0] = colour.rgb();
    table[1] = qRgb(255, 0, 255);
    image.setColorTable(table);
    image.fill(0);
    // Index 1, the magenta, fills the 4 x 4 upper left corner and the rest keeps index 0. Tests
    // therefore read (8, 8) for the icon's colour and (1, 1) for transparency.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, 1);
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

// Gives each test an empty template folder of its own, with user icons switched on. There is no
// shared list: a test first writes its files and then creates the list that should pick them up.
class RegListUserIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        // The trailing slash is needed because the tests append file names directly to this path.
        DataFolders.templateFolder = data_.path() + u"/Template/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.templateFolder));
    }

    // The reference image for an entry, taken from a separate list created with user icons off, so
    // files already in the template folder don't affect it. The switch returns to its former value
    // when the function ends.
    static QImage Builtin(int entry)
    {
        CRegList plain;
        const ScopedSetting<int> off(EnListCicon, 0);
        plain.OnCreate();
        return plain.ListImage(CRegList::IconTableEntry(entry));
    }

    // Keeps the whole structure, because SetUp() points templateFolder into a temporary directory
    // that disappears with the fixture.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> userIcons_{EnListCicon, 1};
    QTemporaryDir data_;
};

TEST_F(RegListUserIcons, OnlyTheUnreadFileReplacesOnlyTheUnreadIcon)
{
    WriteIconFile(DataFolders.templateFolder + u"l_ur.bmp"_s, QColor(0, 128, 0));
    CRegList list;
    list.OnCreate();
    const QImage unread = list.ListImage(CRegList::IconTableEntry(0));
    ASSERT_EQ(unread.size(), QSize(16, 16));
    EXPECT_EQ(unread.pixelColor(8, 8), QColor(0, 128, 0));
    EXPECT_EQ(qAlpha(unread.pixel(1, 1)), 0) << "magenta is transparent";
    // Every other entry up to 33 must still match its built-in image, so one file can't spill over
    // to its neighbours.
    for (int entry = 1; entry < 34; ++entry)
        EXPECT_EQ(list.ListImage(CRegList::IconTableEntry(entry)), Builtin(entry)) << entry;
}

TEST_F(RegListUserIcons, SignatureFileServesBothKindThreeEntries)
{
    WriteIconFile(DataFolders.templateFolder + u"l_pgp_sign.bmp"_s, QColor(200, 0, 0));
    CRegList list;
    list.OnCreate();
    // One file feeds both entries. The comparison with the built-in image shows that the icon was
    // really replaced, and entry 26 marks where the file's effect ends.
    for (int entry : {24, 25}) {
        const QImage icon = list.ListImage(CRegList::IconTableEntry(entry));
        EXPECT_EQ(icon.pixelColor(8, 8), QColor(200, 0, 0)) << entry;
        EXPECT_NE(icon, Builtin(entry)) << entry;
    }
    EXPECT_EQ(list.ListImage(CRegList::IconTableEntry(26)), Builtin(26));
}

TEST_F(RegListUserIcons, FilesAreIgnoredWhenSwitchedOffOrUnreadable)
{
    WriteIconFile(DataFolders.templateFolder + u"l_ur.bmp"_s, QColor(0, 128, 0));
    QFile broken(DataFolders.templateFolder + u"l_r.bmp"_s);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Begins with the BM signature of a bitmap but has no usable header after it, so the file is
    // present and opens, yet can't be decoded; the list falls back to the built-in icon.
    broken.write("BM not really a bitmap");
    // Flushes the bytes to disk before the list looks for the file.
    broken.close();
    {
        CRegList list;
        list.OnCreate();
        EXPECT_EQ(list.ListImage(CRegList::IconTableEntry(1)), Builtin(1)) << "broken file";
    }
    // From here l_ur.bmp is still a good file, so only the switch can explain the built-in unread
    // icon.
    const ScopedSetting<int> off(EnListCicon, 0);
    CRegList list;
    list.OnCreate();
    EXPECT_EQ(list.ListImage(CRegList::IconTableEntry(0)), ListImageResource(kListIconUnread));
}

}  // namespace
