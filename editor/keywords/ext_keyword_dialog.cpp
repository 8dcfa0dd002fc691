/*
 * Lets the user edit several keyword sets through one group of controls that shows a single set at
 * a time. The controls hold unsaved edits of the set at m_setIndex; StoreShownSet moves them into
 * m_sets and ShowSet moves them back out. Changing the set and pressing OK both store first, and a
 * refused text stops either one. The colour is the exception, as it goes into m_sets as soon as it
 * is chosen.
 */
#include "editor/keywords/ext_keyword_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "views/dialogs/folder_display_props.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

bool ParseKeywordText(const QString& text, QStringList& words)
{
    QStringList lines = text.split(u"\r\n"_s);
    // "a\r\nb\r\n" splits into "a", "b" and an empty string, which is dropped here. An empty text
    // splits into one empty string and so ends as no words.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Blank lines count here although they are dropped below: 199 words with 2 blank lines between
    // them make 201 lines and are refused.
    if (lines.size() > kKeywordSetCapacity)
        return false;
    // Collected apart from words, so that an overlong line found late still leaves the caller's
    // list as it was.
    QStringList read;
    for (const QString& line : lines) {
        if (line.size() > kMaxKeywordChars)
            return false;
        if (!line.isEmpty())
            read.append(line);
    }
    words = read;
    return true;
}

// Builds the controls without content. The caller fills m_sets and m_setIndex after construction,
// and OnInitDialog then shows them.
CExtKeywordDialog::CExtKeywordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"拡張キーワード"_s);

    auto* numbers = new QGroupBox(u"番号"_s, this);
    auto* numberRow = new QHBoxLayout(numbers);
    for (int i = 0; i < kKeywordSetCount; ++i) {
        radios_[size_t(i)] = new QRadioButton(u"&"_s + QString::number(i + 1), numbers);
        radios_[size_t(i)]->setObjectName(QString::number(FirstSetRadioId + i));
        numberRow->addWidget(radios_[size_t(i)]);
        // The clicked signal comes from the user and not from setChecked, so OnInitDialog and
        // OnSetChosen can check a button without calling OnSetChosen again.
        connect(radios_[size_t(i)], &QRadioButton::clicked, this, [this, i] { OnSetChosen(i); });
    }
    numberRow->addStretch(1);

    auto* wordsLabel = new QLabel(u"キーワード(&K):"_s, this);
    words_ = new QPlainTextEdit(this);
    words_->setObjectName(QString::number(KeywordEditId));
    words_->setLineWrapMode(QPlainTextEdit::NoWrap);
    words_->setTabChangesFocus(true);
    words_->setMinimumSize(words_->fontMetrics().averageCharWidth() * 34, words_->fontMetrics().height() * 12);
    wordsLabel->setBuddy(words_);

    colourDisplay_ = new QCheckBox(u"カラー表示(&C)"_s, this);
    colourDisplay_->setObjectName(QString::number(ColourDisplayId));
    colour_ = new ColorSwatchButton(this);
    colour_->setObjectName(QString::number(ColourButtonId));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then press
    // it instead of OK.
    colour_->setAutoDefault(false);
    connect(colour_, &QPushButton::clicked, this, [this] { OnColourButton(); });
    caseSensitive_ = new QCheckBox(u"大文字と小文字を区別(S)"_s, this);
    caseSensitive_->setObjectName(QString::number(CaseSensitiveId));
    wholeWord_ = new QCheckBox(u"単語単位で認識(&W)"_s, this);
    wholeWord_->setObjectName(QString::number(WholeWordId));
    auto* preset = new QPushButton(u"半角カタカナ・機種依存文字設定(&M)..."_s, this);
    preset->setObjectName(QString::number(PresetButtonId));
    preset->setAutoDefault(false);
    connect(preset, &QPushButton::clicked, this, [this] { OnPresetCharacters(); });

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    QPushButton* help = MakeHelpButton(HelpButtonId, HelpContext, this);
    help->setAutoDefault(false);
    buttons->addButton(help, QDialogButtonBox::HelpRole);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colourDisplay_);
    colourRow->addWidget(colour_);
    colourRow->addStretch(1);
    auto* options = new QVBoxLayout;
    options->addLayout(colourRow);
    options->addWidget(caseSensitive_);
    options->addWidget(wholeWord_);
    options->addStretch(1);
    options->addWidget(preset);
    auto* body = new QHBoxLayout;
    auto* wordsColumn = new QVBoxLayout;
    wordsColumn->addWidget(wordsLabel);
    wordsColumn->addWidget(words_, 1);
    body->addLayout(wordsColumn, 1);
    body->addLayout(options);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(numbers);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
}

