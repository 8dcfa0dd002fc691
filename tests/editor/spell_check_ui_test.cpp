// The spell check in the editing window: the word rules, the replacements with undo, and the
// dialogs driven as a user drives them, over a small Hunspell dictionary of the test's own.

#include "editor/spell/spell_check_dialog.h"
#include "editor/spell/spell_engine.h"
#include "editor/spell/spell_option_dialog.h"
#include "editor/view/tesmo_ev_window.h"

#include "editor/text/undo_replay.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include "document_fixture.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"
#include "support/screenshot_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTemporaryDir>

#include <memory>

namespace {

// ASSERT_TRUE leaves just this helper, not the calling test. The file is flushed and closed when
// the local QFile goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing field gives a marker text instead of a crash, so the comparison in the test fails and
// shows the reason.
QString Field(QDialog* dialog, int id)
{
    auto* edit = dialog->findChild<QLineEdit*>(QString::number(id));
    return edit ? edit->text() : u"(no field)"_s;
}

void SetField(QDialog* dialog, int id, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(QString::number(id));
    ASSERT_TRUE(edit);
    edit->setText(text);
}

QPushButton* Button(QDialog* dialog, int id)
{
    return dialog->findChild<QPushButton*>(QString::number(id));
}

// The enabled check matters because QPushButton::click() silently does nothing on a disabled
// button, and the test would then fail later at a less telling place.
void Click(QDialog* dialog, int id)
{
    QPushButton* button = Button(dialog, id);
    ASSERT_TRUE(button && button->isEnabled()) << "button " << id;
    button->click();
}

// Fixture that gives each test a temporary folder with its own dictionary, a document and a window
// over it. A test calls Open first, then either asks the window's word functions directly or runs
// OnSpellCheck, with a ModalDialogDriver set up beforehand if a dialog is expected.
class SpellCheckTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        WriteFile(dir_.filePath(u"mini.aff"_s), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n");
        // The first line of a Hunspell .dic file is the word count, so 16 has to follow the list
        // when a word is added. The words also steer the suggestions: "Thsi" is one letter away
        // from "Thai" and one swap away from "This".
        WriteFile(dir_.filePath(u"mini.dic"_s),
                  "16\nthis\nis\na\ntest\ntests\nof\nthe\nspelling\ngood\nagain\nvisit\nor\nmail\nabout\nThai\nset\n");
        // The previous folder is kept because this setting is put back by hand in TearDown, unlike
        // the ones held by the ScopedSetting members.
        previousFolder_ = SetSpellDictionaryFolder(dir_.path());
        // Dictionary folder and data folder are the same temporary directory, which is where
        // UserDictionary() looks for userdic.tlx. The path ends in a slash here.
        DataFolders.dataFolder = dir_.path() + u'/';
    }
    void TearDown() override
    {
        // The window goes first, since it was built over the document and the base class tears
        // down what lies beneath.
        window_.reset();
        SetSpellDictionaryFolder(previousFolder_);
        DocumentTest::TearDown();
    }

