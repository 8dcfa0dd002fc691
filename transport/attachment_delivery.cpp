// Attachment delivery before sending.

#include "transport/attachment_delivery.h"

#include "foundation/account_paths.h"
#include "foundation/address_text.h"
#include "foundation/message_box.h"
#include "mail/parsed_message_record.h"
#include "transport/com_info.h"
#include "transport/smtp_client.h"
#include "platform/seam.h"

#include <QStringView>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

DeliveryUploader defaultUploader;
platform::Seam<DeliveryUploader> deliveryUploaderSeam{"DeliveryUploader"};

DeliveryUploader& TheDeliveryUploader()
{
    DeliveryUploader* uploader = deliveryUploaderSeam.Installed();
    return uploader ? *uploader : defaultUploader;
}

QString ErrorPrefix(const QString& subject)
{
    return u"件名 : "_s + subject.left(kDeliverySubjectChars) + u" のメールで次のエラーが発生しました。\r\n\r\n"_s;
}

// What the examination of the attachments found: their total size, whether one reaches the
// threshold, and the position (from 1) of the first that is empty or cannot be opened (0: none).
struct AttachmentScan {
    qint64 totalBytes = 0;
    bool large = false;
    int firstEmptyPosition = 0;
};

AttachmentScan ScanAttachments(const ParsedMessageRecord& record, qint32 thresholdKb)
{
    AttachmentScan scan;
    const int examined = std::min(record.attachmentCount, kDeliveryMaxAttachments);
    for (int i = 0; i < examined; ++i) {
        const qint64 size = GetFileSizeStatusLocked(record.attachmentPaths[i]);
        scan.totalBytes += size;
        if (size / 1024 >= thresholdKb)
            scan.large = true;
        if (size == 0 && scan.firstEmptyPosition == 0)
            scan.firstEmptyPosition = i + 1;
    }
    return scan;
}

// IDYES to deliver, IDNO to send with the attachments, IDCANCEL to stop.
int AskToDeliver(const QString& subject)
{
    return MessageBoxText(u"件名 : "_s + subject.left(kDeliverySubjectChars) + u"\r\n\r\n"_s
                              + u"添付ファイルをコルヴィファイル便で配送しますが、よろしいですか？\r\n"
                                u"「いいえ」を選択すると、通常のメール添付で送信されます。"_s,
                          MB_YESNOCANCEL | MB_ICONQUESTION);
}

// The error text of the first limit the message breaks; empty when it keeps them all.
QString BrokenLimitText(const ParsedMessageRecord& record, const AttachmentScan& scan)
{
    if (record.attachmentCount > kDeliveryMaxAttachments)
        return u"コルヴィファイル便 : 添付ファイルの数が多過ぎます"_s;
    if (scan.totalBytes > kDeliveryMaxTotalBytes)
        return u"コルヴィファイル便 : 添付ファイルの（合計）サイズが大き過ぎます"_s;
    if (record.toCount + record.ccCount + record.bccCount > kDeliveryMaxRecipients)
        return u"コルヴィファイル便 : 受信者の数が多過ぎます"_s;
    return {};
}

DeliveryUploadRequest MakeUploadRequest(const ParsedMessageRecord& record, const CComInfo& job)
{
    DeliveryUploadRequest request;
    for (const auto& [entries, count] : {std::pair{record.to, record.toCount}, std::pair{record.cc, record.ccCount},
                                         std::pair{record.bcc, record.bccCount}}) {
        for (int i = 0; i < count; ++i)
            request.recipients.append(ExtractMailAddress(entries[i]));
    }
    for (int i = 0; i < record.attachmentCount; ++i)
        request.files.append(record.attachmentPaths[i]);
    request.senderName = job.options.deliveryName;
    request.senderAddress = job.options.deliveryAddress;
    request.password = job.options.deliveryPassword;  // the account file's reader unscrambled it
    return request;
}

// The download block for an answer of at least two lines.
QString DownloadBlock(const QStringList& lines)
{
    QString block = u"\r\n"_s + u"----- コルヴィファイル便サービス(varno) -----\r\n"_s
                    + u"このメールの添付ファイルは、次のページからダウンロードできます。\r\n\r\n"_s + lines.first()
                    + u"\r\n\r\n"_s + u"添付ファイル\r\n"_s;
    for (qsizetype i = 1; i < lines.size(); ++i)
        block += lines[i] + u" bytes\r\n"_s;
    block += u"\r\n"_s + u"# 所定の期限を経過するとファイルは自動削除されます。\r\n"_s + QString(41, u'-') + u"\r\n"_s;
    return block;
}

}  // namespace

DeliveryUploadResult DeliveryUploader::Upload(const DeliveryUploadRequest& request)
{
    (void)request;
    DeliveryUploadResult result;
    result.errorText = u"コルヴィファイル便 : このプログラムではファイル便サービスに接続できません"_s;
    return result;
}

DeliveryUploader* SetDeliveryUploader(DeliveryUploader* uploader)
{
    return deliveryUploaderSeam.Set(uploader);
}

QStringList ParseVarnoResponse(const QString& answer)
{
    QStringList lines;
    for (QStringView line : QStringView(answer).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines.append(line.toString());
        if (lines.size() == kVarnoResponseMaxLines)
            break;
    }
    return lines;
}

int DeliverAttachmentsBeforeSend(ParsedMessageRecord& record, const CComInfo& job, int* delivered)
{
    if (delivered)
        *delivered = 0;
    if (job.options.useDelivery == 0 || record.attachmentCount <= 0)
        return 1;
    const QString prefix = ErrorPrefix(record.subject);

    const AttachmentScan scan = ScanAttachments(record, job.options.deliveryMinKb);
    if (!scan.large)
        return 1;
    // An empty or unopenable file anywhere among those examined would reach the service broken.
    if (scan.firstEmptyPosition != 0) {
        ShowAutomaticRunError(prefix + u"コルヴィファイル便 : "_s + QString::number(scan.firstEmptyPosition)
                              + u"番目のファイルのサイズが 0 です。または、開けません"_s);
        return 0;
    }

    if (job.options.deliveryAsk != 0) {
        const int answer = AskToDeliver(record.subject);
        if (answer == IDNO)
            return 1;
        if (answer != IDYES)
            return 0;
    }

    const QString limitText = BrokenLimitText(record, scan);
    if (!limitText.isEmpty()) {
        ShowAutomaticRunError(prefix + limitText);
        return 0;
    }

    const DeliveryUploadResult upload = TheDeliveryUploader().Upload(MakeUploadRequest(record, job));
    if (!upload.ok) {
        ShowAutomaticRunError(prefix + upload.errorText);
        return 0;
    }
    const QStringList lines = ParseVarnoResponse(upload.answerText);
    if (lines.size() < 2) {
        ShowAutomaticRunError(prefix + u"サーバーからの応答メッセージが不正です"_s);
        return 0;
    }

    record.body += DownloadBlock(lines);
    record.attachmentCount = 0;
    if (delivered)
        *delivered = 1;
    return 1;
}

void ShowAutomaticRunError(const QString& text)
{
    ReportTransferError(text);
}
