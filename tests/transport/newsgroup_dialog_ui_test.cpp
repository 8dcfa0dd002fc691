// The newsgroup window over a few thousand groups: the filter, the edits of the subscribed list,
// the properties, load and options dialogs, and what OK and Cancel hand back.
#include "transport/newsgroup_dialog.h"
#include "transport/newsgroup_load_dialog.h"
#include "transport/newsgroup_options_dialog.h"
#include "transport/newsgroup_properties_dialog.h"

#include "foundation/mailer_settings.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/news_lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Failures show the texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Controls carry their numeric id as object name, so tests reach them without the window's
// members. findChild() gives null when no child of that type has the name, so Control has to match
// the widget's class as well as the id.
template <typename Control>
Control* Find(QWidget* dialog, int id)
{
    return dialog->findChild<Control*>(QString::number(id));
}

// The box that refuses an author line is recognised by this exact text, so the two must be changed
// together.
const QString AddressSeparatorMessage = u"アドレス中に、半角空白やタブ、または , (カンマ)を含むことはできません。"_s;

// The groups the tests look for, among 3,000 others none of whose names holds their words.
const QStringList NamedGroups{u"fj.comp.lang.c++"_s, u"fj.comp.lang.perl"_s, u"japan.rec.games"_s, u"comp.lang.c"_s,
                              u"comp.lang.java"_s,   u"misc.test"_s,         u"japan.misc.test"_s};
// With the 7 named groups the window shows 3,007, the number its count label is checked against.
constexpr int kBulkGroups = 3000;

// A line holds name, last article, first article and a letter. Bulk group 0 becomes
// "alt.bulk.g0000 10 1 y", which the window shows as 10 - 1 + 1 = 10 articles. The named groups
// come last, in their given order, and the filter tests rely on that order.
QString ListText()
{
    QString text;
    for (int i = 0; i < kBulkGroups; ++i)
        text += u"alt.bulk.g%1 %2 1 y\r\n"_s.arg(i, 4, 10, QChar(u'0')).arg(i + 10);
    for (const QString& name : NamedGroups)
        text += name + u" 1200 1001 y\r\n"_s;
    return text;
}

// By default the group is subscribed, nothing has been received from it and both intervals are 0,
// as they are held in the upper flag bits.
NewsgroupRecord Record(const QString& name, qint32 next = 0, quint32 flags = kGroupSubscribed)
{
    NewsgroupRecord record;
    record.name = name;
    record.nextArticle = next;
    record.flags = flags;
    return record;
}

// The window stores its ten column widths when it closes; the tests put them back.
struct KeptColumnWidths {
    // Each setting is saved when the struct is made and written back when it goes, so it has to be
    // a member of a fixture whose tests close the window.
    ScopedSetting<int> groupName{NewsGNamePix}, first{NewsGTopNumPix}, last{NewsGLastNumPix},
        articles{NewsGArtCountPix}, subscribedName{NewsSCName2Pix}, lastNumber{NewsSCLastNumPix},
        format{NewsSCOnlyHeaderPix}, patrol{NewsSCTourHinPix}, periodic{NewsSCTRHinPix}, authors{NewsSCWIPix};
};

