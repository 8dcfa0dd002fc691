// Placeholder bodies until the news stores land.
#include "mail/mail_manager.h"

int CMailManeger::StoreNewsArticle(CComInfo*, const QString&, QByteArrayView, int) { return 0; }
int CMailManeger::StoreNewsHeaderRecord(CComInfo*, const QString&, QByteArrayView) { return 0; }
int CMailManeger::StoreNewsArticleBody(CComInfo*, const QString&, int, int, QByteArrayView, int) { return 0; }
