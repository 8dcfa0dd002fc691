// Placeholder bodies until the news client's reception lands.
#include "transport/nntp_client.h"

namespace {
NewsViewServices DefaultViews;
// Null means that nothing is installed and DefaultViews answers.
NewsViewServices* Installed = nullptr;
}
QString NewsViewServices::MakeNewsGroupFolderPath(int, const QString&) { return {}; }
bool NewsViewServices::FolderExists(const QString&) { return false; }
bool NewsViewServices::CreateNewsgroupFolders(int, const QStringList&) { return false; }
// Swaps the pointer and returns the previous one, null on the first call. Passing that null back
// restores the defaults. The object is not owned, so it must outlive its installation.
NewsViewServices* SetNewsViewServices(NewsViewServices* s) { auto* p = Installed; Installed = s; return p; }
NewsViewServices& NewsViews() { return Installed ? *Installed : DefaultViews; }
int CNntpManeger::ReceiveNewsAccount(CComInfo*, const QString&) { return 0; }
// The count is optional. When given, it is set to 0, so it agrees with the returned 0 even if the
// variable held an old value.
int CNntpManeger::ListHeadersForSelection(CComInfo*, const QString&, const QString&, int* count)
{
    if (count)
        *count = 0;
    return 0;
}
// The vector is neither cleared nor extended.
int CNntpManeger::ReceiveArticleBodies(CComInfo*, const QString&, const QStringList&, std::vector<int>*, int,
                                       const std::vector<int>*, int)
{
    return 0;
}
int CNntpManeger::ApplyNewsZero(int*, int, int) { return 0; }
int CNntpManeger::FindFirstArticle(int, int, int, int*) { return kNntpFailed; }
QString XoverLineToArticle(QStringView, const QString&, int*, int*, int*) { return {}; }
