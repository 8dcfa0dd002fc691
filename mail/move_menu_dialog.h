#pragma once
// The move-menu dialog (dialog 237 "移動メニュー"): edits a working copy of the move menu's
// groups, one group at a time, with the folder selected in the tree proposed for adding.

#include "mail/move_manager.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CMoveMenuDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 237;
    static constexpr int kGroupComboId = 844;
    static constexpr int kTitleEditId = 845;
    static constexpr int kFolderEditId = 846;
    static constexpr int kNameEditId = 847;
    static constexpr int kEntryListId = 848;
    static constexpr int kAddButtonId = 850;
    static constexpr int kDeleteButtonId = 851;
    static constexpr int kDownButtonId = 852;
    static constexpr int kUpButtonId = 853;
    static constexpr int kReplaceButtonId = 854;
    static constexpr int kSeparatorButtonId = 855;
    static constexpr int kMoveByDefaultCheckId = 856;
    static constexpr int kHelpButtonId = 9;
    static constexpr int kHelpContext = 99386;
    static constexpr qsizetype kMaxFolderFieldLength = 256;
    static constexpr const char16_t* kSeparatorLine = u"----------";

    explicit CMoveMenuDialog(QWidget* parent = nullptr);

    // Fills the controls from the members (the working copy, the proposed folder, the flag).
    void OnInitDialog();
    void accept() override;

    void OnGroupChanged(int group);
    void OnEntrySelected();
    void OnAdd();
    void OnSeparator();
    void OnReplace();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();

    // Runs the dialog on a copy of the program's move menu with the folder selected in the tree
    // proposed; after OK copies the groups back and stores the move-by-default switch.
    static bool EditMoveMenu(QWidget* parent);

    // The group edited last in this run; the next opening starts there.
    static int LastEditedGroup;

    CMoveManeger working;  // the copy whose groups the dialog edits
    int currentGroup = 0;
    QString proposedFolder;  // full path of the folder proposed for adding; empty: none
    bool moveByDefault = true;

private:
    MoveMenuGroup& Current() { return working.groups[currentGroup]; }
    void FillList(int selected);
    int SelectedEntry() const;
    QString DisplayPath(const QString& relative) const;
    // The title field: at most 40 characters, at least one when required; stores it.
    bool TakeTitle(bool required);
    bool CheckLength(QLineEdit* field, qsizetype min, qsizetype max);

    QString keptFolder_;  // relative path of the folder that Add uses
    bool changingGroup_ = false;
    QComboBox* groupCombo_;
    QLineEdit* titleEdit_;
    QLineEdit* folderEdit_;
    QLineEdit* nameEdit_;
    QListWidget* entryList_;
    QPushButton* addButton_;
    QPushButton* separatorButton_;
    QPushButton* replaceButton_;
    QPushButton* deleteButton_;
    QPushButton* upButton_;
    QPushButton* downButton_;
    QCheckBox* moveByDefaultCheck_;
    QPushButton* helpButton_;
};
