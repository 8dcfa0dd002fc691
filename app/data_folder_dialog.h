#pragma once
// CDataFolderDialog: a data folder other than the program's own. With the check box on, the
// folder must not be empty (a beep, the focus on the path); the caller stores the result.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

class CDataFolderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 389;
    static constexpr int kUseFolderId = 1387;
    static constexpr int kPathEditId = 1385;
    static constexpr int kBrowseId = 1386;
    static constexpr int kFirstIconId = 1328;
    static constexpr int kHelpContext = 100774;
    static constexpr int kPathUnits = 256;

    explicit CDataFolderDialog(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    QString m_path;
    int m_useFolder = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* useFolder_ = nullptr;
    QLineEdit* path_ = nullptr;
};
