#pragma once
// Small dialogs of the folder tree: what to make on the IMAP4 server for a new folder, whether a
// folder that the server keeps is deleted there too, and the display order of a folder's siblings.

#include <QDialog>
#include <QListWidget>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QRadioButton;

class CNewFolderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 386;
    static constexpr int kCreateFolderId = 1369;
    static constexpr int kCreateNodeId = 1370;
    static constexpr int kCreateNothingId = 1371;
    // The server-side choices.
    static constexpr int kCreateFolder = 0;
    static constexpr int kCreateNode = 1;
    static constexpr int kCreateNothing = 2;

    explicit CNewFolderDialog(QWidget* parent = nullptr);
    // IDOK with the checked choice; IDCANCEL, and the choice becomes kCreateNothing.
    int DoModal();

    int serverChoice = kCreateFolder;

private:
    void ShowChoice();
    QRadioButton* choices_[3] = {};
};

class CRemoveFolderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1605;
    static constexpr int kRemoveOnServerId = 1376;
    static constexpr int kQuestionId = 1377;
    static constexpr int kIconId = 1375;

    explicit CRemoveFolderDialog(QWidget* parent = nullptr);
    // IDOK ("はい") with the check read back, or IDCANCEL.
    int DoModal();

    int removeOnServer = 1;
    QString question;

private:
    void ShowFields();
    QCheckBox* removeBox_ = nullptr;
    QLabel* questionLabel_ = nullptr;
};

// A list whose items carry a check box: the display-order dialog's list of sibling folders.
class CCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CCheckListBox(QWidget* parent = nullptr);
    // Adds an item with the text, its data and its check; the item's index.
    int AddItem(const QString& text, int data, bool checked);
    bool GetCheck(int index) const;
    // The items at a and b change places, text, data and check.
    void SwapItems(int a, int b);
};

// The display order of a folder's siblings: the ordered ones first, checked, in their order; the
// other sibling folders after them, unchecked. OK gives the checked names in list order.
class CForderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 445;
    static constexpr int kListId = 1518;
    static constexpr int kUpId = 1501;
    static constexpr int kDownId = 1502;
    static constexpr int kMaxNames = 600;

    explicit CForderDialog(QWidget* parent = nullptr);
    // Fills the list from the fields and gives it the focus (also run by DoModal).
    void OnInitDialog();
    // IDOK with the ordered names read back, or IDCANCEL.
    int DoModal();
    void OnUp();
    void OnDown();
    CCheckListBox* List() const { return list_; }

    // In: the folder (a ".ctx" path) and its ordered names; out on OK: the checked names.
    QString folderPath;
    QStringList names;

    // The names of the sibling folders in the order the list offers them: sorted, the standard
    // folders first.
    static QStringList SortedSiblingNames(const QStringList& files);

private:
    void OnOK();
    void Move(int step);
    CCheckListBox* list_ = nullptr;
};
