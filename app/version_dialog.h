#pragma once
// The version dialog: the product, its version and the program's icon, closed with OK (Enter or
// Esc).

#include <QDialog>

class CVersionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;

    explicit CVersionDialog(QWidget* parent = nullptr);

    // Shows the dialog modally (through the program's modal hand-over); IDOK.
    int DoModal();
};

// The version of this build, as the build gives it ("0.1").
QString ProgramVersion();
