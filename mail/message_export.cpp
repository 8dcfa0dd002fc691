#include "mail/message_export.h"

#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/text_search.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "resources/string_ids.h"
#include "platform/seam.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

platform::Seam<MessageExportServices> messageExportServicesSeam{"MessageExportServices"};

constexpr QStringView kExportLineEnd = u"\r\n";
constexpr QStringView kFromLinePrefix = u"From ";
constexpr QStringView kMailerField = u"X-Mailer:";
// A rebuilt text comes back from the assembly as a re-send: these two name the rebuild, not
// the message.
constexpr QStringView kResentFromField = u"Resent-From:";
constexpr QStringView kResentDateField = u"Resent-Date:";
// The buffer grows again when fewer than this many characters would remain.
constexpr qsizetype kBufferSlack = 10;
// The re-send kind of the record's status bits: the assembly keeps the stored Date.
constexpr int kResendKind = 2;

// QuietBuild raised for one build: an attachment file that went missing since the message was
// stored skips the message instead of asking the user once per message.
class QuietBuildScope {
public:
    QuietBuildScope() : previous_(QuietBuild.exchange(1)) {}
    ~QuietBuildScope() { QuietBuild.store(previous_); }
    QuietBuildScope(const QuietBuildScope&) = delete;
    QuietBuildScope& operator=(const QuietBuildScope&) = delete;

private:
    int previous_;
};

// The parsed stored message built again by the outgoing assembly, without the Resent- fields
// the re-send adds; empty when the assembly refuses it. mailerLine, when not empty, replaces the
// X-Mailer line of the result.
QString BuildFromRecord(const CMailManeger& manager, ParsedMessageRecord& record, const QString& mailerLine)
{
    record.flags = (record.flags & ~ParsedMessageRecord::kStatusKindMask) | kResendKind;
    QString text;
    {
        QuietBuildScope quiet;
        text = TheSmtpManager().BuildOutgoingMessage(nullptr, record, QString(), QString());
    }
    if (text.isEmpty())
        return text;
    if (!mailerLine.isEmpty())
        text = manager.ReplaceMessageField(text, kMailerField, mailerLine, false, false);
    text = manager.RemoveHeaderLine(text, kResentFromField);
    return manager.RemoveHeaderLine(text, kResentDateField);
}

// The stored X-Mailer line with one rebuild note: an earlier note (the message was exported and
// imported again) is cut off first. Empty when the stored message has no X-Mailer line.
QString RebuiltMailerLine(const CMailManeger& manager, const QString& stored)
{
    QString line = manager.GetHeaderLine(stored, kMailerField.toString());
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    if (line.isEmpty())
        return line;
    const qsizetype note = line.indexOf(QStringView(kRebuiltByNote));
    if (note >= 0)
        line.truncate(note);
    line += QString::fromUtf16(kRebuiltByNote) + GetProgramVersionNumber() + u')';
    // The stored header is decoded; a value that is not ASCII travels as encoded words.
    const bool ascii = std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return line;
    const QString value = line.mid(kMailerField.size()).trimmed();
    return kMailerField.toString() + u' ' + TheSmtpManager().EncodeHeaderWord(nullptr, value, false);
}

// One more ">" in front of every line that begins "From " after any run of ">": a reader of the
// mailbox then never takes a body line for a separator, and taking one ">" off every such line
// gives the text back.
QString QuoteFromLines(const QString& text)
{
    auto quotedAt = [&text](qsizetype at) {
        while (at < text.size() && text[at] == u'>')
            ++at;
        return QStringView(text).sliced(at).startsWith(kFromLinePrefix);
    };
    QString out;
    qsizetype copied = 0;
    for (qsizetype line = 0; line < text.size();) {
        if (quotedAt(line)) {
            out += QStringView(text).sliced(copied, line - copied);
            out += u'>';
            copied = line;
        }
        const qsizetype end = text.indexOf(kExportLineEnd, line);
        if (end < 0)
            break;
        line = end + kExportLineEnd.size();
    }
    if (copied == 0 && out.isEmpty())
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

// The source the message's receive log keeps for it, exactly as it was received; empty when
// there is none, or when it holds no body (a header-only copy says nothing the rebuild does not).
QString KeptSourceOf(const CMailManeger& manager, const QString& stored)
{
    const QString source = manager.ReadMessageSourceText(stored, false);
    if (source.isEmpty())
        return source;
    qsizetype offset = 0;
    const qsizetype length = manager.GetBodyRange(source, &offset);
    const QStringView body = QStringView(source).sliced(offset, length);
    if (body.size() < kMinimalSourceBody
        && UndoDotStuffing(kExportLineEnd.toString() + body.toString(), true).trimmed().isEmpty())
        return {};
    return source;
}

// Appends text, growing the buffer in large steps rather than with each message.
void AppendToExport(QString& result, const QString& text)
{
    if (result.capacity() - result.size() - text.size() < kBufferSlack)
        result.reserve(result.size() + text.size() + kExportBufferStep);
    result += text;
}

}  // namespace