// A window opened on the list text and the records, without running it modally.
class NewsgroupWindowTest : public ::testing::Test {
protected:
    // The data has to be complete before OnInitDialog(), which fills the controls from it. The
    // window is not shown; tests that need the keyboard call ShowActive() afterwards.
    void Open(const std::vector<NewsgroupRecord>& records, const QString& listText = ListText())
    {
        dialog_ = std::make_unique<CNewsgDialog>();
        // The window asks this function whether Ctrl is held, and it reads ctrl_ anew at each
        // call, so Filter() can change the answer on an open window.
        dialog_->ctrlHeld = [this] { return ctrl_; };
        dialog_->data.serverName = u"news.example.ne.jp"_s;
        dialog_->data.listText = listText;
        dialog_->data.folderName = u"NewsGroup"_s;
        for (const NewsgroupRecord& record : records)
            dialog_->data.records[size_t(dialog_->data.recordCount++)] = record;
        dialog_->OnInitDialog();
    }
    QTableView* AllGroups() { return Find<QTableView>(dialog_.get(), CNewsgDialog::kAllGroupsListId); }
    QTreeWidget* Subscribed() { return Find<QTreeWidget>(dialog_.get(), CNewsgDialog::kSubscribedListId); }
    // Read from the table's model, so it gives the groups left by the filter, in the order the
    // table has them.
    QStringList ShownNames()
    {
        QStringList names;
        for (int row = 0; row < AllGroups()->model()->rowCount(); ++row)
            names << AllGroups()->model()->index(row, 0).data().toString();
        return names;
    }
    // Six texts: the mark ○ or × with the name, the last number received, the format, the patrol
    // interval, the periodic interval and a star when authors are listed.
    QStringList Row(int row)
    {
        QStringList texts;
        for (int column = 0; column < Subscribed()->columnCount(); ++column)
            texts << Subscribed()->topLevelItem(row)->text(column);
        return texts;
    }
    // Taken from the records and not from the widget, so a test can see whether the edited data
    // and the list on screen agree.
    QStringList Names()
    {
        QStringList names;
        for (int i = 0; i < dialog_->data.recordCount; ++i)
            names << dialog_->data.records[size_t(i)].name;
        return names;
    }
    // The names must be shown under the current filter. A missing one fails and leaves this
    // helper, not the test that called it, as ASSERT returns from the function it stands in.
    void SelectAllGroups(const QStringList& names)
    {
        AllGroups()->clearSelection();
        const QStringList shown = ShownNames();
        for (const QString& name : names) {
            const int row = int(shown.indexOf(name));
            ASSERT_GE(row, 0) << name.toStdString();
            AllGroups()->selectionModel()->select(AllGroups()->model()->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void SelectSubscribed(std::initializer_list<int> rows)
    {
        Subscribed()->clearSelection();
        for (int row : rows)
            Subscribed()->topLevelItem(row)->setSelected(true);
    }
    // ctrl_ is set first, because click() runs the window's handler before it returns.
    void Filter(const QString& text, bool ctrl)
    {
        ctrl_ = ctrl;
        Find<QLineEdit>(dialog_.get(), CNewsgDialog::kFilterId)->setText(text);
        Find<QPushButton>(dialog_.get(), CNewsgDialog::kShowId)->click();
    }

    KeptColumnWidths widths_;
    ScopedSetting<int> expand_{ExpandSubscList, 0};
    BeepCounter beeps_;
    bool ctrl_ = false;
    // Declared last, so destroyed first, while ctrl_, which its ctrlHeld function reads, and the
    // saved column widths still exist.
    std::unique_ptr<CNewsgDialog> dialog_;
};

// Two words must both occur in a name, in either order and any case: "LANG comp" finds
// fj.comp.lang.perl. With Ctrl one of them is enough.
TEST_F(NewsgroupWindowTest, FilterTakesTwoWordsAndCtrlForEither)
{
    Open({});
    EXPECT_EQ(dialog_->windowTitle(), u"ニュースグループ : news.example.ne.jp"_s);
    EXPECT_EQ(Find<QLabel>(dialog_.get(), CNewsgDialog::kShownCountId)->text(), u"[計 3,007]"_s);
    EXPECT_EQ(AllGroups()->model()->index(0, 3).data().toString(), u"10"_s) << "last - first + 1";

    struct Case {
        const char* name;
        QString text;
        bool ctrl;
        QStringList shown;
    } cases[] = {
        {"both words, any case",
         u"LANG comp"_s,
         false,
         {u"fj.comp.lang.c++"_s, u"fj.comp.lang.perl"_s, u"comp.lang.c"_s, u"comp.lang.java"_s}},
        {"blanks around and between", u"  japan   misc "_s, false, {u"japan.misc.test"_s}},
        {"Ctrl: either word", u"japan misc"_s, true, {u"japan.rec.games"_s, u"misc.test"_s, u"japan.misc.test"_s}},
        {"Ctrl with one word", u"c++"_s, true, {u"fj.comp.lang.c++"_s}},
        {"no match", u"nothing.here"_s, false, {}},
    };
    for (const Case& c : cases) {
        Filter(c.text, c.ctrl);
        EXPECT_EQ(ShownNames(), c.shown) << c.name;
        EXPECT_EQ(Find<QLabel>(dialog_.get(), CNewsgDialog::kShownCountId)->text(), u"[計 %1]"_s.arg(c.shown.size()))
            << c.name;
    }
    Filter(u"   "_s, false);
    EXPECT_EQ(dialog_->ShownCount(), kBulkGroups + NamedGroups.size()) << "only blanks shows every group";
    Filter(u"bulk"_s, false);
    EXPECT_EQ(dialog_->ShownCount(), kBulkGroups);
    // The first row is selected after a filter, so Add can follow at once; the run tests below use
    // this.
    EXPECT_TRUE(AllGroups()->selectionModel()->isRowSelected(0, {}));
}

// The window takes at most 200 records. With 199, adding two is refused as a whole with one beep,
// while adding one still fits. MISC.TEST does not stop misc.test from being added, so names are
// compared with case.
TEST_F(NewsgroupWindowTest, AddKeepsTheLimitAndTakesOnlyNewExactNames)
{
    std::vector<NewsgroupRecord> records;
    for (int i = 0; i < 198; ++i)
        records.push_back(Record(u"local.g%1"_s.arg(i)));
    records.push_back(Record(u"MISC.TEST"_s, 41, 0));
    Open(records);

    SelectAllGroups({u"comp.lang.c"_s, u"comp.lang.java"_s});
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kAddId)->click();
    EXPECT_EQ(beeps, 1) << "199 records and two more would reach 201";
    EXPECT_EQ(dialog_->data.recordCount, 199);

    SelectAllGroups({u"misc.test"_s});
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kAddId)->click();
    ASSERT_EQ(dialog_->data.recordCount, 200) << "a name differing only in case is another group";
    const NewsgroupRecord& added = dialog_->data.records[199];
    EXPECT_EQ(added.name, u"misc.test"_s);
    EXPECT_EQ(added.nextArticle, 0);
    EXPECT_EQ(added.flags, kGroupSubscribed);
    EXPECT_EQ(Row(199), (QStringList{u"○ misc.test"_s, u"0"_s, QString(), QString(), QString(), QString()}));
    EXPECT_TRUE(Subscribed()->topLevelItem(199)->isSelected());
    EXPECT_EQ(Find<QLabel>(dialog_.get(), CNewsgDialog::kRecordCountId)->text(), u"[計 200]"_s);
}

// Of the two names selected, the one already listed is passed over and the other is added. The
// listed record must not be replaced by a new one, or its next article 5 would go back to 0.
TEST_F(NewsgroupWindowTest, AnExactDuplicateIsNotAddedAndEnterInTheUpperListAdds)
{
    Open({Record(u"comp.lang.c"_s, 5)});
    ShowActive(dialog_.get());
    Filter(u"comp.lang"_s, false);
    SelectAllGroups({u"comp.lang.c"_s, u"comp.lang.java"_s});
    AllGroups()->setFocus();
    QTest::keyClick(AllGroups(), Qt::Key_Return);
    EXPECT_EQ(Names(), (QStringList{u"comp.lang.c"_s, u"comp.lang.java"_s}));
    EXPECT_EQ(dialog_->data.records[0].nextArticle, 5) << "the subscribed group keeps its place";
    EXPECT_TRUE(dialog_->isVisible());

    // Enter elsewhere does nothing, and never closes the window.
    auto* filter = Find<QLineEdit>(dialog_.get(), CNewsgDialog::kFilterId);
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(dialog_->data.recordCount, 2);
}

TEST_F(NewsgroupWindowTest, DeleteMoveAndSwitch)
{
    Open({Record(u"a.one"_s), Record(u"b.two"_s), Record(u"c.three"_s, 0, 0), Record(u"d.four"_s, 0, 0)});
    auto* up = Find<QPushButton>(dialog_.get(), CNewsgDialog::kUpId);
    auto* down = Find<QPushButton>(dialog_.get(), CNewsgDialog::kDownId);

    SelectSubscribed({1, 2});
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kDeleteId)->click();
    EXPECT_EQ(Names(), (QStringList{u"a.one"_s, u"d.four"_s}));
    // d.four moves up into row 1, where the first deleted record stood, and becomes the selection.
    EXPECT_TRUE(Subscribed()->topLevelItem(1)->isSelected());

