#pragma once
// CCipherPasswordDialog: the start-up password changed. With a password set, the current one
// must be typed first; an empty new password removes it; a new one is letters and digits only and
// typed twice. Every refusal beeps and selects the field at fault.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CCipherPasswordDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 160;
    static constexpr int kCurrentLabelId = 404;
    static constexpr int kCurrentEditId = 405;
    static constexpr int kNewEditId = 407;
    static constexpr int kRepeatEditId = 408;
    static constexpr int kHelpContext = 98502;
    static constexpr int kPasswordUnits = 32;

    explicit CCipherPasswordDialog(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    // The new password after OK (empty: none); the current one, set by the caller (empty: none).
    QString m_newPassword;
    QString m_currentPassword;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refuse(QLineEdit* field);
    QLabel* currentLabel_ = nullptr;
    QLineEdit* current_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* repeat_ = nullptr;
};
