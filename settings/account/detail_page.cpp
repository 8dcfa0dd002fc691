/*
 * Lets the user choose an SSL/TLS variant for sending and for receiving and switch the account's
 * own certificate on or off. Fill copies the values from DefaultAccountOptions into the public
 * members, OnInitDialog shows them in the controls, OnKillActive reads the controls back, and
 * Apply writes the members to DefaultAccountOptions. Apply looks at no control, so a choice
 * reaches the options only if OnKillActive ran before it.
 */
#include "settings/account/detail_page.h"

#include "transport/account_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The place in the list is the stored value: "TLSv1" is kept as 3. Moving or inserting an entry
// would change the meaning of values already stored.
QComboBox* ProtocolList(int id)
{
    auto* list = new QComboBox;
    list->setObjectName(QString::number(id));
    list->addItems({u"SSLv23"_s, u"SSLv2"_s, u"SSLv3"_s, u"TLSv1"_s});
    return list;
}

// A stored index the list does not hold shows no choice, and stays as stored until one is made.
void TakeChoice(const QComboBox* list, int& value)
{
    if (list->currentIndex() >= 0)
        value = list->currentIndex();
}

}  // namespace

CDetailPage::CDetailPage(QWidget* parent) : AccountSheetPage(kTemplateId, u"詳細"_s, kHelpId, parent)
{
    auto* sendLabel = new QLabel(u"送信サーバー(&S):"_s);
    sendProtocol_ = ProtocolList(kSendProtocolId);
    sendLabel->setBuddy(sendProtocol_);
    auto* receiveLabel = new QLabel(u"受信サーバー(&R):"_s);
    receiveProtocol_ = ProtocolList(kReceiveProtocolId);
    receiveLabel->setBuddy(receiveProtocol_);
    ownCertificate_ = new QCheckBox(u"自己証明書を使用する(&C)"_s);
    ownCertificate_->setObjectName(QString::number(kOwnCertificateId));

    auto* protocols = new QGridLayout;
    protocols->addWidget(sendLabel, 0, 0);
    protocols->addWidget(sendProtocol_, 0, 1);
    protocols->addWidget(receiveLabel, 1, 0);
    protocols->addWidget(receiveProtocol_, 1, 1);
    protocols->setColumnStretch(2, 1);

    auto* page = new QVBoxLayout(this);
    page->addLayout(protocols);
    page->addSpacing(8);
    page->addWidget(ownCertificate_);
    page->addStretch(1);

    setTabOrder(sendProtocol_, receiveProtocol_);
    setTabOrder(receiveProtocol_, ownCertificate_);
}

void CDetailPage::Fill()
{
    sendProtocol = DefaultAccountOptions.smtpTlsVariant;
    receiveProtocol = DefaultAccountOptions.receiveTlsVariant;
    useOwnCertificate = DefaultAccountOptions.useClientCertificate;
}

void CDetailPage::OnInitDialog()
{
    // An index outside the list selects nothing.
    const auto select
        = [](QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1); };
    select(sendProtocol_, sendProtocol);
    select(receiveProtocol_, receiveProtocol);
    ownCertificate_->setChecked(useOwnCertificate != 0);
    initialised = true;
}

bool CDetailPage::OnKillActive()
{
    // Until OnInitDialog has run, the lists stand at their first entry and the box is unchecked;
    // reading them then would replace the filled values with 0.
    if (!initialised)
        return true;
    TakeChoice(sendProtocol_, sendProtocol);
    TakeChoice(receiveProtocol_, receiveProtocol);
    useOwnCertificate = ownCertificate_->isChecked() ? 1 : 0;
    return true;
}

void CDetailPage::Apply()
{
    DefaultAccountOptions.smtpTlsVariant = sendProtocol;
    DefaultAccountOptions.receiveTlsVariant = receiveProtocol;
    DefaultAccountOptions.useClientCertificate = useOwnCertificate;
}
