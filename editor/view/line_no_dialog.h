#pragma once
// CLineNoDialog: the jump dialog (template 109, "ジャンプ"). In line-number mode it reads a line
// number and gives the 0-based line index; in offset mode it reads a decimal or "0x" hexadecimal
// offset. A text that is not such a number beeps and is selected again; the dialog stays open.

#include <QDialog>
#include <QString>
#include <QStringView>

class QLabel;
class QLineEdit;

class CLineNoDialog : public QDialog {
public:
    static constexpr int TemplateId = 109;
    // The controls, numbered by this program (the template names none).
    static constexpr int TextEditId = 1000;
    static constexpr int LabelId = 1001;
    static constexpr int HexHintId = 1002;
    static constexpr int LineNumberMode = 1;
    static constexpr int OffsetMode = 0;
    static constexpr qsizetype MaxTextLength = 20;
    static constexpr qsizetype MaxLineDigits = 6;
    static constexpr qsizetype MaxOffsetDigits = 10;

    explicit CLineNoDialog(QWidget* parent = nullptr);

    // Before DoModal: the text and the mode; after OK: the results.
    QString m_text;
    int m_lineIndex = 0;
    int m_offset = 0;
    int m_mode = 0;

    int DoModal();
    // The entry read in the mode: false for a text that is no number of that mode (a line
    // number of 0 included).
    static bool ParseJumpEntry(QStringView text, int mode, int* lineIndex, int* offset);

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QLabel* m_label = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_edit = nullptr;
};
