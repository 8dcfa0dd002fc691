// Placeholder bodies until the newsgroup lists and news URLs land.
#include "transport/news_lists.h"
#include "transport/news_url.h"

CNewsManeger::CNewsManeger() = default;
CNewsManeger::~CNewsManeger() = default;
// The record array is not written. The count 0 tells the caller to read no element of it.
int CNewsManeger::ReadNewsgroupList(int, NewsgroupRecord*) { return 0; }
void CNewsManeger::WriteNewsgroupList(int, const NewsgroupRecord*, int) {}
// Unlike the other yes-or-no answers in this file, this one is true: every group counts as due in
// each round.
bool CNewsManeger::IsGroupDueThisRound(const NewsgroupRecord*, int) const { return true; }
int CNewsManeger::IsNewsgroupInList(int, const QString&) { return 0; }
void CNewsManeger::MarkGroupBodiesPending(int, const QString&) {}
// One manager is shared by all callers and built on the first call.
CNewsManeger& TheNewsManager() { static CNewsManeger m; return m; }
QString GetSubscribedListPath(int) { return {}; }
QString GetAllGroupsListPath(int) { return {}; }
QString GetRecentGroupsListPath(int) { return {}; }
// The record is reset to its default value whatever the line holds, so no field of an earlier line
// survives in a reused record.
void ParseNewsgroupRecordLine(QStringView, NewsgroupRecord& r) { r = {}; }
QString FormatNewsgroupRecordLine(const NewsgroupRecord&) { return {}; }
void ClearNewsgroupRecord(NewsgroupRecord& r) { r = {}; }
// Not found is -1, because 0 would be a valid index.
int FindNewsgroupRecord(const QString&, const NewsgroupRecord*, int) { return -1; }
bool HasGroupFlag(const NewsgroupRecord*, int, quint32) { return false; }
void SetGroupFlag(NewsgroupRecord*, int, quint32, bool) {}
bool IsGroupSubscribed(const NewsgroupRecord*, int) { return false; }
bool AnyGroupSubscribed(int, const NewsgroupRecord*) { return false; }
int GetPatrolInterval(const NewsgroupRecord*, int) { return 0; }
void SetPatrolInterval(NewsgroupRecord*, int, int) {}
int GetPeriodicInterval(const NewsgroupRecord*, int) { return 0; }
void SetPeriodicInterval(NewsgroupRecord*, int, int) {}
void MoveNewsgroupRecordUp(NewsgroupRecord*, int, int) {}
void MoveNewsgroupRecordDown(NewsgroupRecord*, int, int) {}
int CompactNewsgroupRecords(NewsgroupRecord*, int) { return 0; }
bool IsAuthorWatched(int, QStringView) { return false; }
bool IsAuthorIgnored(int, QStringView) { return false; }
// The date handed in comes back unchanged as the start date.
QString GetNewGroupsStartDate(int, const QString& d) { return d; }

bool IsNewsUrl(QStringView) { return false; }
// The output pointers are not dereferenced, so null is accepted and the targets keep their values.
bool ParseNewsUrl(QStringView, QString*, QString*, int*, QString*) { return false; }
// Null means no match; test it before computing an offset from the start pointer.
const QChar* ScanPatternInRange(const QChar*, const QChar*, QStringView, bool, bool, bool) { return nullptr; }
QString EncloseInDoubleQuotes(const QString& t) { return t; }
void ClearShortBlankString(QString&) {}
QString AppendColonNumber(const QString& t, int) { return t; }
QString FormatUnsigned(quint32) { return {}; }
// The text is taken by non-const reference but not altered; the return value is a copy of it.
QString ReplaceMenuAccessKey(QString& t, QChar) { return t; }
