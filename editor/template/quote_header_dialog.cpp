/*
 * Sets up the reply header and forward header dialogs on top of the shared template dialog, each
 * through a TemplateKind with its limits, labels and store functions. The reply dialog adds
 * nothing more. The forward dialog adds a quote mark row: AfterInitDialog loads it from
 * m_quoteMark when the dialog starts, and CheckBeforeOk hands it back before the templates are
 * saved.
 */
#include "editor/template/quote_header_dialog.h"

#include "foundation/message_box.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TemplateKind ReplyHeaderKind()
{
    TemplateKind kind;
    kind.className = u"CReplyDialog"_s;
    kind.templateId = CReplyDialog::TemplateId;
    kind.caption = u"返信ヘッダ"_s;
    kind.capacity = kMaxReplyHeaderTitles;
    kind.contentLimit = kReplyHeaderContentLimit;
    kind.replaceButtonId = CReplyDialog::ReplaceButtonId;
    kind.helpContext = CReplyDialog::HelpContext;
    kind.titleLabel = u"タイトル(&T):"_s;
    kind.contentLabel = u"内容(&B):"_s;
    kind.readContent = CTemplateManeger::ReadReplyHeaderContent;
    kind.writeContent = CTemplateManeger::WriteReplyHeaderContent;
    kind.deleteContent = CTemplateManeger::DeleteReplyHeaderContent;
    return kind;
}

TemplateKind ForwardHeaderKind()
{
    TemplateKind kind;
    kind.className = u"CForwardDialog"_s;
    kind.templateId = CForwardDialog::TemplateId;
    kind.caption = u"転送ヘッダ"_s;
    kind.capacity = kMaxForwardHeaderTitles;
    kind.contentLimit = kForwardHeaderContentLimit;
    kind.replaceButtonId = CForwardDialog::ReplaceButtonId;
    kind.helpContext = CForwardDialog::HelpContext;
    kind.titleLabel = u"タイトル(&T):"_s;
    kind.contentLabel = u"内容(&B):"_s;
    kind.readContent = CTemplateManeger::ReadForwardHeaderContent;
    kind.writeContent = CTemplateManeger::WriteForwardHeaderContent;
    kind.deleteContent = CTemplateManeger::DeleteForwardHeaderContent;
    return kind;
}

}  // namespace

CReplyDialog::CReplyDialog(QWidget* parent) : CTemplateDialog(ReplyHeaderKind(), parent) {}

// The base constructor has already built the common controls, so ExtraRows() and TitleEdit() can
// be used here.
CForwardDialog::CForwardDialog(QWidget* parent) : CTemplateDialog(ForwardHeaderKind(), parent)
{
    quoteLabel_ = new QLabel(u"引用符(&E):"_s, this);
    quoteLabel_->setObjectName(QString::number(QuoteMarkLabelId));
    quoteMark_ = new QLineEdit(this);
    quoteMark_->setObjectName(QString::number(QuoteMarkEditId));
    // Typing stops at this length, and setText cuts a longer mark from the caller to its first 20
    // characters.
    quoteMark_->setMaxLength(MaxQuoteMarkChars);
    quoteMark_->setMaximumWidth(quoteMark_->fontMetrics().averageCharWidth() * 24);
    quoteLabel_->setBuddy(quoteMark_);
    auto* row = new QHBoxLayout;
    row->addWidget(quoteLabel_);
    row->addWidget(quoteMark_);
    row->addStretch(1);
    ExtraRows()->addLayout(row);
    setTabOrder(quoteMark_, TitleEdit());
}

void CForwardDialog::AfterInitDialog()
{
    quoteMark_->setText(m_quoteMark);
    // Set both ways on every start, because the same dialog object can be shown again with another
    // m_hideQuoteMark.
    quoteLabel_->setVisible(m_hideQuoteMark == 0);
    quoteMark_->setVisible(m_hideQuoteMark == 0);
}

bool CForwardDialog::CheckBeforeOk()
{
    if (m_hideQuoteMark == 0 && quoteMark_->text().size() > MaxQuoteMarkChars) {
        MessageBoxByStringId(FieldTooLongStringId, platform::MB_OK | platform::MB_ICONWARNING,
                             QString::number(MaxQuoteMarkChars));
        quoteMark_->setFocus();
        return false;
    }
    // A hidden edit is neither checked nor read back, so the caller's m_quoteMark keeps its exact
    // value, even one longer than the edit can hold.
    if (m_hideQuoteMark == 0)
        m_quoteMark = quoteMark_->text();
    return true;
}