    SelectSubscribed({0});
    up->click();
    SelectSubscribed({1});
    down->click();
    EXPECT_EQ(Names(), (QStringList{u"a.one"_s, u"d.four"_s})) << "the ends stay";
    // Row 1 is still selected from the move down that did nothing, so this lifts d.four above
    // a.one, and the selection goes with it.
    up->click();
    EXPECT_EQ(Names(), (QStringList{u"d.four"_s, u"a.one"_s}));
    EXPECT_TRUE(Subscribed()->topLevelItem(0)->isSelected());
    EXPECT_EQ(Row(0)[0], u"× d.four"_s);

    // The new state is the opposite of the first selected group's, for all of them.
    SelectSubscribed({0, 1});
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kSwitchId)->click();
    // d.four was switched off, so the new state is on. a.one was on already and stays on instead
    // of being turned over.
    EXPECT_EQ(Row(0)[0], u"○ d.four"_s);
    EXPECT_EQ(Row(1)[0], u"○ a.one"_s);
    EXPECT_TRUE(IsGroupSubscribed(dialog_->data.records.data(), 1));
}

// The column shows the last number received, the record holds the next one to receive: 1234 shows
// as 1233, and typing 500 stores 501. 0 is the exception and stays 0 both ways. 2147483647 is
// refused, as adding 1 would pass the range of qint32.
TEST_F(NewsgroupWindowTest, EnterEditsTheLastNumberInPlace)
{
    Open({Record(u"japan.rec.games"_s, 1234), Record(u"misc.test"_s)}, QString());
    ShowActive(dialog_.get());
    struct Case {
        const char* name;
        QString typed;
        qint32 next;
        QString shown;
        int beeps;
    } cases[] = {
        {"500 is received up to 500", u"500"_s, 501, u"500"_s, 0},
        {"0 is never received", u"0"_s, 0, u"0"_s, 0},
        {"leading blanks and a sign", u"  +77"_s, 78, u"77"_s, 0},
        {"not a number reads as 0", u"abc"_s, 0, u"0"_s, 0},
        {"negative", u"-1"_s, 1234, u"1233"_s, 1},
        {"too large", u"2147483647"_s, 1234, u"1233"_s, 1},
    };
    for (const Case& c : cases) {
        // Only the record is set back here, not the text in the row. After a refused entry the row
        // must show 1233, so it has to be drawn from the record again.
        dialog_->data.records[0].nextArticle = 1234;
        SelectSubscribed({0});
        Subscribed()->setFocus();
        beeps = 0;
        QTest::keyClick(Subscribed(), Qt::Key_Return);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor) << c.name;
        EXPECT_EQ(editor->text(), u"1233"_s) << c.name;
        editor->setText(c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the editor hands its text over queued
        EXPECT_EQ(dialog_->data.records[0].nextArticle, c.next) << c.name;
        EXPECT_EQ(Row(0)[1], c.shown) << c.name;
        EXPECT_EQ(Row(0)[0], u"○ japan.rec.games"_s) << c.name;
        EXPECT_EQ(beeps, c.beeps) << c.name;
        EXPECT_TRUE(dialog_->isVisible()) << c.name;
    }
    // With two rows selected Enter starts nothing.
    SelectSubscribed({0, 1});
    QTest::keyClick(Subscribed(), Qt::Key_Return);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
}

