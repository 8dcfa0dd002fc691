// The query's condition dialog by keyboard: the field buttons write terms into the text, OK
// refuses what cannot be searched with a beep, the read limits exclude each other; and the
// result window's sort cycle and its cells cut with "...".

#include "rules/search/query_dialog.h"
#include "rules/search/query_maneger.h"
#include "rules/search/query_result_dialog.h"
#include "rules/search/query_state_dialog.h"

#include "rules/search/find_replace_maneger_a.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/scoped_setting.h"
#include "foundation/mailer_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One press of a field button: the text before it, the term kind, whether "or" joins instead of
// "and", and what InsertQueryFieldTerm must return. A null result stands for a refusal, and the
// caret is then not compared.
struct FieldCase {
    const char* name;
    QString text;
    int kind;
    bool orJoiner;
    QString result;  // null: refused
    qsizetype caret;
};

// The caret is an index into the result, just behind the "=" of the new term. For "{s=abc} and
// {b=}" that is 7 units of the old term, 5 of " and " and 3 of "{b=", so 15; with " or " it is 14.
// A text that already ends in a joiner gets no second one: "{s=abc} OR" is 10 units long, and the
// caret lands at 13.
const FieldCase kFieldCases[] = {
    {"empty_subject", QString(), QueryTermSubject, false, u"{s=}"_s, 3},
    {"plain_text_wrapped", u"abc"_s, QueryTermSubject, false, u"{s=abc}"_s, 3},
    {"term_then_body", u"{s=abc}"_s, QueryTermBody, false, u"{s=abc} and {b=}"_s, 15},
    {"shift_gives_or", u"{s=abc}"_s, QueryTermBody, true, u"{s=abc} or {b=}"_s, 14},
    {"ends_in_and", u"{s=abc} and "_s, QueryTermSender, false, u"{s=abc} and {f=}"_s, 15},
    {"ends_in_OR_any_case", u"{s=abc} OR"_s, QueryTermRecipient, false, u"{s=abc} OR{t=}"_s, 13},
    {"subject_twice_refused", u"{s=abc}"_s, QueryTermSubject, false, QString(), 0},
    {"japanese_wrapped", u"会議"_s, QueryTermHeader, false, u"{h=会議}"_s, 3},
};

class FieldButtons : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldButtons, InsertTheirTerm)
{
    const FieldCase& c = GetParam();
    // It starts at -1, which no case expects, so an accepted term that leaves the caret unset
    // fails the test.
    qsizetype caret = -1;
    const QString result = InsertQueryFieldTerm(c.text, c.kind, c.orJoiner, &caret);
    // Nullness is compared on its own because QString's == treats a null string and an empty one
    // as equal; the next check alone would let an empty result pass for a refusal.
    EXPECT_EQ(result.isNull(), c.result.isNull());
    EXPECT_EQ(result, c.result);
    if (!c.result.isNull()) {
        EXPECT_EQ(caret, c.caret);
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FieldButtons, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The query windows' controls by their ids.
template <typename Control>
Control* QueryControl(QWidget* window, int id)
{
    // The lookup goes by object name, the id in decimal, and by type. It gives null when either
    // does not fit, and the callers use the pointer unchecked, so Control must be the control's
    // class or a base of it, such as QWidget where only the enabled state matters.
    return window->findChild<Control*>(QString::number(id));
}

// Holds a dialog that is filled, initialised and shown before each test body, so the tests can
// send keys at once and then read m_settings for what OK stored.
class QueryDialogKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // History and settings go in before OnInitDialog, which carries them to the controls. The
        // mark index is set while the mark limit itself stays off, so the tests can see that the
        // index survives without the limit.
        dialog.m_history = {u"会議"_s, u"invoice"_s};
        dialog.m_settings.widthsDistinct = 1;
        dialog.m_settings.place = QueryPlaceSubject;
        dialog.m_settings.range = QueryRangeAllAccounts;
        dialog.m_settings.markIndex = 2;
        dialog.OnInitDialog();
        ShowActive(&dialog);
    }

    QComboBox* Text() { return QueryControl<QComboBox>(&dialog, CQueryDialog::TextId); }
    void TypeText(const QString& text)
    {
        Text()->lineEdit()->selectAll();
        // The explicit Delete matters for an empty text: typing no keys would leave the selected
        // old text standing.
        QTest::keyClick(Text()->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(Text()->lineEdit(), text);
    }
    // The key goes to whichever widget has the focus, as from a real keyboard, so the dialog must
    // be active and the test must know where the focus is.
    void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    // Declared before the dialog, so it is built first and destroyed last and is there for the
    // dialog's whole life.
    const BeepCounter beepCounter_;
    CQueryDialog dialog;
};

}  // namespace

