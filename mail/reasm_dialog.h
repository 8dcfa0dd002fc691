#pragma once
// CReasmDialog: the parts of a divided message (one not sent as message/partial) put in the order
// in which they are joined. The opener fills each part's text and value; on OK the result values
// hold the part values in the order the user arranged.

#include <QDialog>
#include <QString>

#include <array>

class QListWidget;

class CReasmDialog : public QDialog {
public:
    static constexpr int TemplateId = 350;
    static constexpr int PartListId = 1251;
    static constexpr int UpId = 1252;
    static constexpr int DownId = 1253;
    static constexpr int MaxParts = 200;

    explicit CReasmDialog(QWidget* parent = nullptr);

    // Shows the dialog modally. Fewer than two parts (or more than the arrays hold) give IDCANCEL
    // without showing it; otherwise IDOK or IDCANCEL.
    int DoModal();
    // Fills the list with the part texts in order and selects the first; false when the dialog
    // must close at once as cancelled.
    bool OnInitDialog();
    void OnUp();
    void OnDown();
    // Takes the arranged order into the result values; a list that lost parts beeps and cancels.
    void accept() override;

    std::array<int, MaxParts> m_partValues{};
    std::array<QString, MaxParts> m_partTexts;
    std::array<int, MaxParts> m_resultValues{};
    int m_partCount = 0;

private:
    void MoveSelected(int step);

    QListWidget* parts_;
};
