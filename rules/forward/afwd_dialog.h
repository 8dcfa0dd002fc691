#pragma once
// CAfwdDialog: the auto-forward list and its settings. Each line is one entry of the list, its
// check mark the entry's flag (the folders below are caught too); a line may carry its own
// forward address, given through CAfadrDialog.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

class CAfwdDialog : public QDialog {
public:
    static constexpr int TemplateId = 379;
    static constexpr int EnableId = 1351;
    static constexpr int ListId = 1352;
    static constexpr int FromAccountId = 1353;
    static constexpr int ToAddressId = 1354;
    static constexpr int DeleteId = 1355;
    static constexpr int MethodId = 1358;
    static constexpr int UnitEditId = 1359;
    static constexpr int UnitSpinId = 1360;
    static constexpr int MaxCountEditId = 1361;
    static constexpr int MaxCountSpinId = 1362;
    static constexpr int OwnAddressId = 1380;
    static constexpr int HelpId = 9;
    static constexpr int HelpContext = 100767;
    static constexpr int kMaxAddressLength = 250;
    static constexpr int kMinUnit = 10;
    static constexpr int kMaxUnit = 1000000;
    static constexpr int kMinMaxCount = 1;
    static constexpr int kMaxMaxCount = 100;

    explicit CAfwdDialog(QWidget* parent = nullptr);

    // Moves the members into the controls; on OK they hold the choices. IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();
    // Refuses (beep) a list with a line that would have no address, and a missing account;
    // else rebuilds m_entries in list order with each flag from the line's check mark.
    void accept() override;

    int m_enabled = 0;
    QString m_toAddress;
    int m_fromAccountIndex = 0;
    int m_divided = 0;
    int m_unit = 500;
    int m_maxCount = 10;
    // The accounts that may send the forwards, with their names for the combo box.
    std::vector<int> m_accounts;
    QStringList m_accountNames;
    QStringList m_entries;
    int m_selected = -1;
    // The display name of a folder from its path relative to the accounts folder.
    std::function<QString(const QString&)> m_folderDisplayName;

private:
    void OnDelete();
    void OnOwnAddress();
    void UpdateAddressState();
    void UpdateMethodState();
    void SetLineText(QListWidgetItem* item);

    QCheckBox* enable_;
    QListWidget* list_;
    QLineEdit* toAddress_;
    QComboBox* fromAccount_;
    QComboBox* method_;
    QSpinBox* unit_;
    QSpinBox* maxCount_;
    std::vector<QWidget*> divisionControls_;
};
