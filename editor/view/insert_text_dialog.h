#pragma once
// CInsertTextDialog: the string-insertion dialog (template 118, "文字列の挿入"): the string with
// its "$" variables, where it goes (the caret, every row's start or end, or the clipboard's text)
// and whether the insertion alone is recorded as a macro. A double click on a variable of the list
// puts its token into the string.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

class CInsertTextDialog : public QDialog {
public:
    static constexpr int TemplateId = 118;
    static constexpr int PositionComboId = 851;
    static constexpr int VariableListId = 167;
    static constexpr int StringEditId = 168;
    static constexpr int RecordCheckId = 468;
    static constexpr int HelpId = 9;
    static constexpr int HelpTopic = 98364;
    static constexpr qsizetype MaxStringLength = 8000;
    // The insertion positions.
    enum Position { AtCaret, RowStarts, RowEnds, ClipboardLineStarts, ClipboardStart, ClipboardEnd };

    // recording: a macro is being recorded, so the insertion cannot record itself.
    explicit CInsertTextDialog(bool recording, QWidget* parent = nullptr);

    QString m_string;
    int m_record = 0;
    int m_position = 0;

    int DoModal();
    // The token of a list item: its text up to the first blank.
    static QString TokenOfItem(const QString& item);

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QComboBox* m_positions = nullptr;
    QListWidget* m_variables = nullptr;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_recordCheck = nullptr;
};
