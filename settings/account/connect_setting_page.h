#pragma once
// The account sheet's page "接続": the current account's dial-up connection (the entry, redial
// count and interval, the log-on, automatic disconnection) and the program-wide options of the
// automatic disconnection. Without a dial-up service on the system the entry list stays empty, and
// dial-up cannot be switched on.

#include "foundation/program_data_file.h"
#include "settings/account/account_sheet_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class CConnectSettingPage : public AccountSheetPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 142;
    static constexpr int kHelpId = 33085;

    static constexpr int kUseDialupId = 1025;
    static constexpr int kEntryId = 1024;
    static constexpr int kRedialCountId = 1029;
    static constexpr int kRedialCountSpinId = 1035;
    static constexpr int kRedialIntervalId = 1037;
    static constexpr int kRedialIntervalSpinId = 1038;
    static constexpr int kSpecifyCredentialsId = 1026;
    static constexpr int kUserNameId = 1027;
    static constexpr int kPasswordId = 1028;
    static constexpr int kAutoDisconnectId = 1034;
    static constexpr int kDiscOptionsId = 1138;

    static constexpr int kMinRedialCount = 0;
    static constexpr int kMaxRedialCount = 20;
    static constexpr int kMinRedialInterval = 3;
    static constexpr int kMaxRedialInterval = 300;
    static constexpr qsizetype kMaxDialupTextLength = 256;  // user name and password
    static constexpr int kMaxPhoneBookEntries = 100;

    explicit CConnectSettingPage(QWidget* parent = nullptr);

    void Fill() override;
    void OnInitDialog() override;
    bool OnKillActive() override;
    void Apply() override;

    // The page's copy of the current account's dial-up block and of the program-wide options; all
    // zero or empty until the fill.
    DialupBlock dialup;
    int discOnlyByMe = 0;
    int enDiscWaiting = 0;
    int discWaitingSec = 0;

private:
    void UpdateDialupControls();
    void OnDiscOptions();
    bool TakeNumber(QLineEdit* field, int min, int max, qint32& value);
    bool TakeText(QLineEdit* field, QString& value);

    QCheckBox* useDialup_ = nullptr;
    QLabel* entryLabel_ = nullptr;
    QComboBox* entry_ = nullptr;
    QLabel* redialCountLabel_ = nullptr;
    QLineEdit* redialCount_ = nullptr;
    QScrollBar* redialCountSpin_ = nullptr;
    QLabel* redialIntervalLabel_ = nullptr;
    QLineEdit* redialInterval_ = nullptr;
    QScrollBar* redialIntervalSpin_ = nullptr;
    QLabel* secondsLabel_ = nullptr;
    QCheckBox* specifyCredentials_ = nullptr;
    QLabel* userNameLabel_ = nullptr;
    QLineEdit* userName_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* autoDisconnect_ = nullptr;
    QPushButton* discOptions_ = nullptr;
    // The system's phone-book entries were listed: the page may dial, and enables by the switches.
    bool entriesListed_ = false;
};
