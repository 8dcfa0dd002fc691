// The text the reading view shows for a stored message, and the EUC-JP readings of texts that
// arrived in EUC-JP without saying so.

#include "mail/mail_manager.h"

#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "mail/stored_message_views.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEucJpCharset = 4;
// Put behind the header when the caller asks, so that the view can tell where the header ends.
constexpr QChar kHeaderEndMarker = QChar(0x08);

int CountLines(QStringView text)
{
    return int(text.count(u'\n'));
}

// A text whose every character holds one byte, with at least one byte above ASCII.
bool IsEightBitByteText(QStringView text)
{
    bool eightBit = false;
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
        eightBit = eightBit || c.unicode() > 0x7F;
    }
    return eightBit;
}

QString DecodeEucJpBytes(const CMailManeger& manager, QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    return manager.DecodeBytesToText(kEucJpCharset, bytes.constData(), bytes.size());
}

}  // namespace

void CMailManeger::ConvertEucHeader(QString& messageText) const
{
    if (ViewByEuc == 0)
        return;
    const qsizetype headerLength = SplitHeaderBody(messageText);
    const QStringView header = QStringView(messageText).first(headerLength);
    if (!IsEightBitByteText(header))
        return;
    const QString decoded = DecodeEucJpBytes(*this, header);
    if (decoded != header)
        messageText.replace(0, headerLength, decoded);
}

bool CMailManeger::ConvertEucText(QString& text) const
{
    if (ConvEucMailAtReceive == 0 || !IsEightBitByteText(text)
        || !LooksLikeEucJpWide(reinterpret_cast<const char16_t*>(text.utf16()), text.size()))
        return false;
    text = DecodeEucJpBytes(*this, text);
    return true;
}

void CMailManeger::MakeViewText(QString& messageText, QString* viewText, int* headerLines, bool marker) const
{
    if (ViewByEuc != 0)
        ConvertEucHeader(messageText);
    const qsizetype headerLength = SplitHeaderBody(messageText);
    QString header = messageText.first(headerLength);
    const QStringView body = QStringView(messageText).mid(headerLength);
    *headerLines = CountLines(header);
    if (DisplayHtmlMail != 0) {
        *viewText = messageText;
        return;
    }
    const bool editingHeader = EnableHeaderEdit != 0 && GetStoredMessageViews().IsMessageEditMode();
    if (!editingHeader && RegulateViewHeader != 1) {
        header = BuildHeaderSummary(header);
        *headerLines = CountLines(header);
    }
    if (RegulateViewHeader == 2 || (RegulateViewHeader == 7 && *headerLines == 0)) {
        *viewText = (body.startsWith(u"\r\n") ? body.mid(2) : body).toString();
        return;
    }
    *viewText = header;
    if (marker)
        *viewText += kHeaderEndMarker;
    *viewText += body;
}
