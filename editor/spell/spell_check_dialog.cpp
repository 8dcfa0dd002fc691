/*
 * Walks a range of the editor's text word by word and lets the user settle each word that the
 * engine flags. DoModal opens two lexicons and starts the search; FindNextFlagged moves m_position
 * forward until a word needs the user, and ShowFlagged fills the fields with it. The handlers that
 * settle a word act on m_wordStart and m_wordLength and end in GoOn, which resumes at m_position
 * or closes the dialog. Replacements change the text under the search, so they must go through the
 * editor calls that also receive m_position and m_rangeEnd.
 */
#include "editor/spell/spell_check_dialog.h"

#include "editor/spell/spell_option_dialog.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/data_folder.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The object name is the numeric control id, so a button can be looked up by it. With autoDefault
// off, Enter goes to the dialog's default button even while another button has the focus.
QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

// The user dictionary's file: UserTlxName in the data folder.
QString UserDictionaryPath()
{
    return JoinFolderAndFileName(DataFolders.dataFolder, UserTlxName);
}

}  // namespace

// Only stores the arguments and builds the widgets; the engine is first called in DoModal. The
// session is borrowed: the dialog closes its own two lexicons but not the session.
CSpellCheckDialog::CSpellCheckDialog(std::uint16_t session, CTesmoEV& editor, std::uint32_t rangeStart,
                                     std::uint32_t rangeEnd, int verticalAnchor, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_editor(editor),
      m_rangeStart(rangeStart),
      m_rangeEnd(rangeEnd),
      m_verticalAnchor(verticalAnchor)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"英文スペルチェック"_s);

    auto* wordLabel = new QLabel(u"辞書にない単語(&N):"_s, this);
    m_wordEdit = new QLineEdit(this);
    m_wordEdit->setObjectName(QString::number(WordEditId));
    // The same limit that the engine puts on words and replacements, so a typed text is not
    // refused for its length.
    m_wordEdit->setMaxLength(SpellWordLimit);
    wordLabel->setBuddy(m_wordEdit);
    auto* replacementLabel = new QLabel(u"修正候補(&C):"_s, this);
    m_replacementEdit = new QLineEdit(this);
    m_replacementEdit->setObjectName(QString::number(ReplacementEditId));
    m_replacementEdit->setMaxLength(SpellWordLimit);
    replacementLabel->setBuddy(m_replacementEdit);
    auto* listLabel = new QLabel(u"候補一覧(&L):"_s, this);
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QString::number(SuggestionListId));
    listLabel->setBuddy(m_suggestions);

    auto* ignore = MakeButton(u"無視(&I)"_s, IgnoreButtonId, this);
    auto* ignoreAll = MakeButton(u"全て無視(&R)"_s, IgnoreAllButtonId, this);
    auto* change = MakeButton(u"変更(&E)"_s, ChangeButtonId, this);
    auto* changeAll = MakeButton(u"全て変更(&G)"_s, ChangeAllButtonId, this);
    auto* add = MakeButton(u"辞書へ追加(&A)"_s, AddButtonId, this);
    auto* options = MakeButton(u"オプション(&O)..."_s, OptionButtonId, this);
    m_undoButton = MakeButton(u"アンドゥ(&U)"_s, UndoButtonId, this);
    // Adding a suggestion of one's own has no meaning here: the button stays, disabled.
    auto* addSuggestion = MakeButton(u"候補追加(&M)"_s, AddSuggestionButtonId, this);
    addSuggestion->setEnabled(false);
    auto* close = MakeButton(u"閉じる(&C)"_s, CloseId, this);
    auto* help = MakeHelpButton(HelpId, HelpContext, this);
    help->setAutoDefault(false);
    // ShowFlagged puts the focus into the replacement field, so Enter there applies the change.
    change->setDefault(true);

    connect(ignore, &QPushButton::clicked, this, &CSpellCheckDialog::OnIgnore);
    connect(ignoreAll, &QPushButton::clicked, this, &CSpellCheckDialog::OnIgnoreAll);
    connect(change, &QPushButton::clicked, this, &CSpellCheckDialog::OnChange);
    connect(changeAll, &QPushButton::clicked, this, &CSpellCheckDialog::OnChangeAll);
    connect(add, &QPushButton::clicked, this, &CSpellCheckDialog::OnAddToDictionary);
    connect(options, &QPushButton::clicked, this, &CSpellCheckDialog::OnOptions);
    connect(m_undoButton, &QPushButton::clicked, this, &CSpellCheckDialog::OnUndo);
    connect(close, &QPushButton::clicked, this, &CSpellCheckDialog::reject);
    // When no row is current, as after clearing the list, the text is empty; passing it on would
    // wipe the replacement field.
    connect(m_suggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            m_replacementEdit->setText(text);
    });
    // OnChange reads the replacement field, not the list, so the text goes there first. The row
    // may already be current while the user has typed something else over it.
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_replacementEdit->setText(item->text());
        OnChange();
    });

    auto* fields = new QGridLayout;
    fields->addWidget(wordLabel, 0, 0);
    fields->addWidget(m_wordEdit, 0, 1);
    fields->addWidget(replacementLabel, 1, 0);
    fields->addWidget(m_replacementEdit, 1, 1);
    fields->addWidget(listLabel, 2, 0, Qt::AlignTop);
    fields->addWidget(m_suggestions, 2, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(ignore, 0, 0);
    buttons->addWidget(ignoreAll, 0, 1);
    buttons->addWidget(change, 1, 0);
    buttons->addWidget(changeAll, 1, 1);
    buttons->addWidget(add, 2, 0);
    buttons->addWidget(options, 2, 1);
    buttons->addWidget(m_undoButton, 3, 0);
    buttons->addWidget(addSuggestion, 3, 1);
    buttons->addWidget(close, 4, 0);
    buttons->addWidget(help, 4, 1);
    buttons->setRowStretch(5, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    QWidget* const order[] = {m_wordEdit, m_replacementEdit, m_suggestions, ignore,        ignoreAll, change, changeAll,
                              add,        options,           m_undoButton,  addSuggestion, close,     help};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Covers a dialog destroyed before DoModal reached its own closing call. After a normal run both
// ids are already reset and this does nothing.
CSpellCheckDialog::~CSpellCheckDialog()
{
    CloseLexicons();
}

// The result tells whether the check could start, not how it ended: a search stopped by an error
// also gives 1, with NothingFound() false.
int CSpellCheckDialog::DoModal()
{
    if (!OpenLexicons()) {
        // The temporary lexicon may already be open when the user dictionary fails, and must not
        // stay in the session.
        CloseLexicons();
        platform::RefusalBeep();
        return 0;
    }
    m_position = m_rangeStart;
    if (!FindNextFlagged()) {
        // A search that ended on an engine failure found nothing, but the text is not clean.
        m_nothingFound = m_searchFailed ? 0 : 1;
        CloseLexicons();
        return 1;
    }
    m_undoButton->setEnabled(false);
    // The size has to be settled before placing, which subtracts the dialog's height from the
    // anchor.
    adjustSize();
    PlaceBesideMainWindow();
    platform::RunModalDialog(u"CSpellCheckDialog"_s, [this] { return exec(); });
    CloseLexicons();
    return 1;
}

// The order matters: the engine gives out the first free slot and checks word lists in slot order,
// so the temporary lexicon comes before the user dictionary. A 全て変更 rule therefore wins over a
// user dictionary entry for the same word.
bool CSpellCheckDialog::OpenLexicons()
{
    const std::int16_t temporary = SpellEng_CreateLex(m_session, QString(), SpellLanguageEnglish);
    if (temporary < 0)
        return false;
    m_tempLexicon = std::uint16_t(temporary);
    const QString path = UserDictionaryPath();
    std::int16_t user = QFileInfo(path).isFile() ? SpellEng_OpenLex(m_session, path, 0)
                                                 : SpellEng_CreateLex(m_session, path, SpellLanguageEnglish);
    if (user < 0)
        return false;
    m_userLexicon = std::uint16_t(user);
    return true;
}

// Ids are slot numbers that the engine gives out again. Resetting them makes a second call
// harmless and keeps an old id from closing a lexicon opened later.
void CSpellCheckDialog::CloseLexicons()
{
    if (m_tempLexicon != SpellNoLexicon)
        SpellEng_CloseLex(m_session, m_tempLexicon);
    if (m_userLexicon != SpellNoLexicon)
        SpellEng_CloseLex(m_session, m_userLexicon);
    m_tempLexicon = SpellNoLexicon;
    m_userLexicon = SpellNoLexicon;
}

bool CSpellCheckDialog::FindNextFlagged()
{
    for (;;) {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        const QString word = m_editor.GetNextWord(m_position, m_rangeEnd, start, end);
        if (word.isEmpty()) {
            m_position = m_rangeEnd;
            return false;
        }
        // The search position passes the word before it is judged, so whatever is decided, the
        // next round starts behind it. A word at [10, 14) gives m_position 14, m_wordStart 10 and
        // m_wordLength 4.
        m_position = end;
        m_wordStart = start;
        m_wordLength = end - start;
        // The engine would refuse a word of this length, so the search ends here as on an engine
        // failure; GoOn then closes the dialog.
        if (word.size() > SpellWordLimit) {
            platform::RefusalBeep();
            m_searchFailed = true;
            return false;
        }
        QString replacement;
        const int result = SpellEng_CheckWord(m_session, word, replacement);
        if (result == 0)
            continue;
        if (result < 0) {
            platform::RefusalBeep();
            m_searchFailed = true;
            return false;
        }
        // A rule stored by 全て変更 applies without asking. This change gets no undo record and the
        // earlier records are dropped, so undo does not reach back past an automatic change.
        if ((result & SpellResultAutoChange) && !(result & SpellResultSuggest)) {
            m_editor.SelectRange(m_wordStart, m_wordStart + m_wordLength);
            m_undoCount = 0;
            m_undoButton->setEnabled(false);
            ReplaceCurrentWord(replacement);
            continue;
        }
        const bool shown = (result & SpellResultSuggest) || (result & SpellResultConditionalChange)
                           || (result & (SpellResultCapitalization | SpellResultDoubledWord));
        // A positive result with none of the known bits is treated as an engine failure instead of
        // being passed over in silence.
        if (!shown) {
            platform::RefusalBeep();
            m_searchFailed = true;
            return false;
        }
        ShowFlagged(word, result, replacement);
        return true;
    }
}

// A conditional change brings its own single candidate; otherwise the engine is asked for
// suggestions. If that fails, the word is still shown, with an empty list, so the user can type a
// replacement.
void CSpellCheckDialog::ShowFlagged(const QString& word, int result, const QString& replacement)
{
    QStringList suggestions;
    if ((result & SpellResultConditionalChange) && !(result & SpellResultSuggest)) {
        suggestions.append(replacement);
    } else if (SpellEng_Suggest(m_session, word, SuggestDepth, suggestions, MaxSuggestions) < 0) {
        platform::RefusalBeep();
        suggestions.clear();
    }
    m_wordEdit->setText(word);
    m_suggestions->clear();
    m_suggestions->addItems(suggestions);
    // For an empty list value(0) is an empty string, which clears what was left from the previous
    // word.
    m_replacementEdit->setText(suggestions.value(0));
    if (!suggestions.isEmpty())
        m_suggestions->setCurrentRow(0);
    m_replacementEdit->setFocus();
    m_replacementEdit->selectAll();
    m_editor.SelectRange(m_wordStart, m_wordStart + m_wordLength);
}

// The first word is filled in before the dialog is visible, so the focus and selection are set
// again once it is shown.
void CSpellCheckDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_replacementEdit->setFocus();
    m_replacementEdit->selectAll();
}

void CSpellCheckDialog::GoOn()
{
    if (!FindNextFlagged())
        accept();
}

// The field is editable: the lexicons receive what it holds now, which may differ from the word in
// the text.
QString CSpellCheckDialog::ShownWord() const
{
    return m_wordEdit->text();
}

// Works on the editor's selection, so callers select the word first. Both positions are passed by
// address because a replacement of another length moves the text behind it: the search must go on
// after the new text and stop at the moved end.
void CSpellCheckDialog::ReplaceCurrentWord(const QString& text)
{
    m_editor.ReplaceSelection(text, &m_position, &m_rangeEnd);
}

void CSpellCheckDialog::PushUndo(std::uint32_t position, const QString& word, const QString& replacement)
{
    // When full, the oldest record gives way: records 1 to 8 move down to 0 to 7, and the new one
    // is stored at index 8.
    if (m_undoCount == MaxUndoRecords) {
        std::move(m_undo.begin() + 1, m_undo.begin() + m_undoCount, m_undo.begin());
        --m_undoCount;
    }
    m_undo[m_undoCount++] = {position, word, replacement};
    m_undoButton->setEnabled(true);
}

void CSpellCheckDialog::OnIgnore()
{
    GoOn();
}

// Later occurrences are accepted by the engine from the temporary lexicon, capitalised and
// upper-case forms of a lower-case word included.
void CSpellCheckDialog::OnIgnoreAll()
{
    SpellEng_AddToLex(m_session, m_tempLexicon, ShownWord(), SpellActionAccept, QString());
    GoOn();
}

void CSpellCheckDialog::OnChange()
{
    // The replacement goes in exactly as typed.
    const QString replacement = m_replacementEdit->text();
    // Undo must restore what really stood in the text, so the word is read from the document and
    // not from the editable field. The buffer starts uninitialized because the read fills its full
    // length.
    QString word(qsizetype(m_wordLength), Qt::Uninitialized);
    m_editor.Document().Text().ReadChars(reinterpret_cast<char16_t*>(word.data()), m_wordStart, m_wordLength);
    PushUndo(m_wordStart, word, replacement);
    m_editor.SelectRange(m_wordStart, m_wordStart + m_wordLength);
    ReplaceCurrentWord(replacement);
    GoOn();
}

// The rule serves the occurrences still ahead; the search has already passed this one, so it is
// replaced here. The rule matches the exact spelling, so "Teh" is not changed by a rule for "teh".
void CSpellCheckDialog::OnChangeAll()
{
    const QString replacement = m_replacementEdit->text();
    SpellEng_AddToLex(m_session, m_tempLexicon, ShownWord(), SpellActionChange, replacement);
    m_undoCount = 0;
    m_undoButton->setEnabled(false);
    m_editor.SelectRange(m_wordStart, m_wordStart + m_wordLength);
    ReplaceCurrentWord(replacement);
    GoOn();
}

// If the word cannot be stored, the beep tells the user and the search still moves on, passing
// over this one occurrence.
void CSpellCheckDialog::OnAddToDictionary()
{
    if (SpellEng_AddToLex(m_session, m_userLexicon, ShownWord(), SpellActionAccept, QString()) < 0)
        platform::RefusalBeep();
    GoOn();
}

void CSpellCheckDialog::OnUndo()
{
    if (m_undoCount == 0)
        return;
    const UndoRecord record = m_undo[--m_undoCount];
    m_undoButton->setEnabled(m_undoCount > 0);
    // The record gives the place and length of what now stands there. With "teh" at 20 changed to
    // "them", four characters at 20 become "teh" again.
    m_editor.ReplaceAt(record.word, record.position, std::uint32_t(record.replacement.size()), &m_position,
                       &m_rangeEnd);
    // Set after the replacement, which may itself have moved m_position: the search goes back to
    // the restored word so that it is flagged again.
    m_position = record.position;
    GoOn();
}

// The settings are written back only after the option dialog returns 1. A new suggestion depth
// counts from the next flagged word; the list on show is not rebuilt.
void CSpellCheckDialog::OnOptions()
{
    CSpellOptionDialog options(this);
    options.m_useUsDic = UseUsDic;
    options.m_useBrDic = UseBrDic;
    options.m_suggestDepth = SuggestDepth;
    if (options.DoModal() != 1)
        return;
    UseUsDic = options.m_useUsDic;
    UseBrDic = options.m_useBrDic;
    SuggestDepth = options.m_suggestDepth;
}

void CSpellCheckDialog::PlaceBesideMainWindow()
{
    const QWidget* main = m_editor.window();
    const QRect frame = main ? main->frameGeometry() : QRect();
    const QSize size = frameSize().isValid() ? frameSize() : sizeHint();
    // The anchor fixes the bottom edge: with an anchor of 700 and a height of 300 the top is 400.
    // A dialog taller than the room above is then moved down to the top of the usable screen area.
    int top = m_verticalAnchor != 0 ? m_verticalAnchor - size.height() : frame.top();
    if (const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen())
        top = std::max(top, screen->availableGeometry().top());
    move(frame.left() + 2, top);
}
