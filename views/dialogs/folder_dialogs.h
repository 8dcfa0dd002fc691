#pragma once
// Two small questions of the folder tree: what to make on the IMAP4 server for a new folder, and
// whether a folder that the server keeps is deleted there too.

#include <QDialog>
#include <QString>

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