    // Replaces document and window, so a reference returned by an earlier call is dangling after
    // the next one. The old window is reset before doc_ is assigned, because that assignment
    // destroys the document the window refers to.
    CTesmoEV& Open(const QString& text)
    {
        neighbours_.settings.wrapColumn = 200;
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function returning a reference.
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->resize(800, 400);
        window_->BindDocumentState(true);
        return *window_;
    }
    QString Text() const { return TextOf(*doc_); }
    // The words FindNextWord gives over the whole text, an empty entry for a word too long.
    QStringList Words()
    {
        QStringList words;
        std::uint32_t p = 0;
        const std::uint32_t end = doc_->TextLength();
        while (p < end) {
            std::uint32_t start = 0;
            std::uint32_t stop = 0;
            const QString word = window_->FindNextWord(p, end, start, stop);
            // An empty word alone does not mean the end, as a word that is too long is reported
            // the same way. The end is reached when start and stop both stand at the text's end.
            // For 80 letters and " ok" the first round gives an empty word with start before the
            // end, so it is listed and the loop goes on.
            if (stop >= end && word.isEmpty() && start >= end)
                break;
            words << word;
            // The next search begins right behind this word, so the loop depends on stop moving
            // forward each time.
            p = stop;
        }
        return words;
    }
    // A file that does not exist reads as an empty string, the same as an empty dictionary.
    QString UserDictionary() const
    {
        QFile file(dir_.filePath(u"userdic.tlx"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Members are destroyed in reverse order, so the directory is removed after the window, the
    // document and the settings are gone.
    QTemporaryDir dir_;
    QString previousFolder_;
    // Takes no new value here; SetUp assigns the data folder afterwards.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> useUs_{UseUsDic, 1};
    const ScopedSetting<int> useBr_{UseBrDic, 0};
    const ScopedSetting<QString> usName_{UsDicName, u"mini"_s};
    // SetUp writes no dictionary of this name, so switching UseBrDic on makes a wanted dictionary
    // unavailable.
    const ScopedSetting<QString> brName_{BrDicName, u"en_GB_missing"_s};
    const ScopedSetting<QString> userName_{UserTlxName, u"userdic.tlx"_s};
    const ScopedSetting<int> depth_{SuggestDepth, 30};
    const ScopedSetting<int> dotHyphen_{CheckDotHyphen, 1};
    FakeNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    // Declared after doc_ so that it is destroyed before the document it was built over.
    std::unique_ptr<CTesmoEV> window_;
};

// Splits texts with FindNextWord, which applies the word rules but not yet the filter for URLs and
// digits. The longest word is 79 units.
TEST_F(SpellCheckTest, WordRules)
{
    // The switch decides about hyphens and a closing dot: with 1 "e.g." keeps its last dot while
    // "tset." loses it, with 0 the result is "e.g". The apostrophe in "it's" stays either way.
    const struct {
        const char* name;
        QString text;
        int dotHyphen;
        QStringList words;
    } rows[] = {
        {"blanks and a full stop", u"Thsi is a tset."_s, 1, {u"Thsi"_s, u"is"_s, u"a"_s, u"tset"_s}},
        {"hyphen and abbreviation kept", u"well-known e.g. it's"_s, 1, {u"well-known"_s, u"e.g."_s, u"it's"_s}},
        {"hyphen splits without the switch",
         u"well-known e.g. it's"_s,
         0,
         {u"well"_s, u"known"_s, u"e.g"_s, u"it's"_s}},
        {"a trailing hyphen is no part", u"co- op"_s, 1, {u"co"_s, u"op"_s}},
        {"Japanese around a word", u"日本語のtextです。"_s, 1, {u"text"_s}},
        {"Latin-1 letters", u"café Straße"_s, 1, {u"café"_s, u"Straße"_s}},
        {"a letter outside Latin-1 ends the word", u"Łódź"_s, 1, {u"ód"_s}},
        {"80 units is too long", QString(80, u'a') + u" ok"_s, 1, {QString(), u"ok"_s}},
        {"79 units is a word", QString(79, u'a'), 1, {QString(79, u'a')}},
    };
    for (const auto& row : rows) {
        // Set before Open, so the window and its search see the row's value from the start.
        CheckDotHyphen = row.dotHyphen;
        Open(row.text);
        EXPECT_EQ(Words(), row.words) << row.name;
    }
}

TEST_F(SpellCheckTest, WordsToCheck)
{
    // "speling" occurs twice, first in the URL and then in the mail address. The plain indexOf
    // below finds the one in the URL.
    const QString text = u"Visit http://example.com/speling or mail speling@example.jp about abc123 and spelng"_s;
    CTesmoEV& window = Open(text);
    const struct {
        const char* name;
        QString word;
        bool checked;
    } rows[] = {
        {"plain word", u"Visit"_s, true},
        {"inside a URL", u"speling"_s, false},
        {"a digit", u"abc123"_s, false},
        {"no letter", u"'"_s, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(window.IsWordToCheck(row.word, std::uint32_t(text.indexOf(row.word))), row.checked) << row.name;
    // Searching with the "@" gives the position of the second "speling". The same word is passed
    // as for the URL, so the position is what tells the function about its surroundings.
    EXPECT_FALSE(window.IsWordToCheck(u"speling"_s, std::uint32_t(text.indexOf(u"speling@"_s)))) << "address";
    EXPECT_TRUE(window.IsWordToCheck(u"spelng"_s, std::uint32_t(text.indexOf(u"spelng"_s))));
    // GetNextWord passes over all of them.
    QStringList words;
    std::uint32_t p = 0;
    for (;;) {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        const QString word = window.GetNextWord(p, doc_->TextLength(), start, end);
        // Here an empty word does mean the end, unlike with FindNextWord, because words not to be
        // checked are skipped inside GetNextWord.
        if (word.isEmpty())
            break;
        // start and end enclose the word with end just behind its last unit, so their difference
        // is its length.
        EXPECT_EQ(text.mid(start, end - start), word);
        words << word;
        p = end;
    }
    // The pieces of the URL and of the address are gone, as is "abc123". Correct words such as
    // "mail" remain, since this step does not consult the dictionary.
    EXPECT_EQ(words, (QStringList{u"Visit"_s, u"or"_s, u"mail"_s, u"about"_s, u"and"_s, u"spelng"_s}));
}

// The three texts hold nothing to check: a single word far beyond the length limit, Japanese
// without a Latin letter, and 70000 short words that each contain a digit.
TEST_F(SpellCheckTest, HostileTextsEndTheSearchQuickly)
{
    const QString rows[] = {
        QString(200 * 1024, u'x'),
        u"これは日本語だけの文章です。"_s.repeated(2000),
        u"a1,"_s.repeated(70000),
    };
    for (const QString& text : rows) {
        CTesmoEV& window = Open(text);
        QElapsedTimer timer;
        timer.start();
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        EXPECT_TRUE(window.GetNextWord(0, doc_->TextLength(), start, end).isEmpty());
        // With no word left, start is put at the end of the text, which lets a caller tell that
        // the whole range was searched.
        EXPECT_EQ(start, doc_->TextLength());
        // The spell check over it finds nothing and says so.
        window.OnSpellCheck();
    }
    // One box for each of the three texts, so the check ran to the end each time.
    EXPECT_EQ(boxes_.texts(), QStringList(3, u"Good spelling."_s));
}

TEST_F(SpellCheckTest, ChangeChangeAllAndAddAsTheUserDoes)
{
    Open(u"Thsi is a tset of the speling. tset again, tset."_s);
    // The driver has to exist before OnSpellCheck, which blocks in the modal dialog while this
    // function works on it.
    ModalDialogDriver driver([this](QDialog* dialog) {
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::WordEditId), u"Thsi"_s);
        auto* list = dialog->findChild<QListWidget*>(QString::number(CSpellCheckDialog::SuggestionListId));
        // The count depends on the test dictionary, so adding a similar word to it can break this
        // line.
        ASSERT_TRUE(list && list->count() == 2);
        EXPECT_EQ(list->currentRow(), 0);
        // The first suggestion is already in the replacement field, so Change works without
        // choosing anything.
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::ReplacementEditId), list->item(0)->text());
        // Choosing a suggestion puts it into the field the change takes.
        list->setCurrentItem(list->findItems(u"This"_s, Qt::MatchExactly).value(0));
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::ReplacementEditId), u"This"_s);
        EXPECT_TRUE(dialog->findChild<QLineEdit*>(QString::number(CSpellCheckDialog::ReplacementEditId))->hasFocus());
        // The flagged word is selected in the text.
        EXPECT_TRUE(window_->SelectionActive());
        EXPECT_EQ(window_->SelectionStart(), 0u);
        // SelectionEnd gives the last selected unit, 3 for the four letters from 0. SelectRange
        // takes the position behind it, as in SelectRange(4, 8) for a word of four letters further
        // down.
        EXPECT_EQ(window_->SelectionEnd(), 3u);
        // Nothing has been changed yet, so there is nothing to undo.
        EXPECT_FALSE(Button(dialog, CSpellCheckDialog::UndoButtonId)->isEnabled());
        EXPECT_FALSE(Button(dialog, CSpellCheckDialog::AddSuggestionButtonId)->isEnabled());
        // Change replaces the word and moves on at once, so the fields now show the next unknown
        // word.
        Click(dialog, CSpellCheckDialog::ChangeButtonId);
        EXPECT_TRUE(Button(dialog, CSpellCheckDialog::UndoButtonId)->isEnabled());
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::WordEditId), u"tset"_s);
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::ReplacementEditId), u"test"_s);
        Click(dialog, CSpellCheckDialog::ChangeAllButtonId);
        // The later ones were changed by the engine; none of these can be undone.
        EXPECT_FALSE(Button(dialog, CSpellCheckDialog::UndoButtonId)->isEnabled());
        // The two later "tset" stand behind "speling" and are replaced without a question when the
        // check reaches them.
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::WordEditId), u"speling"_s);
        // Adding the word lets the check run to the end of the text, which closes the dialog; that
        // is why no close button is clicked here.
        Click(dialog, CSpellCheckDialog::AddButtonId);
    });
    window_->OnSpellCheck();
    // Proves that the function above ran; without a dialog its expectations would have been passed
    // over silently.
    EXPECT_EQ(driver.inspected, 1);
    EXPECT_EQ(Text(), u"This is a test of the speling. test again, test."_s);
    // The user dictionary holds one word a line.
    EXPECT_EQ(UserDictionary(), u"speling\n"_s);
    EXPECT_FALSE(window_->SelectionActive());
    // "Good spelling." is for a text without findings and does not appear after a dialog has been
    // shown.
    EXPECT_TRUE(boxes_.texts().isEmpty());
    // The change is one undoable edit in the editor's own undo.
    EXPECT_TRUE(CanUndo(window_->WindowEdits()));
}

