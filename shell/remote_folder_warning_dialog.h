#pragma once
// CWarningFroRemoteDialog: the warning before a command refills the remote folder, whose present
// messages are all deleted first. Its check box says whether the warning comes again next time.

#include <QDialog>

class QCheckBox;

class CWarningFroRemoteDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 200;
    static constexpr int kShowAgainId = 569;
    static constexpr int kIconId = 966;

    explicit CWarningFroRemoteDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the check box from showAgain; on "はい" the check is read
    // back. IDOK or IDCANCEL.
    int DoModal();

    int showAgain = 1;

private:
    QCheckBox* showAgainBox_ = nullptr;
};

// Installs the dialog as the frame's remote-folder warning.
void InstallRemoteFolderWarningDialog();
