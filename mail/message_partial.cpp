#include "mail/message_partial.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "resources/string_ids.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A piece is cut after its last line only when that line end lies beyond this many characters;
// a shorter piece would waste a whole part on a few bytes.
constexpr qsizetype kMinCutAtLine = 100;

const QString kFragmentLineEnd = u"\r\n"_s;

// The header part of a text: through its first empty line, or all of it.
QStringView headerPart(const QString& text)
{
    const qsizetype end = text.indexOf(u"\r\n\r\n");
    return end < 0 ? QStringView(text) : QStringView(text).left(end + 2);
}

// With MakeLocalMail on, every part's UTF-16 text is kept beside the last outgoing text.
void writePartCopy(const QString& text, int number)
{
    const QString path = DataFolders.outgoingTextCopy;
    if (path.isEmpty())
        return;
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteBufferToFile(path + u'_' + QString::number(number), utf16, false);
}

}  // namespace

qsizetype DivisionLimitChars(int sizeKb)
{
    qsizetype limit = qsizetype(sizeKb) * 1024;
    if (ShorterDividing)
        limit /= 10;
    return limit;
}

QString MakePartialContentType(int total, int number, const QString& id)
{
    return u"Content-Type: message/partial;\r\n\ttotal="_s + QString::number(total) + u";\r\n\tid=\""_s + id
           + u"\";\r\n\tnumber="_s + QString::number(number) + kFragmentLineEnd;
}

QString MakePartialBody(const QString& piece)
{
    QString body = piece.isEmpty() ? QString() : ApplyDotStuffing(piece, false);
    // The end-of-data line's CR LF ends the last line of the data; a piece that ends with its
    // own line end needs no second one, or every part would gain an empty line.
    if (!body.endsWith(kFragmentLineEnd))
        body += kFragmentLineEnd;
    body += u".\r\n"_s;
    return body;
}

QString MakePartialId(const QString& sender)
{
    return MakeNameFromAddress(sender);
}

bool IsUuencodeOrBinHexMessage(const QString& text)
{
    const QString withLeadingLine = kFragmentLineEnd + text;
    if (!headerPart(withLeadingLine).contains(u"\r\nContent-Type: multipart/mixed;"))
        return false;
    const QStringView encoded = MakeOldTypeHeader ? u"\r\nContent-Type: application/x-uuencode;"
                                                  : u"\r\nContent-Transfer-Encoding: x-uuencode";
    return text.contains(encoded) || text.contains(u"\r\nContent-Type: application/mac-binhex40;");
}

// ---- CMailManeger ----

int CMailManeger::SplitTextForDivision(const QString& text, qsizetype limit, QStringList* pieces) const
{
    QStringList result;
    if (limit < 2) {
        if (pieces)
            pieces->clear();
        return 0;
    }
    qsizetype start = 0;
    const qsizetype length = text.size();
    do {
        if (result.size() + 1 >= kMaxDivisionPieces) {
            MessageBoxByStringId(TooManyPiecesStringId, MB_OK | MB_ICONWARNING);
            if (pieces)
                pieces->clear();
            return 0;
        }
        const qsizetype rest = length - start;
        if (rest <= limit) {
            result.append(text.mid(start, rest));
            break;
        }
        qsizetype take = limit;
        // Never between CR and LF, nor between the halves of a surrogate pair.
        if (text.at(start + take - 1) == u'\r' || text.at(start + take - 1).isHighSurrogate())
            --take;
        const qsizetype lastLineEnd = QStringView(text).mid(start, take).lastIndexOf(u"\r\n");
        if (lastLineEnd >= kMinCutAtLine && lastLineEnd + 2 <= take)
            take = lastLineEnd + 2;
        result.append(text.mid(start, take));
        start += take;
    } while (start < length);
    if (pieces)
        *pieces = result;
    return int(result.size());
}

// ---- CSmtpManeger ----

QString CSmtpManeger::BuildPartialHeader(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                         const QString& extraHeaders, int total, int number, const QString& id) const
{
    const OutgoingAccountSettings account = job ? *job : TheOutgoingServices().CurrentAccountSettings();
    QString contentType = MakePartialContentType(total, number, id);
    contentType.chop(2);  // the header builder ends the Content-Type lines itself
    QString header = buildMailHeaderBlock(account, record, extraHeaders, QString(), QString(), contentType, false);
    // The part counter goes after the (encoded) subject, before the line end of its last line.
    const QString subjectLine = MakeSubjectLine(&account, record);
    const qsizetype at = header.indexOf(subjectLine);
    if (at >= 0) {
        header.insert(at + subjectLine.size() - 2,
                      u" ["_s + QString::number(number) + u'/' + QString::number(total) + u']');
    }
    return header;
}

QString CSmtpManeger::BuildPartialMessage(const OutgoingAccountSettings* job, const ParsedMessageRecord& record,
                                          const QString& piece, const QString& extraHeaders, int total, int number,
                                          const QString& id) const
{
    const QString text = BuildPartialHeader(job, record, extraHeaders, total, number, id) + MakePartialBody(piece);
    if (MakeLocalMail)
        writePartCopy(text, number);
    return text;
}

int CSmtpManeger::QueueSplitMessage(const OutgoingAccountSettings* job, const DivisionSettings& division,
                                    CComInfo* storeJob, const QString& outboxFolder, const ParsedMessageRecord& record,
                                    const QString& extraHeaders, const QString& text) const
{
    const qsizetype limit = DivisionLimitChars(division.sizeKb);
    if (!division.divide || text.size() <= limit)
        return 0;
    if (IsUuencodeOrBinHexMessage(text)) {
        MessageBoxByStringId(EncodedMessageNotDividedStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    QString plain = UndoDotStuffing(text, true);
    if (!SendBccHeader)
        plain = TheMailManager().RemoveHeaderLine(plain, u"Bcc:");
    // The pieces are cut at the same limit that decided the division.
    QStringList pieces;
    const int total = TheMailManager().SplitTextForDivision(plain, limit, &pieces);
    if (total < 2)
        return 0;
    const QString id = MakePartialId(record.sender);
    int stored = 0;
    for (int number = 1; number <= total; ++number) {
        const QString part = BuildPartialMessage(job, record, pieces.at(number - 1), extraHeaders, total, number, id);
        // A message stored in part must not count as stored: the caller keeps its copy.
        if (!TheMailManager().StoreLocalMessage(storeJob, part, outboxFolder, 1, nullptr, false))
            return -1;
        ++stored;
    }
    return stored;
}
