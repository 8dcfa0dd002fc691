#pragma once
// Taking IMAP4 replies apart, and the small argument texts the client builds. A reply is bytes,
// one character per received byte: positions and literal lengths count bytes. Keywords are
// compared ignoring case. A missing item gives an empty text, 0 or -1, never an error.
//
// A reply is walked by its structure: a line that ends in a literal header "{n}" CR LF goes on
// after exactly n bytes of data, whatever those bytes hold (lines beginning with a tag or "* ",
// braces, CR LF), so data is never taken for protocol lines, however long the items before it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <span>

// Flag bits of a message.
enum ImapFlagBit : int {
    ImapFlagSeen = 1,
    ImapFlagAnswered = 2,
    ImapFlagFlagged = 4,
    ImapFlagDeleted = 8,
    ImapFlagDraft = 16,
};
// Attribute bits of a LIST entry.
enum ImapListAttribute : int {
    ImapListNoInferiors = 1,
    ImapListNoSelect = 2,
    ImapListMarked = 4,
    ImapListUnmarked = 8,
};
// The most lines a FETCH item list is split into.
constexpr int kImapMaxFetchLines = 11000;
// The largest EXISTS count taken.
constexpr int kImapMaxExists = 50000;

struct ImapListEntry {
    QString name;  // local relative name, or the server name as sent (raw)
    int attributes = 0;
};

// The end of the response that starts at offset (after the CR LF of its last line, the data of
// each of its literals stepped over by its length), or -1 when the bytes end before it does (or
// offset is not inside them). waitingLiteral, when given, gets the length of the literal whose
// data the bytes cut short, else -1, so that a reader can refuse or make room before it reads.
qsizetype ImapResponseEnd(QByteArrayView bytes, qsizetype offset, qint64* waitingLiteral = nullptr);

bool ImapStatusIsOk(QByteArrayView status);
bool ImapTextHasLineStartingWith(QByteArrayView text, QByteArrayView key);
// The text after tag + " " on the tagged line, leading blanks removed; empty without one. With
// literalAware, lines inside literal data never count.
QByteArray ImapGetTaggedStatus(QByteArrayView reply, QByteArrayView tag, bool literalAware);

// n of the first "{n}" CR LF (blanks around n allowed); afterPos = the position after its CR LF.
// None: 0 (-1 for the OrMinusOne variant); n not made of digits: none with afterPos 0. Sizes
// beyond qint64 count as not digits.
qint64 ImapLiteralSize(QByteArrayView text, qsizetype& afterPos);
qint64 ImapLiteralSizeOrMinusOne(QByteArrayView text, qsizetype& afterPos);
qint64 ImapLiteralSizeOfBytes(const char* bytes, qsizetype length, qsizetype& afterPos);
// The first literal's data (as much of it as the text holds), with dotStuff every line beginning
// with "." doubled; empty without a literal.
QByteArray ImapLiteralText(QByteArrayView text, bool dotStuff);

// The start of the untagged response after the one at offset (walked by structure); the reply's
// length when it was the last; 0 when there is no untagged response at offset, it has no
// literal, or its data or its end is not in the reply.
qsizetype ImapNextUntaggedStart(QByteArrayView reply, qsizetype offset);
// The number of complete untagged responses with a literal at the start of bytes (walked by
// structure; stops at the first response that is not complete or has no literal).
int ImapCountFetchResponses(QByteArrayView bytes);

int ImapParsePermanentFlags(QByteArrayView selectReply);
QByteArray ImapParseUidValidity(QByteArrayView selectReply);
int ImapParseExists(QByteArrayView selectReply);

// FETCH item lists. With withValidity every UID gets "_" + validity.
int ImapParseUidsByNumber(QByteArrayView reply, int n, std::span<QByteArray> texts, bool withValidity,
                          QByteArrayView validity);
QList<QByteArray> ImapParseUidList(QByteArrayView reply, bool withValidity, QByteArrayView validity, int& count);
int ImapParseSizesByNumber(QByteArrayView reply, int n, std::span<int> sizes);

// One FETCH response.
QByteArray ImapStripLiteral(QByteArrayView response);
QByteArray ImapFetchUid(QByteArrayView response);
qint64 ImapFetchSize(QByteArrayView response);
QByteArray ImapFlagsText(QByteArrayView response);
int ImapParseFlags(QByteArrayView response);

// LIST. Unless raw, names are decoded and mapped to local relative names; a name that cannot be
// mapped safely gives an empty name (and refusal, when given, the reason).
QString ImapParseListLine(QByteArrayView line, int& attributes, bool raw, const QString& mailDirectory,
                          QString* refusal = nullptr);
QByteArray ImapJoinLiteralLines(const QList<QByteArray>& lines, int i, int count, int& used);
// Entries with a name (at most MaxImap4FolderCount; overflow set when more were offered). The
// server names refused as unsafe go to refused, when given, one line each: the server form in
// double quotes (control bytes as \xHH, cut after 200 bytes), ": " and the reason.
QList<ImapListEntry> ImapParseListResponse(QByteArrayView reply, int& count, bool& overflow, bool raw,
                                           const QString& mailDirectory, QStringList* refused = nullptr);
// When none of the first count entries is named INBOX (in any case), an INBOX entry with
// ImapListNoInferiors is inserted after them; no listed mailbox is replaced.
void ImapForceInbox(QList<ImapListEntry>& entries, int count);
QByteArray ImapParseSearchResult(QByteArrayView reply);

QByteArray ImapUidRun(const QList<QByteArray>& texts, int start, int count, int& used);
QByteArray ImapFlagListText(int mask);
// "{" + the byte count + "}" CR LF + bytes; nonSynchronizing writes "+}" (LITERAL+), which the
// server takes without first answering "+ ".
QByteArray ImapMakeLiteral(QByteArrayView bytes, bool nonSynchronizing = false);
int ImapFirstNonZero(std::span<const int> values);
