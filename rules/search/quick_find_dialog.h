#pragma once
// CQuickFindDialog: the text and the options of a quick search, and the target it searches.

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;

class CQuickFindDialog : public QDialog {
public:
    static constexpr int TemplateId = 259;
    static constexpr int TextId = 928;
    static constexpr int TargetId = 929;
    static constexpr int MatchCaseId = 930;
    static constexpr int RegularExpressionId = 931;
    static constexpr int WholeWordId = 932;
    static constexpr int WidthsDistinctId = 933;
    static constexpr int EscapeSequenceId = 934;
    static constexpr int AndOrId = 935;
    static constexpr int ShowResultId = 936;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 99910;

    explicit CQuickFindDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the members; on OK they hold the choices. IDOK or IDCANCEL.
    int DoModal();
    // Moves the members into the controls: the text box shows the preset text, else the newest
    // history entry, and lists the whole history.
    void OnInitDialog();
    // Refuses a text of more than 80 characters (message) and an empty one (beep); else takes
    // the controls into the members.
    void accept() override;

    int m_matchCase = 0;
    int m_widthsDistinct = 1;
    int m_regularExpression = 0;
    int m_escapeSequence = 0;
    int m_andOr = 0;
    int m_wholeWord = 0;
    int m_target = 0;
    int m_showResult = 0;
    QString m_searchText;
    QString m_presetText;
    // The search history, newest first, for the text box's list.
    QStringList m_history;

private:
    QComboBox* text_;
    QComboBox* target_;
    QCheckBox* matchCase_;
    QCheckBox* widthsDistinct_;
    QCheckBox* regularExpression_;
    QCheckBox* escapeSequence_;
    QCheckBox* andOr_;
    QCheckBox* wholeWord_;
    QCheckBox* showResult_;
};
