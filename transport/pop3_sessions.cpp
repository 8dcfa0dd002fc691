// The five POP3 sessions.

#include "transport/pop3_client.h"

int CPop3Maneger::ReceiveAllMail(CComInfo*, const QString&, int, const QString&, const QString&) { return 0; }
int CPop3Maneger::CheckNewMail(CComInfo*, const QString&, int, const QString&, const QString&, int* newCount)
{
    if (newCount != nullptr)
        *newCount = 0;
    return 0;
}
int CPop3Maneger::FetchServerList(CComInfo*, const QString&, int, const QString&, const QString&, const QString&,
                                  CRecvProgress*)
{
    return 0;
}
int CPop3Maneger::ReceiveChosenMail(CComInfo*, const QStringList*, const QString&, int, const QString&,
                                    const QString&)
{
    ClearSelection();
    return 0;
}
int CPop3Maneger::PopBeforeSmtp(CComInfo*, const QString&, int, const QString&, const QString&) { return 0; }
bool CPop3Maneger::StoreMessageFileIntoFolder(const QString&, const QByteArray*, const QString&, bool) { return false; }
bool CPop3Maneger::StoreMessageFileIntoFolderW(const QString&, const QString*, const QString&, bool) { return false; }
bool CPop3Maneger::StoreMessageIntoFolderPath(QByteArrayView, const QString&, qint64) { return false; }
bool CPop3Maneger::StoreMessageFileWithAccount(const QString&, const QString&, qint64) { return false; }