MessageExportServices* SetMessageExportServices(MessageExportServices* services)
{
    return messageExportServicesSeam.Set(services);
}

QString CMailManeger::MakeMboxFromLine(const QString& messageText) const
{
    const QString from = UnfoldHeaderLines(GetHeaderValue(messageText, u"From:"_s));
    const QString date = UnfoldHeaderLines(GetHeaderValue(messageText, u"Date:"_s));
    QString line = kFromLinePrefix.toString() + ExtractMailAddress(from) + u' ' + date;
    line.truncate(kMboxFromLineMax);
    return line + kExportLineEnd.toString();
}

QString CMailManeger::ToMboxText(const QString& messageText, bool leadingLineBreak) const
{
    QString plain = QuoteFromLines(UndoDotStuffing(messageText, true));
    // The next entry's separator line must follow an empty line.
    if (!plain.endsWith(kExportLineEnd))
        plain += kExportLineEnd;
    return (leadingLineBreak ? kExportLineEnd.toString() : QString()) + MakeMboxFromLine(messageText) + plain;
}

QString CMailManeger::BuildRebuiltMailbox(bool mbox)
{
    MessageExportServices* services = messageExportServicesSeam.Installed();
    const int selected = services ? services->SelectedCount() : 0;
    if (selected <= 0)
        return {};
    QString result;
    result.reserve(kExportBufferStep);
    services->BeginProgress(selected);
    services->SetStatusText(QString::fromUtf16(kExportFirstStatus));

    // The record is large (hundreds of address slots): one for the whole loop.
    auto record = std::make_unique<ParsedMessageRecord>();
    int handled = 0;
    bool first = true;
    for (int row = -1;;) {
        if (services->EscapeHeld())
            break;
        QString stored;
        row = services->ReadNextSelectedMessage(row, &stored);
        if (row < 0)
            break;
        ++handled;
        if (!ParseMessageHeader(stored, *record, true, true))
            continue;
        if (RebuildOnlyAttachMail != 0 && record->attachmentCount == 0)
            continue;
        QString text = BuildFromRecord(*this, *record, RebuiltMailerLine(*this, stored));
        if (text.isEmpty())
            continue;
        if (mbox)
            text = ToMboxText(text, !first);
        if (result.size() + text.size() > MaxReceiveMailLen) {
            services->EndProgress();
            MessageBoxByStringId(ExportCutShortStringId, MB_OK | MB_ICONWARNING);
            return result;
        }
        AppendToExport(result, text);
        first = false;
        services->SetProgressPosition(handled);
        services->SetStatusText(QString::fromUtf16(kExportNextStatus));
    }
    services->EndProgress();
    services->SetStatusText(QString::fromUtf16(kExportDoneStatus));
    return result;
}

QStringList CMailManeger::ReconstructSelection(int* count, QList<int>* flags)
{
    *count = 0;
    flags->clear();
    MessageExportServices* services = messageExportServicesSeam.Installed();
    const int selected = services ? services->SelectedCount() : 0;
    if (selected <= 0)
        return {};
    if (selected > MaxRebuildCount) {
        MessageBoxByStringId(TooManySelectedStringId, MB_OK | MB_ICONWARNING, QString::number(MaxRebuildCount));
        return {};
    }
    auto record = std::make_unique<ParsedMessageRecord>();
    QStringList texts;
    QList<int> rowFlags;
    int visited = 0;
    bool throughAll = false;
    for (int row = -1;;) {
        if (services->EscapeHeld())
            break;
        QString stored;
        row = services->ReadNextSelectedMessage(row, &stored);
        if (row < 0) {
            throughAll = visited == selected;
            break;
        }
        ++visited;
        QString text = KeptSourceOf(*this, stored);
        if (text.isEmpty()) {
            services->SetStatusText(QString::fromUtf16(kReconstructStatus));
            if (!ParseMessageHeader(stored, *record, true, true))
                continue;
            text = BuildFromRecord(*this, *record, QString());
            if (text.isEmpty())
                continue;
        }
        texts.append(text);
        rowFlags.append(services->RowServerFlags(row));
    }
    services->SetStatusText(u" "_s);
    // Esc cancels the whole copy: half a selection on the server is worse than none.
    if (!throughAll || texts.isEmpty())
        return {};
    *count = int(texts.size());
    *flags = rowFlags;
    return texts;
}
