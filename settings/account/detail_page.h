#pragma once
// The account sheet's page "詳細": the SSL/TLS protocol chosen for the sending and the receiving
// server, and whether the account offers its own (client) certificate. The choices are stored as
// the account file holds them; the connection itself never negotiates below TLS 1.2, whichever
// protocol is chosen here.

#include "settings/account/account_sheet_page.h"

class QCheckBox;
class QComboBox;

class CDetailPage : public AccountSheetPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 436;
    static constexpr int kHelpId = 33109;

    static constexpr int kSendProtocolId = 1483;
    static constexpr int kReceiveProtocolId = 1484;
    static constexpr int kOwnCertificateId = 1485;

    explicit CDetailPage(QWidget* parent = nullptr);

    void Fill() override;
    void OnInitDialog() override;
    bool OnKillActive() override;
    void Apply() override;

    // Indexes of the protocol list ("SSLv23", "SSLv2", "SSLv3", "TLSv1") and the certificate switch.
    int sendProtocol = 0;
    int receiveProtocol = 0;
    int useOwnCertificate = 0;

private:
    QComboBox* sendProtocol_ = nullptr;
    QComboBox* receiveProtocol_ = nullptr;
    QCheckBox* ownCertificate_ = nullptr;
};
