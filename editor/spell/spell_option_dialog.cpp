/*
 * Shows the spelling options modally and moves them between the public members and the widgets.
 * DoModal loads the check boxes and the depth field from the members before each showing, and
 * accept writes them back once at least one dictionary is ticked. Cancel skips accept, so the
 * members then keep what the caller put in.
 */
#include "editor/spell/spell_option_dialog.h"

#include "editor/spell/spell_check_dialog.h"
#include "foundation/dialog_buttons_widgets.h"
#include "platform/beep.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CSpellOptionDialog::CSpellOptionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(TemplateId));
    setWindowTitle(u"オプション"_s);
    auto* dictionaries = new QGroupBox(u"辞書"_s, this);
    m_us = new QCheckBox(u"アメリカ英語(&U)"_s, dictionaries);
    m_us->setObjectName(QString::number(UsDicCheckId));
    m_br = new QCheckBox(u"イギリス英語(&B)"_s, dictionaries);
    m_br->setObjectName(QString::number(BrDicCheckId));
    auto* dictionaryLayout = new QVBoxLayout(dictionaries);
    dictionaryLayout->addWidget(m_us);
    dictionaryLayout->addWidget(m_br);
    auto* depthLabel = new QLabel(u"候補検索の深さ(&D):"_s, this);
    m_depth = MakeNumberField(DepthEditId, DepthSpinId, 0, MaxDepth, this);
    depthLabel->setBuddy(m_depth);
    auto* buttons = MakeOkCancelButtons(this);
    buttons->addButton(MakeHelpButton(HelpId, CSpellCheckDialog::HelpContext, this), QDialogButtonBox::HelpRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dictionaries);
    layout->addLayout(LeftAlignedRow({depthLabel, m_depth}));
    layout->addWidget(buttons);
}

int CSpellOptionDialog::DoModal()
{
    m_us->setChecked(m_useUsDic != 0);
    m_br->setChecked(m_useBrDic != 0);
    m_depth->setValue(m_suggestDepth);
    m_us->setFocus();
    const int result = platform::RunModalDialog(u"CSpellOptionDialog"_s, [this] { return exec(); });
    return result == QDialog::Accepted ? 1 : 2;
}

void CSpellOptionDialog::accept()
{
    // With both boxes clear the dialog beeps, stays open and leaves all three members as they
    // were, even when the caller came in with both flags 0.
    if (!m_us->isChecked() && !m_br->isChecked()) {
        platform::RefusalBeep();
        m_us->setFocus();
        return;
    }
    m_useUsDic = m_us->isChecked() ? 1 : 0;
    m_useBrDic = m_br->isChecked() ? 1 : 0;
    // Text still being typed in the field is turned into its value first, so that value() gives
    // what the user sees.
    m_depth->interpretText();
    m_suggestDepth = m_depth->value();
    QDialog::accept();
}
