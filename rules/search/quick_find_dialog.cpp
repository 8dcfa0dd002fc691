/*
 * Builds the quick search dialog in code and carries its settings between public members and
 * controls. A caller fills the members and runs DoModal, which loads them through OnInitDialog
 * before the modal loop starts. OK ends in accept, which checks the text and then writes the
 * controls back; a refusal or a cancel leaves the members as they were. The search itself is not
 * run here: the caller reads m_searchText, m_target and the option flags after IDOK.
 */
#include "rules/search/quick_find_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "rules/search/find_replace_maneger_a.h"
#include "rules/search/quick_search.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CQuickFindDialog::CQuickFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"クイック検索"_s);

    auto* textLabel = new QLabel(u"検索する文字列(&F):"_s, this);
    text_ = new QComboBox(this);
    text_->setObjectName(QString::number(TextId));
    text_->setEditable(true);
    // With the default policy Enter would insert the typed text into the list; the list is to show
    // m_history and nothing else.
    text_->setInsertPolicy(QComboBox::NoInsert);
    text_->setMinimumContentsLength(40);
    textLabel->setBuddy(text_);
    auto* targetLabel = new QLabel(u"検索する対象(&P):"_s, this);
    target_ = new QComboBox(this);
    target_->setObjectName(QString::number(TargetId));
    // The combo index is used directly as the target number, so these texts have to stay in the
    // order of QuickFindTargetIndex.
    target_->addItems(QuickFindTargetTexts());
    targetLabel->setBuddy(target_);

    matchCase_ = MakeCheckBox(MatchCaseId, u"大文字と小文字を区別(&C)"_s, this);
    widthsDistinct_ = MakeCheckBox(WidthsDistinctId, u"半角と全角を区別(&D)"_s, this);
    regularExpression_ = MakeCheckBox(RegularExpressionId, u"正規表現を使用(&R)"_s, this);
    escapeSequence_ = MakeCheckBox(EscapeSequenceId, u"エスケープシーケンスを使用(&E)"_s, this);
    andOr_ = MakeCheckBox(AndOrId, u"and or 条件を使用(&M) "_s, this);
    wholeWord_ = MakeCheckBox(WholeWordId, u"単語単位で検索(&W)"_s, this);
    showResult_ = MakeCheckBox(ShowResultId, u"検索結果情報を表示(&V)"_s, this);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, HelpContext, this), QDialogButtonBox::HelpRole);

    auto* fields = new QGridLayout;
    fields->addWidget(textLabel, 0, 0);
    fields->addWidget(text_, 0, 1);
    fields->addWidget(targetLabel, 1, 0);
    fields->addWidget(target_, 1, 1);
    auto* options = new QGridLayout;
    options->addWidget(matchCase_, 0, 0);
    options->addWidget(widthsDistinct_, 0, 1);
    options->addWidget(regularExpression_, 1, 0);
    options->addWidget(escapeSequence_, 1, 1);
    options->addWidget(andOr_, 2, 0);
    options->addWidget(wholeWord_, 2, 1);
    options->addWidget(showResult_, 3, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(options);
    layout->addWidget(buttons);
    // Tab goes from the text through the target to the options in the order of their ids' table.
    setTabOrder(text_, target_);
    setTabOrder(target_, matchCase_);
    setTabOrder(matchCase_, widthsDistinct_);
    setTabOrder(widthsDistinct_, regularExpression_);
    setTabOrder(regularExpression_, escapeSequence_);
    setTabOrder(escapeSequence_, andOr_);
    setTabOrder(andOr_, wholeWord_);
    setTabOrder(wholeWord_, showResult_);
}

void CQuickFindDialog::OnInitDialog()
{
    // Cleared first, because a dialog object shown a second time would otherwise list the history
    // twice.
    text_->clear();
    text_->addItems(m_history);
    // Set after the list is filled, since filling an empty combo makes its first entry current.
    // With no preset and no history, value(0) gives an empty text.
    text_->setEditText(!m_presetText.isEmpty() ? m_presetText : m_history.value(0));
    // A stored target outside 0 to 8 falls back to the current folder; 9, for example, selects
    // index 0.
    target_->setCurrentIndex(m_target >= 0 && m_target < kQuickFindTargetCount ? m_target : 0);
    matchCase_->setChecked(m_matchCase != 0);
    widthsDistinct_->setChecked(m_widthsDistinct != 0);
    regularExpression_->setChecked(m_regularExpression != 0);
    escapeSequence_->setChecked(m_escapeSequence != 0);
    andOr_->setChecked(m_andOr != 0);
    wholeWord_->setChecked(m_wholeWord != 0);
    showResult_->setChecked(m_showResult != 0);
    text_->setFocus(Qt::OtherFocusReason);
    // The text is selected so that typing replaces it at once.
    text_->lineEdit()->selectAll();
}

int CQuickFindDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CQuickFindDialog::accept()
{
    const QString text = text_->currentText();
    // Both refusals return before QDialog::accept, so the dialog stays open. The size counts
    // UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() > CFindReplaceManegerA::kMaxSearchTextLength) {
        MessageBoxByStringId(SearchTextTooLongStringId, MB_OK | MB_ICONWARNING);
        text_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (text.isEmpty()) {
        platform::RefusalBeep();
        text_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // From here nothing can refuse any more, so the members change together. m_history is left
    // alone; adding the new text to it is up to the caller.
    m_searchText = text;
    // -1 (nothing chosen) reads back as the first target.
    m_target = std::max(0, target_->currentIndex());
    m_matchCase = matchCase_->isChecked() ? 1 : 0;
    m_widthsDistinct = widthsDistinct_->isChecked() ? 1 : 0;
    m_regularExpression = regularExpression_->isChecked() ? 1 : 0;
    m_escapeSequence = escapeSequence_->isChecked() ? 1 : 0;
    m_andOr = andOr_->isChecked() ? 1 : 0;
    m_wholeWord = wholeWord_->isChecked() ? 1 : 0;
    m_showResult = showResult_->isChecked() ? 1 : 0;
    QDialog::accept();
}
