#pragma once
// Two small dialogs many windows open: a one-line text input and a text display with a question.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "入力": asks for a line of text (at most kMaxChars characters); OK is refused while it is empty.
class CInputDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 351;
    static constexpr int kLabelId = 1190;
    static constexpr int kEditId = 1191;
    static constexpr int kSecondLabelId = 1192;
    static constexpr int kMaxChars = 200;

    explicit CInputDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the members; on OK m_text holds what was typed.
    int DoModal();
    // Fills the controls from the members, selects the whole text and focuses it.
    void OnInitDialog();
    void accept() override;

    QString m_text;
    QString m_secondLabel;
    QString m_label;
    QString m_title;  // empty keeps "入力"

private:
    QLabel* label_ = nullptr;
    QLabel* secondLabel_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

// A text shown in a read-only box beside the question-mark icon, with OK and キャンセル.
class CErroraDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 392;
    static constexpr int kTextId = 1193;
    static constexpr int kPictureId = 1194;

    explicit CErroraDialog(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();

    QString m_text;

private:
    QPlainTextEdit* text_ = nullptr;
};
