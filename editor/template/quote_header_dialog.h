#pragma once
// The registration of reply headers (CReplyDialog, dialog 1571 "返信ヘッダ") and forward headers
// (CForwardDialog, dialog 1584 "転送ヘッダ"). The forward dialog also exchanges the quote mark of
// forwarded text: the account settings page shows it, the folder property page hides it.

#include "editor/template/template_dialog.h"

class CReplyDialog : public CTemplateDialog {
public:
    static constexpr int TemplateId = 1571;
    static constexpr int ReplaceButtonId = 532;
    static constexpr int HelpContext = 98725;

    explicit CReplyDialog(QWidget* parent = nullptr);
};

class CForwardDialog : public CTemplateDialog {
public:
    static constexpr int TemplateId = 1584;
    static constexpr int ReplaceButtonId = 532;
    static constexpr int HelpContext = 99316;
    static constexpr int QuoteMarkEditId = 765;
    static constexpr int QuoteMarkLabelId = 805;
    // The quote mark exchanged with the caller, at most this long.
    static constexpr int MaxQuoteMarkChars = 20;

    explicit CForwardDialog(QWidget* parent = nullptr);

    // In and out: the quote mark. In: nonzero hides the quote mark and its label.
    QString m_quoteMark;
    int m_hideQuoteMark = 0;

protected:
    bool CheckBeforeOk() override;
    void AfterInitDialog() override;

private:
    QLabel* quoteLabel_ = nullptr;
    QLineEdit* quoteMark_ = nullptr;
};
