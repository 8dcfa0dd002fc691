#pragma once
// The communication error dialog (the error message with the failed session's protocol log and
// socket log) and the maintenance dialog that shows a numbered error detail. Both are shown
// modally through platform::RunModal: the protocol clients call ShowComErrorDialog
// (protocol_logs.h) and ShowErrorNumberReport (foundation/message_box.h), and the window layer
// installs these dialogs behind them once at start-up.

#include "platform/help.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Installs CComErrorDialog behind ShowComErrorDialog and CMoreErrorDialog behind
// ShowErrorNumberReport. Called once by the application at start-up.
void InstallCommunicationErrorDialogs();

class CComErrorDialog : public QDialog {
public:
    static constexpr int HelpContext = 99280;

    explicit CComErrorDialog(QWidget* parent);

    // Filled by the caller before DoModal.
    QString m_logLabel;
    QString m_protocolLog;
    QString m_socketLog;
    QString m_message;

    // Shows the dialog modally; IDOK when closed.
    int DoModal();
    // Moves the four strings into their controls and scrolls both logs to their last lines.
    void OnInitDialog();
    void OnHelp();

private:
    QLabel* icon_;
    QLabel* message_;
    QLabel* logLabel_;
    QPlainTextEdit* protocolLog_;
    QLabel* socketLabel_;
    QPlainTextEdit* socketLog_;
    QPushButton* ok_;
    QPushButton* help_;
};

class CMoreErrorDialog : public QDialog {
public:
    static constexpr int MaxTextLength = 20480;

    explicit CMoreErrorDialog(QWidget* parent);

    QString m_text;

    int DoModal();
    void OnInitDialog();

private:
    QLabel* label_;
    QPlainTextEdit* text_;
};
