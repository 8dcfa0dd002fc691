#pragma once
// CUsualItemPropertyDialog (dialog 220): the options of the composer's usual-items pane. The
// caller fills the members, runs DoModal and stores them after OK.

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;

class CUsualItemPropertyDialog : public QDialog {
public:
    static constexpr int TemplateId = 220;
    static constexpr int ByDoubleClickId = 695;
    static constexpr int BodyAtCaretId = 696;
    static constexpr int CutNameId = 697;
    static constexpr int GroupsOnlyAtRootId = 698;
    static constexpr int NoRootLinesId = 699;
    static constexpr int RootLabelId = 923;
    static constexpr int List1Id = 924;
    static constexpr int List2Id = 925;
    static constexpr int CustomIconsId = 964;
    static constexpr int HelpId = 9;
    static constexpr int RootLabelLimit = 100;
    // The help topic of the command that opens the dialog (33731).
    static constexpr int HelpContext = 99267;

    explicit CUsualItemPropertyDialog(QWidget* parent = nullptr);

    bool m_byDoubleClick = true;
    bool m_bodyAtCaret = false;
    bool m_cutName = false;
    bool m_groupsOnlyAtRoot = false;
    bool m_noRootLines = false;
    bool m_customIcons = false;
    QString m_rootLabel;
    QString m_list1;
    QString m_list2;
    QStringList m_bookNames;

    // Shows the members; after OK they hold what was chosen. IDOK or IDCANCEL.
    int DoModal();

protected:
    void accept() override;

private:
    void OnInitDialog();
    // The list's book name; false (with a beep, the focus on it) when nothing is selected.
    bool TakeBookName(QComboBox* list, QString& name);

    QCheckBox* m_checks[6] = {};
    QLineEdit* m_label = nullptr;
    QComboBox* m_list1Box = nullptr;
    QComboBox* m_list2Box = nullptr;
};