TEST_F(QueryDialogKeys, OpensOnTheNewestHistoryEntrySelected)
{
    EXPECT_EQ(Text()->currentText(), u"会議"_s);
    EXPECT_EQ(Text()->lineEdit()->selectedText(), u"会議"_s);
    EXPECT_TRUE(Text()->hasFocus());
    // The field buttons show only for a condition; the limits' controls follow their boxes.
    EXPECT_FALSE(QueryControl<QToolButton>(&dialog, CQueryDialog::FirstFieldButtonId)->isVisible());
    EXPECT_FALSE(QueryControl<QWidget>(&dialog, CQueryDialog::MarkId)->isEnabled());
    // Setting the index from code still emits currentIndexChanged, so the dialog updates the
    // buttons as it would for a user's choice.
    QueryControl<QComboBox>(&dialog, CQueryDialog::PlaceId)->setCurrentIndex(QueryPlaceCondition);
    EXPECT_TRUE(QueryControl<QToolButton>(&dialog, CQueryDialog::FirstFieldButtonId)->isVisible());
    // setChecked emits toggled but not clicked; the dialog has to follow the box's state, not the
    // mouse click, for this to pass.
    QueryControl<QCheckBox>(&dialog, CQueryDialog::MarkOnId)->setChecked(true);
    EXPECT_TRUE(QueryControl<QWidget>(&dialog, CQueryDialog::MarkId)->isEnabled());
    // and/or needs the width option on and no regular expression.
    EXPECT_TRUE(QueryControl<QWidget>(&dialog, CQueryDialog::AndOrId)->isEnabled());
    QueryControl<QCheckBox>(&dialog, CQueryDialog::RegularExpressionId)->setChecked(true);
    EXPECT_FALSE(QueryControl<QWidget>(&dialog, CQueryDialog::AndOrId)->isEnabled());
}

TEST_F(QueryDialogKeys, FieldButtonByMnemonicWritesTheTermAndPutsTheCaretInside)
{
    // The field buttons must be visible first, since the mnemonic of a hidden button does not
    // fire.
    QueryControl<QComboBox>(&dialog, CQueryDialog::PlaceId)->setCurrentIndex(QueryPlaceCondition);
    TypeText(QString());
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    // A mnemonic starts the button's animated click, which is finished by a timer, so the text
    // changes only after the event loop has run. Reading it straight after the key would be too
    // early.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Text()->currentText() == u"{s=}"_s; }));
    EXPECT_EQ(Text()->lineEdit()->cursorPosition(), 3);
    // Japanese comes through the input method: the text is inserted at the caret.
    Text()->lineEdit()->insert(u"会議"_s);
    QTest::keyClick(&dialog, Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Text()->currentText() == u"{s=会議} and {b=}"_s; }));
    // This works only because the caret was left before the closing brace: the inserted text lands
    // inside {b=}, not behind it.
    Text()->lineEdit()->insert(u"資料"_s);
    EXPECT_EQ(Text()->currentText(), u"{s=会議} and {b=資料}"_s);
    // Subject again: refused with a beep, the text kept.
    dialog.OnFieldButton(QueryTermSubject);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Text()->currentText(), u"{s=会議} and {b=資料}"_s);

    Press(Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_settings.text, u"{s=会議} and {b=資料}"_s);
    EXPECT_EQ(dialog.m_settings.place, QueryPlaceCondition);
    EXPECT_EQ(dialog.m_settings.range, QueryRangeAllAccounts);
}

TEST_F(QueryDialogKeys, OkRefusesWithABeepAndKeepsTheDialog)
{
    // 81 units is one more than OK takes; the 80 units typed further down are accepted. After the
    // refusal the whole text is selected, so typing replaces it.
    TypeText(QString(81, u'x'));
    Press(Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Text()->lineEdit()->selectedText().size(), 81);

    QueryControl<QComboBox>(&dialog, CQueryDialog::PlaceId)->setCurrentIndex(QueryPlaceCondition);
    // The term lacks its closing brace, which counts as an error only because the place is now a
    // condition. The beep count runs on through the test, hence 2.
    TypeText(u"{s=abc"_s);
    Press(Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps, 2);

    TypeText(u"{s=abc}"_s);
    QueryControl<QCheckBox>(&dialog, CQueryDialog::UnreadId)->setChecked(true);
    QueryControl<QCheckBox>(&dialog, CQueryDialog::ReadId)->setChecked(true);
    // Setting one read limit clears the other.
    EXPECT_FALSE(QueryControl<QCheckBox>(&dialog, CQueryDialog::UnreadId)->isChecked());

    const QString eighty(80, u'y');
    QueryControl<QComboBox>(&dialog, CQueryDialog::PlaceId)->setCurrentIndex(QueryPlaceWhole);
    TypeText(eighty);
    Press(Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_settings.text, eighty);
    EXPECT_EQ(dialog.m_settings.readOnly, 1);
    EXPECT_EQ(dialog.m_settings.unreadOnly, 0);
    // The mark box was not checked, yet the index given in SetUp comes back unchanged.
    EXPECT_EQ(dialog.m_settings.markIndex, 2);
}