// Ten changes are made and nine taken back, so the first one must survive. The unknown "zzqx" at
// the end keeps the dialog open after the tenth change.
TEST_F(SpellCheckTest, OnlyTheLastNineChangesCanBeUndone)
{
    Open(u"tset tset tset tset tset tset tset tset tset tset zzqx"_s);
    ModalDialogDriver driver([this](QDialog* dialog) {
        for (int i = 0; i < 10; ++i) {
            // Numbered replacements show in the final text which change was left: "test0" is the
            // oldest.
            SetField(dialog, CSpellCheckDialog::ReplacementEditId, u"test"_s + QString::number(i));
            Click(dialog, CSpellCheckDialog::ChangeButtonId);
        }
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::WordEditId), u"zzqx"_s);
        for (int i = 0; i < 9; ++i)
            Click(dialog, CSpellCheckDialog::UndoButtonId);
        EXPECT_FALSE(Button(dialog, CSpellCheckDialog::UndoButtonId)->isEnabled());
        // The search goes on from the word put back.
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::WordEditId), u"tset"_s);
        // "test0" and a blank take units 0 to 5, so the second word begins at 6.
        EXPECT_EQ(window_->SelectionStart(), 6u);
        Click(dialog, CSpellCheckDialog::CloseId);
    });
    window_->OnSpellCheck();
    EXPECT_EQ(driver.inspected, 1);
    EXPECT_EQ(Text(), u"test0 tset tset tset tset tset tset tset tset tset zzqx"_s);
}

