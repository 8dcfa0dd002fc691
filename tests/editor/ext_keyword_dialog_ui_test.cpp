// The extended keyword dialog: the words of the shown set taken from its edit (200 lines of 30
// characters at most, empty lines dropped), a refused set keeping its radio button and the dialog
// open, the preset characters replacing only the shown set's words, and its opening.

#include "editor/keywords/ext_keyword_dialog.h"

#include "platform/modal.h"
#include "support/beep_counter.h"
#include "support/modal_recorder.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The dialog's controls carry their numeric id as object name. The result is null when no child
// has both that name and the type T, so a wrong type fails just like a wrong id.
template <typename T>
T* KeywordControl(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

// Builds distinct words of exactly width characters: width - 3 times 語 and the index padded to
// three digits, so width 30 gives 27 + 3. Width must be at least 3, and more than 1000 lines would
// make the later ones longer.
QString KeywordLines(int count, int width, const QString& end = u"\r\n"_s)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString(width - 3, u'語') + QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')) + end;
    return text;
}

TEST(ExtKeywordDialog, ParseKeywordTextTable)
{
    const struct {
        const char* name;
        QString text;
        bool accepted;
        qsizetype words;
    } cases[] = {
        {"empty text: no words", QString(), true, 0},
        {"200 lines of 30 characters", KeywordLines(200, 30), true, 200},
        {"200 lines, the last without its line end", KeywordLines(200, 30).chopped(2), true, 200},
        {"a 201st line", KeywordLines(201, 30), false, 0},
        {"a line of 31 characters", KeywordLines(3, 30) + QString(31, u'x') + u"\r\n"_s, false, 0},
        {"empty lines between words are dropped", u"件名\r\n\r\n\r\nSubject\r\n"_s, true, 2},
        {"200 empty lines and a word", QString(200 * 2, u'\r').replace(u"\r\r"_s, u"\r\n"_s) + u"x"_s, false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The entry put in beforehand shows that a refused text leaves the list alone (size 1),
        // while an accepted one replaces it, even with no words at all.
        QStringList words{u"untouched"_s};
        EXPECT_EQ(ParseKeywordText(row.text, words), row.accepted);
        EXPECT_EQ(words.size(), row.accepted ? row.words : 1);
    }
    QStringList words;
    // The words keep the order of their lines; they are not sorted.
    ASSERT_TRUE(ParseKeywordText(u"b\r\n\r\na\r\n"_s, words));
    EXPECT_EQ(words, (QStringList{u"b"_s, u"a"_s}));
}

// Sets 0 and 2 differ in their words and in the case flag, so a test can tell from the controls
// which one is shown.
class ExtKeywordDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sets_[0].wordCount = 2;
        sets_[0].words[0] = u"ｱｲｳ"_s;
        sets_[0].words[1] = u"①"_s;
        sets_[2].wordCount = 1;
        sets_[2].words[0] = u"TODO"_s;
        sets_[2].caseSensitive = 0;
        sets_[2].colour = 0x0000FF;
    }
    KeywordSets sets_;
};

TEST_F(ExtKeywordDialogTest, OpeningShowsTheChosenSetOrTheFirst)
{
    // An index outside the sets, above or below, falls back to set 0, and the dialog corrects
    // m_setIndex itself.
    for (const auto& [asked, shown] : {std::pair{2, 2}, std::pair{5, 0}, std::pair{-1, 0}}) {
        CExtKeywordDialog dialog;
        dialog.m_sets = sets_;
        dialog.m_setIndex = asked;
        // Fills the controls from m_sets and m_setIndex, so both have to be set before this call.
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.m_setIndex, shown);
        EXPECT_TRUE(KeywordControl<QRadioButton>(&dialog, CExtKeywordDialog::FirstSetRadioId + shown)->isChecked());
        // Each word is followed by a line end, the last one included.
        EXPECT_EQ(KeywordControl<QPlainTextEdit>(&dialog, CExtKeywordDialog::KeywordEditId)->toPlainText(),
                  shown == 2 ? u"TODO\n"_s : u"ｱｲｳ\n①\n"_s);
        EXPECT_EQ(KeywordControl<QCheckBox>(&dialog, CExtKeywordDialog::CaseSensitiveId)->isChecked(), shown != 2);
    }
}

