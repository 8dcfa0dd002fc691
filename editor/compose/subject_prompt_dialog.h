#pragma once
// CSubjectPromptDialog: asks for the subject of a message that is being sent without one.

#include <QDialog>
#include <QString>

class QLineEdit;

class CSubjectPromptDialog : public QDialog {
public:
    static constexpr int TemplateId = 196;
    static constexpr int SubjectEditId = 540;

    explicit CSubjectPromptDialog(QWidget* parent = nullptr);

    // The subject shown first and, after OK, the one typed (line breaks as blanks).
    QString m_subject;

    // IDOK or IDCANCEL.
    int DoModal();

private:
    QLineEdit* edit_ = nullptr;
};