// Over several groups the dialog shows a value when they agree and leaves it blank when they
// differ. Here patrol is 5 in all three, while the format differs and periodic is 0, 3 and 0. A
// field left blank changes nothing on OK.
TEST_F(NewsgroupWindowTest, PropertiesOverSeveralGroups)
{
    NewsgroupRecord headers = Record(u"fj.comp.lang.c++"_s, 0, kGroupSubscribed | kGroupHeadersOnly);
    NewsgroupRecord whole = Record(u"japan.rec.games"_s);
    NewsgroupRecord third = Record(u"misc.test"_s);
    // The interval functions take an array and an index; a single record is an array of one, at
    // index 0.
    for (NewsgroupRecord* record : {&headers, &whole, &third})
        SetPatrolInterval(record, 0, 5);
    SetPeriodicInterval(&whole, 0, 3);
    whole.watchAuthors = u"taro@example.co.jp"_s;
    Open({headers, whole, third});
    EXPECT_EQ(Row(0)[3], u"1/5"_s);
    EXPECT_EQ(Row(1)[5], u" *"_s);

    SelectSubscribed({0, 1, 2});
    {
        // Declared before the click, because the click returns only after the properties dialog
        // has closed. The driver runs the function inside that modal loop and then accepts.
        ModalDialogDriver driver(
            [](QDialog* properties) {
                EXPECT_EQ(properties->windowTitle(), u"プロパティ : fj.comp.lang.c++, japan.rec.games, ..."_s);
                EXPECT_EQ(Find<QComboBox>(properties, CNewsgPropDialog::kReadFormatId)->currentIndex(), 0);
                EXPECT_EQ(Find<QLineEdit>(properties, CNewsgPropDialog::kPatrolId)->text(), u"5"_s);
                EXPECT_EQ(Find<QLineEdit>(properties, CNewsgPropDialog::kPeriodicId)->text(), QString());
                EXPECT_FALSE(Find<QPlainTextEdit>(properties, CNewsgPropDialog::kWatchId)->isEnabled());
                Find<QLineEdit>(properties, CNewsgPropDialog::kPatrolId)->setText(u"120"_s);
            },
            ModalDialogDriver::Then::Accept);
        Find<QPushButton>(dialog_.get(), CNewsgDialog::kPropertiesId)->click();
        ASSERT_EQ(driver.inspected, 1);
    }
    // Points into the window's own array, so the checks after the second dialog see its changes
    // through the same pointer.
    const NewsgroupRecord* records = dialog_->data.records.data();
    EXPECT_TRUE(HasGroupFlag(records, 0, kGroupHeadersOnly)) << "the blank format changes nothing";
    EXPECT_FALSE(HasGroupFlag(records, 1, kGroupHeadersOnly));
    EXPECT_EQ(GetPeriodicInterval(records, 1), 3) << "an empty interval changes nothing";
    // 120 means never and shows as X in the patrol column.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Row(row)[3], u"X"_s) << row;

    SelectSubscribed({1});
    {
        ModalDialogDriver driver(
            [](QDialog* properties) {
                EXPECT_EQ(properties->windowTitle(), u"プロパティ : japan.rec.games"_s);
                EXPECT_EQ(Find<QComboBox>(properties, CNewsgPropDialog::kReadFormatId)->currentIndex(), 2);
                auto* watch = Find<QPlainTextEdit>(properties, CNewsgPropDialog::kWatchId);
                // One author per line, with a line end after the last, while the record keeps them
                // joined by commas.
                EXPECT_EQ(watch->toPlainText(), u"taro@example.co.jp\n"_s);
                watch->setPlainText(u"hanako@example.ne.jp\n"_s);
                Find<QComboBox>(properties, CNewsgPropDialog::kReadFormatId)->setCurrentIndex(1);
                Find<QLineEdit>(properties, CNewsgPropDialog::kPatrolId)->setText(u"1"_s);
            },
            ModalDialogDriver::Then::Accept);
        Find<QPushButton>(dialog_.get(), CNewsgDialog::kPropertiesId)->click();
    }
    // Patrol 1 means each round and shows as nothing; periodic 3, left alone in the dialog, still
    // shows as 1/3.
    EXPECT_EQ(Row(1), (QStringList{u"○ japan.rec.games"_s, u"0"_s, u"ヘッダのみ"_s, QString(), u"1/3"_s, u" *"_s}));
    EXPECT_EQ(records[1].watchAuthors, u"hanako@example.ne.jp"_s);
}

TEST_F(NewsgroupWindowTest, ExpandHidesTheUpperHalfAndColumnWidthsAreKept)
{
    // Set before Open, so the window starts with known widths; the fixture has already saved the
    // earlier values.
    NewsGNamePix = 316;
    NewsSCWIPix = 40;
    Open({Record(u"misc.test"_s)});
    auto* expand = Find<QPushButton>(dialog_.get(), CNewsgDialog::kExpandId);
    expand->click();
    EXPECT_EQ(ExpandSubscList, 1);
    EXPECT_EQ(expand->text(), u"戻す(&E)"_s);
    // The window was never shown, so isVisible() would be false for its controls. isVisibleTo()
    // asks whether a control would show if the window did.
    EXPECT_TRUE(AllGroups()->isHidden() || !AllGroups()->isVisibleTo(dialog_.get()));
    EXPECT_FALSE(Find<QLineEdit>(dialog_.get(), CNewsgDialog::kFilterId)->isVisibleTo(dialog_.get()));
    expand->click();
    EXPECT_EQ(ExpandSubscList, 0);
    EXPECT_EQ(expand->text(), u"拡大(&E)"_s);
    EXPECT_TRUE(AllGroups()->isVisibleTo(dialog_.get()));

    AllGroups()->horizontalHeader()->resizeSection(0, 280);
    Subscribed()->header()->resizeSection(5, 55);
    // Closing is what stores the widths, and Cancel is enough for it.
    dialog_->reject();
    EXPECT_EQ(NewsGNamePix, 280);
    EXPECT_EQ(NewsSCWIPix, 55);
}

