#pragma once
// CPromptDialog: the one-line parameter a user tool asks for ("パラメータの設定"), at most 256
// characters, offered selected.

#include <QDialog>
#include <QString>

class QLineEdit;

class CPromptDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 122;
    static constexpr int kParameterEditId = 174;
    static constexpr int kParameterUnits = 256;

    explicit CPromptDialog(QWidget* parent = nullptr);
    int DoModal();
    void accept() override;

    QString m_parameter;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit_ = nullptr;
};

// CWaitProcDialog: the modeless "PGP処理中..." window, shown at once centred on its parent; the
// caller deletes it when the work is done.
class CWaitProcDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 206;
    explicit CWaitProcDialog(QWidget* parent = nullptr);
};