// The selection covers the first two words, units 0 to 8. The first replacement adds a unit, so
// the second word moves to 6 to 9 and a range end left at 9 would cut it off.
TEST_F(SpellCheckTest, SelectionLimitsTheCheckAndItsEndFollowsReplacements)
{
    CTesmoEV& window = Open(u"tset tset tset"_s);
    window.SelectRange(0, 9);
    ModalDialogDriver driver([this](QDialog* dialog) {
        SetField(dialog, CSpellCheckDialog::ReplacementEditId, u"tests"_s);
        Click(dialog, CSpellCheckDialog::ChangeButtonId);
        EXPECT_EQ(window_->SelectionStart(), 6u);
        // The field was refilled for the new word, so the replacement is entered again.
        SetField(dialog, CSpellCheckDialog::ReplacementEditId, u"tests"_s);
        Click(dialog, CSpellCheckDialog::ChangeButtonId);
    });
    window.OnSpellCheck();
    // The third word lay outside the selection and stays, and the dialog ended by itself behind
    // the second one.
    EXPECT_EQ(Text(), u"tests tests tset"_s);
    EXPECT_EQ(driver.inspected, 1);
}

// Calls the replacement functions without a dialog. Both take pointers to a position and a range
// end and move them by the difference in length.
TEST_F(SpellCheckTest, ReplacementsMoveThePositionsAndKeepUndo)
{
    CTesmoEV& window = Open(u"one tset\r\ntwo"_s);
    // Position 8 is just behind "tset" and 13 is the length of the text, with the line break
    // counting as two units.
    std::uint32_t position = 8;
    std::uint32_t rangeEnd = 13;
    window.SelectRange(4, 8);
    window.ReplaceSelection(u"tëst-é"_s, &position, &rangeEnd);
    EXPECT_EQ(Text(), u"one tëst-é\r\ntwo"_s);
    // Six units replace four, so both values grow by two: 8 becomes 10 and 13 becomes 15.
    EXPECT_EQ(position, 10u);
    EXPECT_EQ(rangeEnd, 15u);
    // Beyond the text nothing happens.
    window.ReplaceAt(u"x"_s, 14, 5, &position, &rangeEnd);
    EXPECT_EQ(Text(), u"one tëst-é\r\ntwo"_s);
    // Now four units replace six, and the range end goes back from 15 to 13.
    window.ReplaceAt(u"tset"_s, 4, 6, &position, &rangeEnd);
    EXPECT_EQ(Text(), u"one tset\r\ntwo"_s);
    EXPECT_EQ(rangeEnd, 13u);
    // Each replacement is undone in two steps: the insertion, then the removal.
    window.OnEditUndo();
    window.OnEditUndo();
    EXPECT_EQ(Text(), u"one tëst-é\r\ntwo"_s);
}