// The focus starts at the filter, and twenty steps name each control once, down to Cancel. A
// control added to the window needs its place in this list.
TEST_F(NewsgroupWindowTest, TabVisitsTheControlsInReadingOrder)
{
    Open({Record(u"misc.test"_s)});
    ShowActive(dialog_.get());
    Find<QLineEdit>(dialog_.get(), CNewsgDialog::kFilterId)->setFocus();
    EXPECT_EQ(TabOrder(dialog_.get(), 20), (QList<int>{CNewsgDialog::kFilterId,
                                                       CNewsgDialog::kShowId,
                                                       CNewsgDialog::kKindId,
                                                       CNewsgDialog::kAllGroupsListId,
                                                       CNewsgDialog::kLoadId,
                                                       CNewsgDialog::kSortId,
                                                       CNewsgDialog::kAddId,
                                                       CNewsgDialog::kSubscribedListId,
                                                       CNewsgDialog::kDeleteId,
                                                       CNewsgDialog::kUpId,
                                                       CNewsgDialog::kDownId,
                                                       CNewsgDialog::kSwitchId,
                                                       CNewsgDialog::kPropertiesId,
                                                       CNewsgDialog::kAddressBookId,
                                                       CNewsgDialog::kOptionsId,
                                                       CNewsgDialog::kExpandId,
                                                       CNewsgDialog::kCreateFoldersId,
                                                       CNewsgDialog::kFolderNameId,
                                                       CNewsgDialog::kOkId,
                                                       CNewsgDialog::kCancelId}));
    // An access key reaches its button: Alt+D deletes the selected group.
    SelectSubscribed({0});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    // A button's access key clicks it as the mouse would, released a moment later.
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog_->data.recordCount == 0; }, 2000));
}

// The window run as the frame runs it, through the installed runner.
class NewsgroupWindowRun : public ::testing::Test {
protected:
    // The runner is set to null first to learn the one in place before; the install then puts in
    // the window's own. In the other order TearDown() would bring back the window's runner.
    void SetUp() override
    {
        previous_ = SetNewsgroupDialogRunner(nullptr);
        InstallNewsgroupDialog();
        data_.serverName = u"news.example.com"_s;
        data_.listText = ListText();
        data_.folderName = u"NewsGroup"_s;
        data_.records[0] = Record(u"comp.lang.c"_s, 10);
        data_.recordCount = 1;
    }
    void TearDown() override { SetNewsgroupDialogRunner(previous_); }

    NewsgroupDialogRunner previous_ = nullptr;
    NewsgroupDialogData data_;
    KeptColumnWidths widths_;
    ScopedSetting<int> expand_{ExpandSubscList, 0};
    BeepCounter beeps_;
};

// With no runner there is no window to ask, and the caller gets the same answer as for Cancel.
TEST_F(NewsgroupWindowRun, WithoutAWindowTheAnswerIsCancel)
{
    SetNewsgroupDialogRunner(nullptr);
    EXPECT_FALSE(RunNewsgroupDialog(data_));
}

// The same edits are made twice, ended once with Cancel and once with OK. The window works on data
// of its own, so data_ changes with OK alone.
TEST_F(NewsgroupWindowRun, CancelLeavesTheDataAndOkHandsTheEditsBack)
{
    const auto edit = [](QDialog* window) {
        auto* dialog = static_cast<CNewsgDialog*>(window);
        // Set while the window runs, and null again after either ending.
        EXPECT_EQ(ActiveNewsgroupDialog, dialog);
        dialog->Filter(u"misc.test"_s);
        // The filter has selected its first row. misc.test comes before japan.misc.test in the
        // list text, so Add takes misc.test alone.
        Find<QPushButton>(dialog, CNewsgDialog::kAddId)->click();
        Find<QCheckBox>(dialog, CNewsgDialog::kCreateFoldersId)->setChecked(false);
        Find<QLineEdit>(dialog, CNewsgDialog::kFolderNameId)->setText(u"  ニュース  "_s);
    };
    {
        ModalDialogDriver driver([&](QDialog* window) {
            edit(window);
            Find<QPushButton>(window, CNewsgDialog::kCancelId)->click();
        });
        EXPECT_FALSE(RunNewsgroupDialog(data_));
        EXPECT_EQ(driver.inspected, 1);
    }
    EXPECT_EQ(data_.recordCount, 1);
    EXPECT_EQ(data_.folderName, u"NewsGroup"_s);
    EXPECT_EQ(data_.createFolders, 1);
    EXPECT_EQ(ActiveNewsgroupDialog, nullptr);
    {
        ModalDialogDriver driver([&](QDialog* window) {
            edit(window);
            Find<QPushButton>(window, CNewsgDialog::kOkId)->click();
        });
        EXPECT_TRUE(RunNewsgroupDialog(data_));
    }
    EXPECT_EQ(data_.recordCount, 2);
    EXPECT_EQ(data_.records[1].name, u"misc.test"_s);
    // OK cuts off the blanks around the name.
    EXPECT_EQ(data_.folderName, u"ニュース"_s);
    EXPECT_EQ(data_.createFolders, 0);
    EXPECT_EQ(data_.loadRequested, 0);
    EXPECT_EQ(ActiveNewsgroupDialog, nullptr);
}