TEST(QueryStateDialog, StopButtonAndEscSetTheStopFlag)
{
    CQueryStateDialog progress;
    progress.SetAccountText(u"仕事"_s);
    progress.SetFolderProgress(u"受信"_s, 2, 5);
    // The counts add up: 1 and then 2 show as 3.
    progress.AddFoundCount(1);
    progress.AddFoundCount(2);
    EXPECT_EQ(QueryControl<QLabel>(&progress, CQueryStateDialog::AccountId)->text(), u"検索中 : 仕事"_s);
    EXPECT_EQ(QueryControl<QLabel>(&progress, CQueryStateDialog::FolderProgressId)->text(), u"( 2/5 )"_s);
    EXPECT_EQ(QueryControl<QLabel>(&progress, CQueryStateDialog::FoundCountId)->text(), u"見つかった件数 : 3"_s);
    progress.show();
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.StopRequested());
    EXPECT_FALSE(progress.isVisible());
}

TEST(QueryResultWindow, HeaderClicksCycleAscendingDescendingAndFoundOrder)
{
    // Header clicks write this setting, so it is pinned to 0, the found order, before the window
    // is built.
    const ScopedSetting sortType(QRSortType, 0);
    const ScopedSetting readResult(ReadQueryResult, 0);
    CFindReplaceManegerA finder;
    CQueryManeger engine(finder);
    engine.Reset();
    std::vector<QueryResultRecord> hits(3);
    const QString subjects[] = {u"b"_s, u"a"_s, u"c"_s};
    const qint64 times[] = {300, 100, 200};
    for (int i = 0; i < 3; ++i) {
        hits[size_t(i)].valid = 1;
        hits[size_t(i)].subject = subjects[i];
        hits[size_t(i)].time = times[i];
        hits[size_t(i)].folder = u"/data/Account1/受信.ctx"_s;
    }
    ASSERT_TRUE(engine.AddResults(hits));
    CQueryResultDialog window(engine);
    // The window lives on the stack; deleting itself on close would free memory that was not
    // allocated with new.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.Refill();
    EXPECT_EQ(window.windowTitle(), u"クエリー結果 ( 3 件 )"_s);
    // Lists, from top to bottom, the index of the result behind each row, counted in the order the
    // hits were added.
    const auto rows = [&window] {
        std::vector<int> order;
        for (int row = 0; row < window.List()->topLevelItemCount(); ++row)
            order.push_back(window.ResultOfRow(row));
        return order;
    };
    // Unsorted, the last hit stands on top. By date (300, 100, 200) ascending gives 1, 2, 0 and
    // descending 0, 2, 1; the third click returns to this order.
    EXPECT_EQ(rows(), (std::vector<int>{2, 1, 0}));
    const int dateColumn = 2;
    window.OnColumnClick(dateColumn);
    EXPECT_EQ(rows(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(window.List()->headerItem()->text(dateColumn), u"日付 △"_s);
    window.OnColumnClick(dateColumn);
    EXPECT_EQ(rows(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(window.List()->headerItem()->text(dateColumn), u"日付 ▽"_s);
    window.OnColumnClick(dateColumn);
    EXPECT_EQ(rows(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(window.List()->headerItem()->text(dateColumn), u"日付"_s);
    EXPECT_EQ(QRSortType, 0);
    window.OnColumnClick(0);
    EXPECT_EQ(QRSortType, 1);
    // Subjects b, a, c in ascending order are the hits 1, 0, 2.
    EXPECT_EQ(rows(), (std::vector<int>{1, 0, 2}));
}

TEST(QueryResultWindow, CellsAreCutWithThreeDots)
{
    const QFontMetrics metrics(QApplication::font());
    const QString longText = u"とても長い件名のメッセージです、最後まで表示されません"_s;
    const QString shown = FitCellText(longText, metrics, 80);
    EXPECT_TRUE(shown.endsWith(u"..."_s)) << shown.toStdString();
    // The text may use the cell's width less 4 pixels, so 76 of the 80 given.
    EXPECT_LE(metrics.horizontalAdvance(shown), 80 - 4);
    EXPECT_EQ(FitCellText(u"短い"_s, metrics, 200), u"短い"_s);
    // However wide the cell is, 255 characters are the limit.
    EXPECT_EQ(FitCellText(QString(300, u'a'), metrics, 100000).size(), 255);
}

namespace {

// The mail window as the result window sees it: one folder shown with the records given.
class RecordedViews : public QueryResultViews {
public:
    void SaveEditedMessage() override {}
    bool ListBusy() const override { return false; }
    // Any folder is accepted and only its name is kept; the records stay those the test put in.
    bool SelectFolder(const QString& folder) override
    {
        shown = folder;
        return true;
    }
    bool SelectMessage(int index) override
    {
        selected = index;
        return true;
    }
    QString ShownFolder() const override { return shown; }
    // The span points into the vector, so a test must change the records before the window asks
    // for them, not while it holds the span.
    std::span<const MessageListRecord> ShownRecords() const override { return records; }
    void MarkAllMatches(const QString& text) override { marked = text; }
    bool GoToNextMarkedString(bool, bool) override { return false; }
    void CaretToTextEdge(bool) override {}
    bool ScrollForReading(bool, bool) override { return false; }
    bool MoveSelectedTo(const QString&, bool) override { return false; }
    void FocusMessageList() override {}
    void FocusMessageView() override {}
    bool Communicating() const override { return false; }

    QString shown;
    std::vector<MessageListRecord> records;
    // Stays -1 until SelectMessage is called, which tells "nothing selected" from index 0.
    int selected = -1;
    QString marked;
};

// Gives a fresh, equal record on each call: one goes into the folder, the other into the query
// result, so they differ only by what a case changes.
MessageListRecord FoundRecord()
{
    MessageListRecord record;
    record.valid = 1;
    record.offset = 4096;
    record.length = 812;
    record.subject = u"請求書 第3号"_s;
    record.messageId = u"<jp3@example.jp>"_s;
    return record;
}

// What happened to the folder between the query and the opening of its result.
struct StaleCase {
    const char* name;
    void (*change)(std::vector<MessageListRecord>& records);
    bool opens;
};

// The found message sits at index 1, so the changes aim at r[1]. Offset, length and message id are
// each altered alone, to show that one difference is enough to refuse; after resize(1) index 1
// lies past the end.
const StaleCase kStaleCases[] = {
    {"unchanged", [](std::vector<MessageListRecord>&) {}, true},
    {"compaction_moved_it", [](std::vector<MessageListRecord>& r) { r[1].offset = 2048; }, false},
    {"rewritten_longer", [](std::vector<MessageListRecord>& r) { r[1].length += 2; }, false},
    {"another_message_in_its_place", [](std::vector<MessageListRecord>& r) { r[1].messageId = u"<jp9@x>"_s; }, false},
    {"folder_shrank", [](std::vector<MessageListRecord>& r) { r.resize(1); }, false},
};

class StaleResults : public ::testing::TestWithParam<StaleCase> {};

// A result names a place in a folder: opening it checks that the place still holds the message
// that was found, else beeps and selects nothing.
TEST_P(StaleResults, OpenOnlyWhereTheFoundMessageStillIs)
{
    const StaleCase& c = GetParam();
    const ScopedSetting readResult(ReadQueryResult, 0);
    const QString folder = u"/data/Account1/受信.ctx"_s;
    RecordedViews views;
    // An empty record comes first so that the hit's index is 1, not 0.
    views.records = {MessageListRecord(), FoundRecord()};
    QueryResultViews* const previous = SetQueryResultViews(&views);
    CFindReplaceManegerA finder;
    CQueryManeger engine(finder);
    engine.Reset();
    const QueryResultRecord hit = engine.MakeResultRecord(folder, FoundRecord(), 1);
    ASSERT_TRUE(engine.AddResults({&hit, 1}));
    // The change comes after the hit was recorded, so the result still holds the old offset,
    // length and id.
    c.change(views.records);
    {
        CQueryResultDialog window(engine);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.Refill();
        // Created after Refill, so that only the beeps of OpenResult are compared.
        const BeepCounter beepCounter;
        EXPECT_EQ(window.OpenResult(0), c.opens);
        // The folder is shown even when the result is stale: its records can be compared only once
        // it is selected.
        EXPECT_EQ(views.shown, folder);
        EXPECT_EQ(views.selected, c.opens ? 1 : -1);
        EXPECT_EQ(beeps, c.opens ? 0 : 1);
    }
    // The installed pointer leads to the local views, so the previous one goes back before they
    // die, and after the inner block has destroyed the window.
    SetQueryResultViews(previous);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleResults, ::testing::ValuesIn(kStaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
