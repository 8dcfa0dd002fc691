#pragma once
// CSmtpManeger: the one object that builds the text of outgoing mail and news. Its header-word
// encoder is in outgoing_header_lines.cpp, the assembly of whole messages in message_assembly.cpp
// and the HTML bodies in html_inline_images.cpp.
//
// An outgoing text is one UTF-16 string in which every character stands for one byte of the
// transfer: the header block, an empty line, the body, every line dot-stuffed exactly once, and
// the end-of-data line "." (the text ends with CR LF "." CR LF). The SMTP client sends the low
// byte of each character.
//
// A build never sends a message without what the user attached: an attachment that is missing,
// unreadable or larger than MaxAttachmentFileMB refuses the whole build (message 59658 unless
// QuietBuild is on) and the builders return an empty string.
//
// Boundaries are new random strings for every message and part, and each build keeps its own: two
// builds may run at once on different threads (a message queued on the interface thread while a
// send thread builds).

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <atomic>

class CComInfo;
struct DivisionSettings;
struct OutgoingAccountSettings;
struct ParsedMessageRecord;

// Set by callers that rebuild stored messages (folder rebuild, redirect) for the length of their
// call: the builders then show no message box for an unreadable attachment.
extern std::atomic<int> QuietBuild;

// 36 characters: "------------Boundary_" and 15 random characters of the boundary set.
QString MakeMimeBoundary();

class CSmtpManeger final {
public:
    // ---- Header words (outgoing_header_lines.cpp) ----

    // The text with its non-ASCII run as RFC 2047 encoded words in the job's (or the current
    // account's) header charset; unchanged when it is all ASCII. With keepParentheses, "(" and ")"
    // count like non-ASCII characters at the ends of the run, and the text is read as an address:
    // an address in angle brackets is never encoded and a quoted name loses its quotes.
    QString EncodeHeaderWord(const OutgoingAccountSettings* job, const QString& text, bool keepParentheses) const;
    QString EncodeHeaderWordWithCode(int charsetCode, const QString& text, bool keepParentheses) const;

    // ---- Whole messages (message_assembly.cpp) ----
    // job: the sending account's settings; null takes the current account's. extraHeaders: lines
    // ending in CR LF, put at the end of the header block. dateLine: a whole "Date: " line that
    // replaces the built one.

    QString BuildOutgoingMessage(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                 const QString& extraHeaders, const QString& dateLine) const;
    // The header block with its empty line; it also chooses this thread's current boundary,
    // which the next BuildOutgoingBody on the same thread uses.
    QString BuildHeaderBlock(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                             const QString& extraHeaders, const QString& dateLine) const;
    // The body, dot-stuffed, with the end-of-data line.
    QString BuildOutgoingBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record) const;

    // The writers below return text already dot-stuffed (each line once: text, stored messages
    // and uuencode are stuffed as they are written; base64 has no "." to stuff). Empty means the
    // build was refused.
    QString BuildMixedBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                           const QString& boundary) const;
    // One attachment part; with a content id it is an inline image (Content-ID instead of
    // Content-Disposition).
    QString BuildAttachmentPart(const OutgoingAccountSettings* job, const QString& path, const QString& boundary,
                                int encoding, const QString& contentId) const;
    // A stored message attached as message/rfc822.
    QString BuildMessagePart(const OutgoingAccountSettings* job, const QString& path, const QString& boundary) const;
    QString BuildPgpMimeBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                             const QString& boundary) const;
    QString BuildPgpSecondPart(const QString& path, const QString& boundary) const;
    // The text in the charset and transfer encoding the account's codes choose for it;
    // charsetIndex and encoding, when given, get the choice. Not dot-stuffed.
    QString EncodeTextForSending(const OutgoingAccountSettings* job, const QString& text, int* charsetIndex = nullptr,
                                 int* encoding = nullptr) const;
    QString BuildNewsHeaderBlock(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                 const QString& extraHeaders, const QString& dateLine, const QString& boundary) const;
    QString BuildHtmlHeaderBlock(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                 const QString& extraHeaders, const QString& dateLine, const QString& boundary) const;

    // ---- Division of outgoing mail into message/partial parts (mail/message_partial.cpp) ----
    // job as for the whole-message builders above. id: the partial id shared by all parts.

    // Part number (1-based) of total: BuildPartialHeader followed by MakePartialBody(piece).
    QString BuildPartialMessage(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                const QString& piece, const QString& extraHeaders, int total, int number,
                                const QString& id) const;
    // The same, under the name the send path uses.
    QString BuildPartialPart(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                             const QString& piece, const QString& extraHeaders, int total, int number,
                             const QString& id) const
    {
        return BuildPartialMessage(job, record, piece, extraHeaders, total, number, id);
    }
    // The header block of a part with its empty line: the message's own header lines, the
    // subject ending in " [number/total]" and Content-Type message/partial.
    QString BuildPartialHeader(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                               const QString& extraHeaders, int total, int number, const QString& id) const;
    // Divides a whole outgoing text (as BuildOutgoingMessage made it) and stores every part into
    // the outbox folder as a locally created message of storeJob. Nothing when division is off
    // or the text is not longer than the limit; the uuencode/BinHex refusal and the piece limit
    // show their messages. Returns the number of parts stored (0: not divided, the caller stores
    // the message whole); -1 when a part could not be stored (those before it stay in the folder).
    int QueueSplitMessage(const OutgoingAccountSettings* job, const DivisionSettings& division, CComInfo* storeJob,
                          const QString& outboxFolder, const ParsedMessageRecord& record, const QString& extraHeaders,
                          const QString& text) const;

    // ---- HTML bodies (html_inline_images.cpp) ----

    // The body of an HTML message: the plain-text and HTML pair, with the inline images as a
    // related group and the attachments in a mixed envelope as the body kind asks.
    QString BuildHtmlBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                          const QString& boundary) const;
    QString BuildHtmlMixedBody(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                               const QString& boundary) const;

private:
    // The writers append to the text of the message being built, so that a large attachment is
    // written once, in place; false when the build is refused.
    bool appendRawBody(QString& out, const OutgoingAccountSettings& job, const ParsedMessageRecord& record,
                       const QString& boundary) const;
    bool appendMixedBody(QString& out, const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                         const QString& boundary) const;
    bool appendAttachmentPart(QString& out, const OutgoingAccountSettings* job, const QString& path,
                              const QString& boundary, int encoding, const QString& contentId) const;
    bool appendHtmlBody(QString& out, const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                        const QString& boundary) const;
    bool appendHtmlMixedBody(QString& out, const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                             const QString& boundary) const;
    QString buildMailHeaderBlock(const OutgoingAccountSettings& job, const ParsedMessageRecord& record,
                                 const QString& extraHeaders, const QString& dateLine, const QString& boundary,
                                 const QString& contentType, bool news) const;
};

// The program's one SMTP manager.
CSmtpManeger& TheSmtpManager();

// True when the record is sent as HTML: EnHtmlSending on, its HTML flag set and "<html" within
// the first 10240 characters of its body.
bool IsHtmlSending(const ParsedMessageRecord& record);
// 0-3: bit 0 when the HTML body refers to inline images it may carry, bit 1 with attachments.
int GetOutgoingBodyKind(const ParsedMessageRecord& record);