// A name of blanks, one with a slash or a colon and one of 51 characters are each refused with one
// beep. The window stays open with the whole text selected for retyping.
TEST_F(NewsgroupWindowRun, OkRefusesABadFolderName)
{
    const QString names[] = {u"   "_s, u"News/Group"_s, u"a:b"_s, QString(51, u'x')};
    for (const QString& name : names) {
        beeps = 0;
        ModalDialogDriver driver([&](QDialog* window) {
            auto* folder = Find<QLineEdit>(window, CNewsgDialog::kFolderNameId);
            // Raises the edit's own length limit, so that the 51 characters reach the check in OK
            // uncut.
            folder->setMaxLength(100);
            folder->setText(name);
            Find<QPushButton>(window, CNewsgDialog::kOkId)->click();
            EXPECT_TRUE(window->isVisible()) << name.toStdString();
            EXPECT_EQ(folder->selectedText(), folder->text()) << name.toStdString();
            // The refused OK leaves the modal loop running; without this RunNewsgroupDialog()
            // would not return.
            window->reject();
        });
        EXPECT_FALSE(RunNewsgroupDialog(data_)) << name.toStdString();
        EXPECT_EQ(beeps, 1) << name.toStdString();
    }
}

// The driver is called for both modal windows: first for the newsgroup window, whose Load button
// opens the second, then for the load dialog. Accepting the load dialog also closes the window
// behind it with OK, and loadRequested tells the caller what was asked for.
TEST_F(NewsgroupWindowRun, LoadFromTheServerClosesWithOk)
{
    data_.newGroupsDate = u"20240115"_s;
    ModalDialogDriver driver([&](QDialog* window) {
        // The load dialog is told from the window behind it by its template id, which it carries
        // as object name.
        if (window->objectName() == QString::number(CNewsgLoadDialog::kTemplateId)) {
            EXPECT_EQ(Find<QLineEdit>(window, CNewsgLoadDialog::kDateId)->text(), u"2024/01/15"_s);
            Find<QRadioButton>(window, CNewsgLoadDialog::kNewGroupsId)->click();
            Find<QLineEdit>(window, CNewsgLoadDialog::kDateId)->setText(u"2024/02/29"_s);
            window->accept();
            return;
        }
        Find<QPushButton>(window, CNewsgDialog::kLoadId)->click();
    });
    EXPECT_TRUE(RunNewsgroupDialog(data_));
    EXPECT_EQ(driver.inspected, 2);
    EXPECT_EQ(data_.loadRequested, 1);
    EXPECT_EQ(data_.loadNewGroups, 1);
    EXPECT_EQ(data_.showingNewGroups, 1);
    // Dates are kept as eight digits and shown with slashes: 2024/02/29 was typed for this one.
    EXPECT_EQ(data_.newGroupsDate, u"20240229"_s);
}

// The frame's side of the kind change, the sort and the address book, as a fake.
class FakeNewsgroupServices : public NewsgroupWindowServices {
public:
    // Out of order, so that the sort has something to change.
    QString ReadAllGroupsListText(int) override { return u"b.x 2 1 y\r\nA.y 2 1 y\r\n"_s; }
    QString ReadRecentGroupsListText(int) override { return u"japan.new 5 1 y\r\n"_s; }
    void SortAllGroupsListFile(int, QString* text) override { *text = u"A.y 2 1 y\r\nb.x 2 1 y\r\n"_s; }
    void SortRecentGroupsListFile(int, QString*) override {}
    void AddAddressToBook(const QStringList& names, const QStringList& addresses) override
    {
        bookNames = names;
        bookAddresses = addresses;
    }
    QStringList bookNames;
    QStringList bookAddresses;
};

TEST_F(NewsgroupWindowTest, KindChangeSortAndAddressBookGoThroughTheFrame)
{
    FakeNewsgroupServices services;
    NewsgroupWindowServices* previous = SetNewsgroupWindowServices(&services);
    Open({});
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kAddressBookId)->click();
    EXPECT_EQ(beeps, 1) << "an empty list is not registered";

    auto* kind = Find<QComboBox>(dialog_.get(), CNewsgDialog::kKindId);
    kind->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // test emits it.
    emit kind->activated(1);
    EXPECT_EQ(ShownNames(), QStringList{u"japan.new"_s});
    EXPECT_EQ(dialog_->data.showingNewGroups, 1);
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    EXPECT_EQ(ShownNames(), (QStringList{u"b.x"_s, u"A.y"_s}));
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kSortId)->click();
    EXPECT_EQ(ShownNames(), (QStringList{u"A.y"_s, u"b.x"_s}));

    SelectAllGroups({u"A.y"_s, u"b.x"_s});
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kAddId)->click();
    Find<QPushButton>(dialog_.get(), CNewsgDialog::kAddressBookId)->click();
    EXPECT_EQ(services.bookAddresses, (QStringList{u"A.y"_s, u"b.x"_s}));
    // Each address comes with an empty name, which keeps the two lists equally long.
    EXPECT_EQ(services.bookNames, (QStringList{QString(), QString()}));
    // services is local to this test while the window lives as long as the fixture, so the earlier
    // services are put back before the end.
    SetNewsgroupWindowServices(previous);
}

// ---- The load dialog

