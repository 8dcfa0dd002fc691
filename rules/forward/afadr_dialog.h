#pragma once
// CAfadrDialog: one auto-forward entry's own forward address.

#include <QDialog>
#include <QString>

class QLineEdit;

class CAfadrDialog : public QDialog {
public:
    static constexpr int TemplateId = 387;
    static constexpr int FolderNameId = 1378;
    static constexpr int AddressId = 1379;
    static constexpr int kMaxAddressLength = 250;

    explicit CAfadrDialog(QWidget* parent = nullptr);

    // Shows the folder's name and the address (selected and focused); on OK m_address holds the
    // edited address. IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();
    void accept() override;

    QString m_folderName;
    QString m_address;

private:
    QLineEdit* address_;
};
