#pragma once
// CExheaderDialog: the registration of extra headers (dialog 1580 "拡張"). Besides the common
// controls it exchanges the From text of a composition and its account: the header bar opens it
// with the account choice on; the account settings page turns the choice off.

#include "editor/template/template_dialog.h"

#include <vector>

class QComboBox;

class CExheaderDialog : public CTemplateDialog {
public:
    static constexpr int TemplateId = 1580;
    static constexpr int ReplaceButtonId = 532;
    static constexpr int HelpContext = 99259;
    static constexpr int FromComboId = 806;
    static constexpr int AccountComboId = 866;
    // The From text exchanged with the caller, at most this long.
    static constexpr int MaxFromChars = 256;

    explicit CExheaderDialog(QWidget* parent = nullptr);

    // In and out: the From text, and the account index chosen (with the account choice on).
    QString m_from;
    int m_accountChoice = 1;
    int m_accountIndex = 0;
    // The account indexes of the account combo, in its order.
    std::vector<int> m_accountIndexes;

    // Another account chosen: its From text goes into the From edit.
    void OnAccountChanged();

protected:
    bool CheckContent(QString& content) const override;
    bool CheckBeforeOk() override;
    void AfterInitDialog() override;

private:
    QComboBox* from_ = nullptr;
    QComboBox* account_ = nullptr;
};