// Fills the controls before the dialog runs. Cancel does not undo what set changes, colour choices
// or presets have already written to m_sets, so the caller should take m_sets only after IDOK.
int CExtKeywordDialog::DoModal()
{
    OnInitDialog();
    const int answer = platform::RunModalDialog(u"CExtKeywordDialog"_s, [this] { return exec(); });
    return answer == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CExtKeywordDialog::OnInitDialog()
{
    // An index outside the sets falls back to the first one, since m_setIndex is used unchecked as
    // an array index from here on.
    if (m_setIndex < 0 || m_setIndex >= kKeywordSetCount)
        m_setIndex = 0;
    radios_[size_t(m_setIndex)]->setChecked(true);
    ShowSet();
    words_->setFocus();
}

// Overwrites every control with the stored set, so edits not yet stored are lost; callers store
// what they want to keep first.
void CExtKeywordDialog::ShowSet()
{
    const KeywordSet& set = m_sets[size_t(m_setIndex)];
    QString text;
    for (int i = 0; i < std::clamp(set.wordCount, 0, kKeywordSetCapacity); ++i)
        text += set.words[size_t(i)] + u"\r\n"_s;
    // The edit shows line ends as breaks of its own.
    words_->setPlainText(QString(text).replace(u"\r\n"_s, u"\n"_s));
    colourDisplay_->setChecked(set.colourDisplay != 0);
    caseSensitive_->setChecked(set.caseSensitive != 0);
    wholeWord_->setChecked(set.wholeWord != 0);
    colour_->color = set.colour;
    colour_->update();
}

// Selects the whole text and gives it the focus, so that the user lands on what was refused.
void CExtKeywordDialog::Refuse()
{
    words_->selectAll();
    words_->setFocus();
    platform::RefusalBeep();
}

bool CExtKeywordDialog::StoreShownSet()
{
    QStringList words;
    // The edit separates lines with a bare \n, while ParseKeywordText cuts at \r\n. Nothing in the
    // set is changed until the whole text has passed.
    if (!ParseKeywordText(words_->toPlainText().replace(u'\n', u"\r\n"_s), words)) {
        Refuse();
        return false;
    }
    KeywordSet& set = m_sets[size_t(m_setIndex)];
    // Slots behind the new count keep their old strings; wordCount alone decides which words are
    // in use.
    set.wordCount = int(words.size());
    for (int i = 0; i < words.size(); ++i)
        set.words[size_t(i)] = words[i];
    set.colourDisplay = colourDisplay_->isChecked() ? 1 : 0;
    set.caseSensitive = caseSensitive_->isChecked() ? 1 : 0;
    set.wholeWord = wholeWord_->isChecked() ? 1 : 0;
    return true;
}

void CExtKeywordDialog::OnSetChosen(int index)
{
    // Clicking the button of the shown set arrives here too; returning at once leaves its unsaved
    // edits alone.
    if (index == m_setIndex)
        return;
    if (!StoreShownSet()) {
        // The click has already moved the mark to the new button. It goes back, because the
        // refused text still belongs to the old set.
        radios_[size_t(m_setIndex)]->setChecked(true);
        return;
    }
    // Changed only after the store, which writes to the set that m_setIndex names.
    m_setIndex = index;
    ShowSet();
}

void CExtKeywordDialog::OnColourButton()
{
    bool accepted = false;
    const quint32 chosen = ChooseColorWithCustom(m_sets[size_t(m_setIndex)].colour, &accepted);
    if (!accepted)
        return;
    // Stored at once, since StoreShownSet does not read the swatch. The swatch gets the same value
    // so that it matches the set.
    m_sets[size_t(m_setIndex)].colour = chosen;
    colour_->color = chosen;
    colour_->update();
}

void CExtKeywordDialog::OnPresetCharacters()
{
    if (MessageBoxById(KeywordPresetQuestionStringId, platform::MB_YESNO | platform::MB_ICONQUESTION)
        != platform::IDYES)
        return;
    // The boxes keep what the user set; only the words are replaced.
    KeywordSet& set = m_sets[size_t(m_setIndex)];
    // ShowSet reloads the boxes from the set below, so their present state must be stored first.
    set.colourDisplay = colourDisplay_->isChecked() ? 1 : 0;
    set.caseSensitive = caseSensitive_->isChecked() ? 1 : 0;
    set.wholeWord = wholeWord_->isChecked() ? 1 : 0;
    // The presets are appended behind wordCount, and a list that would pass 200 words is refused.
    // From 0 the 63 katakana fit; behind 150 old words they would make 213 and none would be
    // added.
    set.wordCount = 0;
    CKeywordManeger::AddHalfWidthKatakana(m_sets, m_setIndex);
    CKeywordManeger::AddPlatformCharacters(m_sets, m_setIndex);
    ShowSet();
}

void CExtKeywordDialog::accept()
{
    // A refused text keeps the dialog open with the edit selected.
    if (StoreShownSet())
        QDialog::accept();
}
