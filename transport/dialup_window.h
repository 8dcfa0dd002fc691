#pragma once
// The dial-up windows: the dial window that dials one entry with redials and reports through
// DialDoneFlag and DialSuccessFlag, the countdown window before an automatic hang-up, the
// auto-disconnect options and the account chooser of the dial, receive-from and send-from
// commands. Each control's object name is its numeric id.

#include "foundation/program_data_file.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QComboBox;
class QCheckBox;
class QSpinBox;

// Installs the windows' host (dialup.h's DialupWindows) for the frame.
void InstallDialupWindows();

class CDialDialog : public QDialog {
    Q_OBJECT
public:
    CDialDialog();
    ~CDialDialog() override;

    // The caller's copy of the job's dial-up block, filled before CreateModeless.
    DialupBlock& Block() { return block_; }
    // Creates the window (shown or hidden by the settings) and dials at once.
    bool CreateModeless();
    void OnCancel();
    void OnOK();

    // The period of the redial countdown; tests shorten it.
    static int TimerPeriodMs;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override;
    void accept() override;

private:
    void StartDial();
    void OnDialNotify(unsigned state, unsigned error);
    void Redial();
    void ShowStatus(const QString& text);
    void ShowCountdown();
    void PostToSelf(unsigned message);
    void PostCommand(bool ok);
    void Destroy();

    DialupBlock block_;
    quintptr connection_ = 0;
    int redialNumber_ = 0;
    int secondsWaited_ = 0;
    int hangingUp_ = 0;
    int redialTimer_ = 0;
    bool hidden_ = true;
    bool ended_ = false;
    QLabel* status_ = nullptr;
};

class CWaitDiscDialog : public QDialog {
    Q_OBJECT
public:
    explicit CWaitDiscDialog(int seconds);
    ~CWaitDiscDialog() override;

    static int TimerPeriodMs;

    // OK ("切断", or the end of the count) hangs up; cancel closes without hanging up.
    void accept() override;
    void reject() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ShowLeft();

    int seconds_ = 0;
    int elapsed_ = 0;
    int timer_ = 0;
    bool ended_ = false;
    QLabel* left_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

class CDiscOptDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDiscOptDialog(QWidget* parent = nullptr);

    // Runs the dialog modally; on IDOK the members hold the values entered.
    int DoModal();

    int onlyByMe = 0;     // hang up only a connection made by this program
    int waitSeconds = 0;  // 0..1000
    int waitBefore = 0;   // count down before hanging up

private:
    QCheckBox* onlyByMe_ = nullptr;
    QCheckBox* waitBefore_ = nullptr;
    QSpinBox* seconds_ = nullptr;
};

class CDialupConnectDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { Dial = 0, ReceiveFrom = 1, SendFrom = 2 };
    // The accounts' names by index ("" for an unused slot); the account table's unless tests
    // install their own.
    using AccountNames = std::function<QStringList()>;
    static void SetAccountNames(AccountNames names);

    explicit CDialupConnectDialog(QWidget* parent = nullptr);

    // Fills the chooser for accountIndex and mode and runs it modally; IDOK with accountIndex set.
    int DoModal();

    int accountIndex = 0;
    int mode = Dial;

    // Macro parameters: the chosen index as 4 bytes, or the account number 1..50 as text.
    QByteArray WriteMacroParameter() const;
    bool ReadMacroParameter(const QByteArray& data);
    void ParseMacroParameter(const QString& text);
    QString FormatMacroParameter() const;

    // Keeps the dialog open without a selection or with a name that is no longer an account.
    void accept() override;

private:
    void Fill();

    QComboBox* accounts_ = nullptr;
    QLabel* label_ = nullptr;
    QStringList names_;
};
