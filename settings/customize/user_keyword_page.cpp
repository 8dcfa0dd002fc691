/*
 * Opens the extended keyword sets from the customize page. The button's click runs OnExtKeywords,
 * which lends the dialog a copy of the page's sets and takes it back only on OK, so Cancel leaves
 * the page as it was.
 */
#include "settings/customize/user_keyword_page.h"

#include "editor/keywords/ext_keyword_dialog.h"
#include "platform/modal.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CUserKeyWordDlg::CUserKeyWordDlg(QWidget* parent) : CustomizePage(parent)
{
    setObjectName(QString::number(TemplateId));
    extKeywords_ = new QPushButton(u"拡張キーワード(&E)..."_s, this);
    extKeywords_->setObjectName(QString::number(ExtKeywordButtonId));
    connect(extKeywords_, &QPushButton::clicked, this, [this] { OnExtKeywords(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(extKeywords_);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
}

QList<QPushButton*> CUserKeyWordDlg::ActionButtons() const
{
    return {extKeywords_};
}

void CUserKeyWordDlg::OnExtKeywords()
{
    CExtKeywordDialog dialog(this);
    // CopyKeywordSets takes its destination first: page to dialog here, dialog to page after OK.
    CKeywordManeger::CopyKeywordSets(dialog.m_sets, m_extSets);
    dialog.m_setIndex = m_extSetIndex;
    if (dialog.DoModal() != platform::IDOK)
        return;
    CKeywordManeger::CopyKeywordSets(m_extSets, dialog.m_sets);
    m_extSetIndex = dialog.m_setIndex;
    // Set on OK even if nothing was edited, and not cleared again here.
    m_extConfirmed = 1;
}
