#pragma once
// The account sheet's page 送信: how the current account sends (sorting and checks of sent mail,
// fixed Cc and Bcc, HTML sending, the attachment-delivery service, the recipient confirmation, the
// character set and transfer encoding, the send log and the splitting of large messages).

#include "settings/account/account_sheet_page.h"

#include <QStringList>
#include <QtGlobal>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The six values of the attachment-delivery service that its dialog edits.
struct DeliveryServiceSettings {
    QString address;
    QString password;  // plain in memory only: never logged, shown masked
    QString name;
    int confirmBeforeUse = 1;
    int thresholdKb = 0;
    int maxAttachmentMb = 30;
    bool operator==(const DeliveryServiceSettings&) const = default;
};

// The dialogs the page opens that other windows own. The application installs them; without
// them a button opens nothing. Each returns true after OK with the values edited in place.
class BextPageServices {
public:
    virtual ~BextPageServices() = default;
    virtual bool EditDeliveryService(DeliveryServiceSettings& values, QWidget* parent)
    {
        (void)values, (void)parent;
        return false;
    }
    // The list of specific addresses, each entry "0" or "1" followed by an address.
    virtual bool EditSpecificAddresses(QStringList& entries, QWidget* parent)
    {
        (void)entries, (void)parent;
        return false;
    }
};
// Installs the services (null: the defaults); returns the previous ones.
BextPageServices* SetBextPageServices(BextPageServices* services);

// The choices of the character-set list: 標準, the two UTF items used only when the text needs
// them, UTF-8, UTF-7, then the national sets.
inline constexpr int kSendCharsetCount = 33;
inline constexpr int kStandardSendCharset = 0;
// Encodings, by list index.
inline constexpr int kEncoding7bit = 0;
inline constexpr int kEncodingBase64 = 1;
inline constexpr int kEncodingQuotedPrintable = 2;
inline constexpr int kEncoding8bit = 3;
inline constexpr int kSendEncodingCount = 4;
// The value the page holds for a list without a choice, and what it is stored as.
inline constexpr int kNoChoice = -1;
inline constexpr int kUnchosenCharsetStored = kStandardSendCharset;
inline constexpr int kUnchosenEncodingStored = kEncodingQuotedPrintable;
// Cc and Bcc address texts and the split size.
inline constexpr int kMaxFixedAddressChars = 2048;
inline constexpr int kMinSplitSizeKb = 100;
inline constexpr int kMaxSplitSizeKb = 30000;

// False for a character set and encoding that cannot go together: UTF-8 in 7bit, UTF-7 in
// Quoted-Printable or 8bit.
bool IsSendEncodingAllowed(int charset, int encoding);

class CBextPage : public AccountSheetPage {
public:
    static constexpr int kTemplateId = 1581;
    static constexpr int kHelpId = 33732;

    // The page's copy of the settings.
    struct Fields {
        quint32 flags = 0;  // the flag-word bits of kSendPageFlags
        int checkAfterSend = 0;
        int autoCc = 0;
        QString ccAddresses;
        int autoBcc = 0;
        QString bccAddresses;
        int useDelivery = 0;
        DeliveryServiceSettings delivery;
        QStringList specificAddresses;
        int sendCharset = kNoChoice;
        int sendEncoding = kNoChoice;
        int keepSendLog = 0;
        int splitLargeMessages = 0;
        int splitSizeKb = 0;
        bool operator==(const Fields&) const = default;
    };

    explicit CBextPage(QWidget* parent = nullptr);

    void Fill() override;
    void OnInitDialog() override;
    bool OnKillActive() override;
    void Apply() override;

    Fields fields;

private:
    void OnCharsetChanged();
    void OnDeliveryButton();
    void OnSpecificAddressButton();
    void ApplyAdminLocks();

    std::array<QCheckBox*, 8> flagChecks_{};
    QCheckBox* checkAfterSend_ = nullptr;
    QCheckBox* autoCc_ = nullptr;
    QLineEdit* cc_ = nullptr;
    QCheckBox* autoBcc_ = nullptr;
    QLineEdit* bcc_ = nullptr;
    QCheckBox* useDelivery_ = nullptr;
    QPushButton* deliveryButton_ = nullptr;
    QPushButton* specificButton_ = nullptr;
    QLabel* charsetLabel_ = nullptr;
    QComboBox* charset_ = nullptr;
    QLabel* encodingLabel_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QCheckBox* sendLog_ = nullptr;
    QCheckBox* split_ = nullptr;
    QSpinBox* splitSize_ = nullptr;
};