TEST(NewsgroupLoadDialog, RefusesDatesTheCalendarLacks)
{
    // Years run from 1950 to 2050 and the day must exist: 29 February passes in 2024 and fails in
    // 2023. Dashes are taken as well as slashes, and an accepted date is stored as eight digits.
    struct Case {
        QString typed;
        QString date;  // empty: refused
    } cases[] = {
        {u"2024/02/29"_s, u"20240229"_s}, {u"2024/02/30"_s, QString()},     {u"2023/02/29"_s, QString()},
        {u"2049/13/01"_s, QString()},     {u"24/01/01"_s, QString()},       {u"1949/12/31"_s, QString()},
        {u"1950/01/01"_s, u"19500101"_s}, {u"2050-12-31"_s, u"20501231"_s}, {u"2051/01/01"_s, QString()},
        {u"2024/04/31"_s, QString()},     {u"2024/1a/01"_s, QString()},
    };
    for (const Case& c : cases) {
        BeepCounter counter;
        CNewsgLoadDialog dialog;
        dialog.kind = CNewsgLoadDialog::NewGroups;
        dialog.date = u"20200101"_s;
        dialog.OnInitDialog();
        auto* date = Find<QLineEdit>(&dialog, CNewsgLoadDialog::kDateId);
        date->setText(c.typed);
        dialog.accept();
        if (c.date.isEmpty()) {
            EXPECT_NE(dialog.result(), QDialog::Accepted) << c.typed.toStdString();
            EXPECT_EQ(beeps, 1) << c.typed.toStdString();
            EXPECT_EQ(date->selectedText(), c.typed) << c.typed.toStdString();
            EXPECT_EQ(dialog.date, u"20200101"_s);
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed.toStdString();
            EXPECT_EQ(dialog.date, c.date);
        }
    }
}

// The date edit is off at first and comes on with the choice of new groups. "2024/1/05" has nine
// characters, so it is not taken for a stored date of eight digits and is not reformatted. An
// empty edit is accepted and is not read as a date.
TEST(NewsgroupLoadDialog, TheDateFollowsTheKind)
{
    CNewsgLoadDialog dialog;
    dialog.date = u"2024/1/05"_s;
    dialog.OnInitDialog();
    auto* date = Find<QLineEdit>(&dialog, CNewsgLoadDialog::kDateId);
    EXPECT_EQ(date->text(), u"2024/1/05"_s) << "not eight characters: shown as it is";
    EXPECT_FALSE(date->isEnabled());
    Find<QRadioButton>(&dialog, CNewsgLoadDialog::kNewGroupsId)->click();
    EXPECT_TRUE(date->isEnabled());
    date->clear();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.kind, CNewsgLoadDialog::NewGroups);
    EXPECT_EQ(dialog.date, u"2024/1/05"_s) << "an empty edit leaves the date";
}

// ---- The options dialog

TEST(NewsgroupOptionsDialog, MarksAndTheZeroStartCount)
{
    // Catches the message boxes, so that a refusal does not wait for a user.
    ModalRecorder boxes;
    CNewsgOptDialog dialog;
    dialog.markIndex = 3;
    dialog.zeroStartCount = 250;
    dialog.zeroStartType = 1;
    dialog.OnInitDialog();
    auto* marks = Find<QComboBox>(&dialog, CNewsgOptDialog::kMarkId);
    EXPECT_EQ(marks->count(), 9);
    EXPECT_EQ(marks->itemText(0), u"すべてのマーク"_s);
    EXPECT_EQ(marks->currentIndex(), 3);
    EXPECT_TRUE(Find<QRadioButton>(&dialog, CNewsgOptDialog::kLatestId)->isChecked());
    auto* count = Find<QLineEdit>(&dialog, CNewsgOptDialog::kZeroCountId);
    EXPECT_EQ(count->text(), u"250"_s);
    // 9 is too small, 30001 is one past the accepted 30000, and "many" is no number. Each refusal
    // shows one box, which makes the 3 below, and the dialog stays usable for the entry that is
    // accepted.
    for (const QString& refused : {u"9"_s, u"30001"_s, u"many"_s}) {
        count->setText(refused);
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << refused.toStdString();
    }
    EXPECT_EQ(boxes.count(), 3);
    count->setText(u"30000"_s);
    Find<QRadioButton>(&dialog, CNewsgOptDialog::kFromFirstId)->setChecked(true);
    Find<QCheckBox>(&dialog, CNewsgOptDialog::kCrossPostsId)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.zeroStartCount, 30000);
    EXPECT_EQ(dialog.zeroStartType, 0);
    EXPECT_EQ(dialog.crossPostsRead, 1);
}

// ---- The properties dialog

class NewsgroupPropertiesTest : public ::testing::Test {
protected:
    // Author lists are edited for one group at a time, hence singleGroup. Fields such as fixedMode
    // must be set before this call, as OnInitDialog() reads them.
    void OpenSingle(const QString& watch, const QString& ignore)
    {
        dialog_.singleGroup = 1;
        dialog_.readFormat = CNewsgPropDialog::FormatWhole;
        dialog_.watchAuthors = watch;
        dialog_.ignoreAuthors = ignore;
        dialog_.OnInitDialog();
    }
    QPlainTextEdit* Watch() { return Find<QPlainTextEdit>(&dialog_, CNewsgPropDialog::kWatchId); }
    QPlainTextEdit* Ignore() { return Find<QPlainTextEdit>(&dialog_, CNewsgPropDialog::kIgnoreId); }
    bool Ok()
    {
        // A refused accept() leaves the result alone, so an Accepted from an earlier call has to
        // be cleared first.
        dialog_.setResult(0);
        dialog_.accept();
        return dialog_.result() == QDialog::Accepted;
    }

