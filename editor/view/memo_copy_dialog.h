#pragma once
// CMemoCopyDialog: "メモ帳へコピー" (template 216), the subject and body of the memo that the
// selected text becomes, and whether the memo quotes the source message's header and takes its
// sender. The caller fills the four fields, runs it and reads them back after OK.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class CMemoCopyDialog : public QDialog {
public:
    static constexpr int TemplateId = 216;
    static constexpr int SubjectEditId = 642;
    static constexpr int BodyEditId = 643;
    static constexpr int QuoteHeaderCheckId = 644;
    static constexpr int UseSourceSenderCheckId = 645;
    static constexpr int HelpId = 9;
    static constexpr int kSubjectLimit = 1024;
    static constexpr int kBodyLimit = 102400;

    QString subject;
    QString body;
    int quoteHeader = 0;
    int useSourceSender = 0;

    explicit CMemoCopyDialog(QWidget* parent = nullptr);
    // Shows the fields, runs the dialog and takes the fields back on OK; true for OK.
    bool DoModal();
    // Puts the fields into the controls (what DoModal does before showing it).
    void InitFromFields();

    void accept() override;

private:
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QCheckBox* m_quoteHeader = nullptr;
    QCheckBox* m_useSourceSender = nullptr;
};