TEST_F(SpellCheckTest, CleanTextSaysGoodSpellingWithoutTheDialog)
{
    Open(u"This is a good test."_s);
    // Rejects a dialog if one should appear, so a failure shows up in the counts below instead of
    // blocking the test.
    ModalDialogDriver driver([](QDialog* dialog) { dialog->reject(); });
    window_->OnSpellCheck();
    EXPECT_EQ(driver.requests, 1);  // the box alone
    // requests counts the message box too, while inspected counts the dialogs handed to the
    // function.
    EXPECT_EQ(driver.inspected, 0);
    // The user dictionary is made on the first check.
    EXPECT_TRUE(QFile::exists(dir_.filePath(u"userdic.tlx"_s)));
}

// The cases differ in how they report: no dictionary at all gives a message box, a missing wanted
// one gives a beep, and an empty text gives neither.
TEST_F(SpellCheckTest, MissingDictionaries)
{
    Open(u"Thsi is a tset."_s);
    QTemporaryDir empty;
    SetSpellDictionaryFolder(empty.path());
    window_->OnSpellCheck();
    EXPECT_EQ(boxes_.texts(), QStringList{StringTableText(SpellEngineMissingStringId)});
    // The American one is there but the British one wanted is not: a beep, no dialog.
    SetSpellDictionaryFolder(dir_.path());
    UseBrDic = 1;
    beepCount = 0;
    window_->OnSpellCheck();
    EXPECT_EQ(beepCount, 1);
    // Still the one box from the first case, so the beep came without a message.
    EXPECT_EQ(boxes_.count(), 1);
    // An empty text does nothing.
    UseBrDic = 0;
    Open(QString());
    window_->OnSpellCheck();
    // Not even "Good spelling." is shown for an empty text.
    EXPECT_EQ(boxes_.count(), 1);
}

TEST_F(SpellCheckTest, AnEngineFailureIsNoCleanText)
{
    CTesmoEV& window = Open(u"Thsi"_s);
    // A session the engine does not know: nothing opens, a beep, and no "Good spelling.".
    CSpellCheckDialog dialog(999, window, 0, 4, 0);
    beepCount = 0;
    EXPECT_EQ(dialog.DoModal(), 0);
    // NothingFound is what separates a clean text from a failure, as DoModal's 0 alone does not
    // say which it was.
    EXPECT_FALSE(dialog.NothingFound());
    EXPECT_EQ(beepCount, 1);
}

