#pragma once
// Dialog 364 "タブバーへ追加": the tab-bar list's entries in tab order, reordered with Up and
// Down; the image switch of the account and folder tabs.

#include "transport/account_history.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QListWidget;

inline constexpr int kAtabMaxDialogEntries = 20;

class CAtabDialog : public QDialog {
public:
    static constexpr int kTemplateId = 364;
    static constexpr int kListId = 1310;
    static constexpr int kUpId = 1311;
    static constexpr int kDownId = 1312;
    static constexpr int kImageId = 1313;
    static constexpr int kKeyNoteIconId = 1328;
    static constexpr int kRemoveNoteIconId = 1329;

    explicit CAtabDialog(QWidget* parent = nullptr);

    // Fills the list from the members; IDOK with the members in the list's order, or IDCANCEL.
    int DoModal();
    // The list from the members, the remembered line selected (the dialog's initialisation).
    void OnInitDialog();
    void OnUp();
    void OnDown();
    // The entries take the list's order; the image flag the check box's.
    void OnOK();

    int imageFlag = 0;
    int count = 0;
    std::array<QString, kAtabMaxDialogEntries> path;
    std::array<AccountFolderRef, kAtabMaxDialogEntries> position;
    int selectLine = -1;

private:
    void Move(int step);

    QListWidget* list_ = nullptr;
    QCheckBox* image_ = nullptr;
};
