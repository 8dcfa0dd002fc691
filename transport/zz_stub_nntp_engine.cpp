// Placeholder bodies until the news client's engine lands.
#include "transport/ay_socket.h"
#include "transport/nntp_client.h"

// No data counts as complete, so a loop that reads until the marker needs another way to end.
bool EndsWithEndMarker(QByteArrayView) { return false; }
QStringList SplitLinesToNewArray(const QString&) { return {}; }
NntpFrameServices* SetNntpFrameServices(NntpFrameServices*) { return nullptr; }
// A single default services object answers all callers and lives until the program exits.
NntpFrameServices& NntpFrame() { static NntpFrameServices s; return s; }
CNntpManeger::CNntpManeger() = default;
CNntpManeger::~CNntpManeger() = default;
// The int pointer is not written, so the caller must set its target beforehand. OpenPostingSession
// behaves alike.
int CNntpManeger::OpenSession(CComInfo*, const QString&, int, CNewsProgress*, int*) { return 0; }
int CNntpManeger::OpenPostingSession(CComInfo*, const QString&, int, CSendProgress*, int*) { return 0; }
void CNntpManeger::CloseSession(CComInfo*) {}
QString CNntpManeger::ListNewsgroups(CComInfo*, CNewsProgress*, const QString&) { return {}; }
int CNntpManeger::PostArticle(CComInfo*, CSendProgress*, const QByteArray&) { return 0; }
std::vector<GroupListEntry> CNntpManeger::ParseGroupListLines(const QString&) { return {}; }
// Failure is -1 here and in ReadReply, whereas the article commands below report kNntpFailed.
// Compare each result with its own failure value.
int CNntpManeger::SendCommand(const QString&, bool, bool) { return -1; }
int CNntpManeger::ReadReply(QString*) { return -1; }
bool CNntpManeger::ReadMultiLine(int, QByteArray*, int*, QString*, CNewsProgress*) { return false; }
int CNntpManeger::Authenticate() { return 0; }
// From Group to Xover, kNntpFailed is returned and the output pointers are left alone, so numbers
// and buffers must not be read after it.
int CNntpManeger::Group(const QString&, int*, int*, int*) { return kNntpFailed; }
int CNntpManeger::Next(int*, QString*, int*) { return kNntpFailed; }
int CNntpManeger::Stat(int, int*, QString*) { return kNntpFailed; }
int CNntpManeger::Head(const QString&, QByteArray*, int*, QString*) { return kNntpFailed; }
int CNntpManeger::Article(const QString&, QByteArray*, int*, QString*) { return kNntpFailed; }
int CNntpManeger::Xover(int, int, QByteArray*, int*, CNewsProgress*) { return kNntpFailed; }
bool CNntpManeger::Quit() { return false; }
void CNntpManeger::ReportError(int, const QString&) {}
// The function-local static gives all callers the same manager.
CNntpManeger& TheNntpManager() { static CNntpManeger m; return m; }