TEST_F(ExtKeywordDialogTest, SwitchingStoresTheShownSetOrKeepsItsButton)
{
    const BeepCounter counter;
    CExtKeywordDialog dialog;
    dialog.m_sets = sets_;
    dialog.OnInitDialog();
    auto* edit = KeywordControl<QPlainTextEdit>(&dialog, CExtKeywordDialog::KeywordEditId);
    edit->setPlainText(u"ｱｲｳ\n\nｴｵ\n"_s);
    KeywordControl<QCheckBox>(&dialog, CExtKeywordDialog::WholeWordId)->setChecked(false);
    // The click first stores the edit and the boxes into set 0, then loads set 2. The empty line
    // is dropped on the way, which leaves two words with ｴｵ at index 1.
    KeywordControl<QRadioButton>(&dialog, CExtKeywordDialog::FirstSetRadioId + 2)->click();
    EXPECT_EQ(dialog.m_setIndex, 2);
    EXPECT_EQ(dialog.m_sets[0].wordCount, 2);
    EXPECT_EQ(dialog.m_sets[0].words[1], u"ｴｵ"_s);
    EXPECT_EQ(dialog.m_sets[0].wholeWord, 0u);
    EXPECT_EQ(edit->toPlainText(), u"TODO\n"_s);

    // A word too long: the switch is refused, the old button checked again, the text selected.
    edit->setPlainText(QString(31, u'x'));
    KeywordControl<QRadioButton>(&dialog, CExtKeywordDialog::FirstSetRadioId + 4)->click();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(dialog.m_setIndex, 2);
    EXPECT_TRUE(KeywordControl<QRadioButton>(&dialog, CExtKeywordDialog::FirstSetRadioId + 2)->isChecked());
    // All 31 characters are selected for the user to correct, and the stored set still holds its
    // old word.
    EXPECT_EQ(edit->textCursor().selectedText().size(), 31);
    EXPECT_EQ(dialog.m_sets[2].words[0], u"TODO"_s);

    // OK refuses too and stays open; a set of 201 lines is no better.
    dialog.show();
    // These words have just 10 characters, so the refusal comes from the number of lines alone.
    // The edit separates lines by a bare LF, hence the replacement.
    edit->setPlainText(KeywordLines(201, 10).replace(u"\r\n"_s, u"\n"_s));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps, 2);
    // Exactly at both limits, 200 lines of 30 characters: accepted, stored and the dialog closed.
    edit->setPlainText(KeywordLines(200, 30).replace(u"\r\n"_s, u"\n"_s));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_sets[2].wordCount, 200);
}

TEST_F(ExtKeywordDialogTest, PresetCharactersReplaceTheShownSetOnYes)
{
    CKeywordManeger presets;
    presets.ResetKeywordSets();
    // A reference into presets, which therefore has to outlive the loop.
    const KeywordSet& preset = presets.Sets()[0];
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        CExtKeywordDialog dialog;
        dialog.m_sets = sets_;
        dialog.m_setIndex = 2;
        dialog.OnInitDialog();
        ModalRecorder boxes;
        // The answer must be queued before the call below, which asks its question and waits for
        // the reply.
        boxes.queueAnswer(answer);
        dialog.OnPresetCharacters();
        ASSERT_EQ(boxes.count(), 1);
        const KeywordSet& set = dialog.m_sets[2];
        // On No the shown set keeps its single word.
        if (answer == platform::IDNO) {
            EXPECT_EQ(set.wordCount, 1);
            continue;
        }
        EXPECT_EQ(set.wordCount, preset.wordCount);
        EXPECT_EQ(set.words[0], preset.words[0]);
        // Just the words are taken from the preset: set 2 came with the case flag off and keeps
        // it.
        EXPECT_EQ(set.caseSensitive, 0u) << "the boxes keep what the user set";
        EXPECT_EQ(dialog.m_sets[0].wordCount, 2) << "another set changed";
        EXPECT_TRUE(KeywordControl<QPlainTextEdit>(&dialog, CExtKeywordDialog::KeywordEditId)
                        ->toPlainText()
                        .startsWith(preset.words[0] + u'\n'));
    }
}

TEST_F(ExtKeywordDialogTest, RunsModallyByItsClassName)
{
    // With no answer queued the recorder ends DoModal with IDCANCEL and notes the dialog under its
    // class name, so the test does not wait for a user.
    ModalRecorder recorder;
    CExtKeywordDialog dialog;
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(recorder.texts(), QStringList{u"CExtKeywordDialog"_s});
}

}  // namespace