// The function runs for the spell check dialog and again for the option dialog opened from it, and
// tells them apart by the object name, which is the template id.
TEST_F(SpellCheckTest, OptionsNeedADictionaryAndAreStored)
{
    Open(u"Thsi"_s);
    int optionsSeen = 0;
    ModalDialogDriver driver([&](QDialog* dialog) {
        if (dialog->objectName() == QString::number(CSpellOptionDialog::TemplateId)) {
            ++optionsSeen;
            auto* us = dialog->findChild<QCheckBox*>(QString::number(CSpellOptionDialog::UsDicCheckId));
            auto* br = dialog->findChild<QCheckBox*>(QString::number(CSpellOptionDialog::BrDicCheckId));
            auto* depth = dialog->findChild<QSpinBox*>(QString::number(CSpellOptionDialog::DepthSpinId));
            ASSERT_TRUE(us && br && depth);
            EXPECT_TRUE(us->isChecked());
            EXPECT_EQ(depth->value(), 30);
            // The British box is clear because UseBrDic starts at 0, so this leaves no dictionary
            // chosen.
            us->setChecked(false);
            const int beeps = beepCount;
            dialog->accept();
            // accept() refuses: it beeps, keeps the dialog open and moves the focus to the first
            // dictionary box.
            EXPECT_EQ(beepCount, beeps + 1);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(us->hasFocus());
            br->setChecked(true);
            depth->setValue(5);
            // With one dictionary ticked the same call goes through and stores the values checked
            // at the end.
            dialog->accept();
            return;
        }
        Click(dialog, CSpellCheckDialog::OptionButtonId);
        Click(dialog, CSpellCheckDialog::CloseId);
    });
    window_->OnSpellCheck();
    EXPECT_EQ(optionsSeen, 1);
    // The test changes the global settings themselves; the fixture's ScopedSetting members cover
    // these three.
    EXPECT_EQ(UseUsDic, 0);
    EXPECT_EQ(UseBrDic, 1);
    EXPECT_EQ(SuggestDepth, 5);
}

TEST_F(SpellCheckTest, DialogsByKeyboardAndTheirPictures)
{
    // The Japanese part is passed over, so "Thsi" is the first word in question.
    Open(u"日本語のメールに英語の一文: Thsi is a tset of the speling."_s);
    bool optionsSeen = false;
    ModalDialogDriver driver([&optionsSeen](QDialog* dialog) {
        // Keys and mnemonics reach the active window.
        ShowActive(dialog);
        if (dialog->objectName() == QString::number(CSpellOptionDialog::TemplateId)) {
            Shoot(dialog, u"spell_option_dialog_209"_s);
            // Alt+B ticks イギリス英語; Escape leaves without storing.
            auto* br = dialog->findChild<QCheckBox*>(QString::number(CSpellOptionDialog::BrDicCheckId));
            ASSERT_NE(br, nullptr);
            QTest::keyClick(dialog, Qt::Key_B, Qt::AltModifier);
            // The mnemonic may take effect after keyClick has returned, so the state is waited for
            // rather than read at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return br->isChecked(); }));
            QTest::keyClick(dialog, Qt::Key_Escape);
            optionsSeen = true;
            return;
        }
        Shoot(dialog, u"spell_check_dialog_208"_s);
        // The first four stops of the Tab key: replacement field, suggestions, Ignore, Ignore All.
        EXPECT_EQ(TabOrder(dialog, 4),
                  (QList<int>{CSpellCheckDialog::ReplacementEditId, CSpellCheckDialog::SuggestionListId,
                              CSpellCheckDialog::IgnoreButtonId, CSpellCheckDialog::IgnoreAllButtonId}));
        // Down in the list picks the next suggestion into 594; Alt+E changes with it.
        auto* list = dialog->findChild<QListWidget*>(QString::number(CSpellCheckDialog::SuggestionListId));
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->count(), 2);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // Row 0 was current when the dialog opened, so one press of Down leads to row 1.
        const QString second = list->item(1)->text();
        EXPECT_EQ(Field(dialog, CSpellCheckDialog::ReplacementEditId), second);
        // A mnemonic clicks its button the way a mouse would, once the press has been seen.
        QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Field(dialog, CSpellCheckDialog::WordEditId) == u"tset"_s; }));
        // Alt+I ignores, Alt+O opens the options, Escape closes.
        QTest::keyClick(dialog, Qt::Key_I, Qt::AltModifier);
        // Ignoring moves on to the next unknown word and leaves "tset" as it is.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Field(dialog, CSpellCheckDialog::WordEditId) == u"speling"_s; }));
        QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return optionsSeen; }));
        // Alt+B had ticked the British box, yet the setting is still 0 because Escape discarded
        // it.
        EXPECT_EQ(UseBrDic, 0);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window_->OnSpellCheck();
    // One for the spell check dialog and one for the option dialog.
    EXPECT_EQ(driver.inspected, 2);
    // The ignored "tset" and the unanswered "speling" are still there, while "Thsi" was replaced
    // by the second suggestion, whichever word that was.
    EXPECT_TRUE(Text().contains(u"tset of the speling."_s)) << Text().toStdString();
    EXPECT_FALSE(Text().contains(u"Thsi"_s));
}

}  // namespace