    ModalRecorder boxes_;
    BeepCounter beeps_;
    CNewsgPropDialog dialog_;
};

TEST_F(NewsgroupPropertiesTest, AuthorLinesAreCheckedAndJoined)
{
    OpenSingle(u"\"山田 太郎\"@example.jp, jiro@example.jp"_s, QString());
    EXPECT_EQ(Watch()->toPlainText(), u"山田 太郎@example.jp\njiro@example.jp\n"_s)
        << "split at commas and blanks, quotes honoured";
    struct Case {
        const char* name;
        QString watch;
        QString ignore;
        bool message;       // 59746 instead of a beep
        QString watchList;  // when accepted
    } cases[] = {
        {"comma and blank on one line", u"taro@example.co.jp, hanako@example.ne.jp"_s, QString(), true, {}},
        {"tab inside", u"taro@\texample.co.jp"_s, QString(), true, {}},
        {"in the ignore list", QString(), u"spam er@example.com"_s, true, {}},
        {"watch over 2048", QString(2049, u'a'), QString(), false, {}},
        {"101 lines", (u"a@b.jp\n"_s).repeated(101), QString(), false, {}},
        {"both over 2048", QString(1500, u'a'), QString(600, u'b'), false, {}},
        {"two lines, blank lines skipped", u"  taro@example.co.jp \n\n\nhanako@example.ne.jp\n"_s, QString(), false,
         u"taro@example.co.jp,hanako@example.ne.jp"_s},
    };
    for (const Case& c : cases) {
        // The recorder keeps counting through the table, so the difference belongs to this case;
        // beeps is simply set to 0.
        const int boxesBefore = boxes_.count();
        beeps = 0;
        Watch()->setPlainText(c.watch);
        Ignore()->setPlainText(c.ignore);
        const bool closed = Ok();
        EXPECT_EQ(closed, !c.watchList.isEmpty()) << c.name;
        if (closed) {
            EXPECT_EQ(dialog_.watchAuthors, c.watchList) << c.name;
            continue;
        }
        EXPECT_EQ(boxes_.count() - boxesBefore, c.message ? 1 : 0) << c.name;
        if (c.message) {
            EXPECT_EQ(boxes_.texts().back(), AddressSeparatorMessage) << c.name;
        }
        EXPECT_EQ(beeps, c.message ? 0 : 1) << c.name;
    }
}

// 121 and -1 lie just outside the range. An empty edit is valid too and gives -1, which is no
// interval and so can stand for none entered.
TEST_F(NewsgroupPropertiesTest, IntervalsAreZeroTo120OrEmpty)
{
    OpenSingle(QString(), QString());
    auto* patrol = Find<QLineEdit>(&dialog_, CNewsgPropDialog::kPatrolId);
    auto* periodic = Find<QLineEdit>(&dialog_, CNewsgPropDialog::kPeriodicId);
    for (const QString& refused : {u"121"_s, u"-1"_s, u"x"_s}) {
        patrol->setText(refused);
        EXPECT_FALSE(Ok()) << refused.toStdString();
    }
    patrol->setText(u"120"_s);
    periodic->setText(QString());
    ASSERT_TRUE(Ok());
    EXPECT_EQ(dialog_.patrolInterval, 120);
    EXPECT_EQ(dialog_.periodicInterval, -1);
}

// Fixed mode opens the dialog to add one author to each list, with format and patrol interval
// locked. TARO differs from a listed address in case alone, so it is not added a second time, and
// the existing line is selected instead.
TEST_F(NewsgroupPropertiesTest, FixedModeAddsTheAuthor)
{
    dialog_.fixedMode = 1;
    dialog_.groupNames = u"japan.rec.games"_s;
    dialog_.addressToWatch = u"TARO@example.co.jp"_s;
    dialog_.addressToIgnore = u"spam@example.com"_s;
    OpenSingle(u"taro@example.co.jp,hanako@example.ne.jp"_s, u"old@example.com"_s);
    EXPECT_EQ(dialog_.windowTitle(), u"プロパティ : japan.rec.games"_s);
    EXPECT_FALSE(Find<QComboBox>(&dialog_, CNewsgPropDialog::kReadFormatId)->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(&dialog_, CNewsgPropDialog::kPatrolId)->isEnabled());
    EXPECT_EQ(Watch()->toPlainText(), u"taro@example.co.jp\nhanako@example.ne.jp\n"_s) << "already there";
    // QTextCursor gives a line end as U+2029, so the selection covers the address and its line
    // end.
    EXPECT_EQ(Watch()->textCursor().selectedText(), u"taro@example.co.jp\u2029"_s);
    EXPECT_EQ(Ignore()->toPlainText(), u"old@example.com\nspam@example.com\n"_s);
    EXPECT_EQ(Ignore()->textCursor().selectedText(), u"spam@example.com\u2029"_s);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(dialog_.ignoreAuthors, u"old@example.com,spam@example.com"_s);
    EXPECT_EQ(dialog_.readFormat, CNewsgPropDialog::FormatWhole) << "fixed mode changes no format";
}

}  // namespace
