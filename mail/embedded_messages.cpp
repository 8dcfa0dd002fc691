// Embedded messages (message/rfc822 parts) and AppleSingle parts (application/applefile).

#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "platform/code_page_932.h"

#include <mutex>

namespace {

constexpr int kMaxAppleSingleEntries = 1000;
constexpr qsizetype kAppleSingleHeaderBytes = 26;
constexpr qsizetype kAppleSingleEntryBytes = 12;

quint32 appleSingleUint32(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// The summary of an embedded header is always the short block, whatever the reading view's own
// setting; the switch is process-wide, so the borrowers take turns.
std::mutex& summarySettingLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

bool CMailManeger::FindAppleSingleFork(const QString& partHeader, const unsigned char* data, qsizetype size,
                                       qsizetype* offset, qsizetype* length) const
{
    *offset = 0;
    *length = 0;
    if (partHeader.isEmpty() || data == nullptr || size < kAppleSingleHeaderBytes)
        return false;
    if (!(data[0] == 0x00 && data[1] == 0x05 && data[2] == 0x16 && data[3] == 0x00))
        return false;
    if (FindNoCase(GetHeaderField(partHeader, u"Content-Type:"), u"application/applefile") < 0)
        return false;
    const int entries = (int(data[24]) << 8) | data[25];
    if (entries < 1 || entries > kMaxAppleSingleEntries
        || size <= qsizetype(entries) * kAppleSingleEntryBytes + kAppleSingleHeaderBytes)
        return false;
    for (int i = 0; i < entries; ++i) {
        const unsigned char* entry = data + kAppleSingleHeaderBytes + i * kAppleSingleEntryBytes;
        if (appleSingleUint32(entry) != 1)
            continue;
        const qint64 start = qint32(appleSingleUint32(entry + 4));
        const qint64 count = appleSingleUint32(entry + 8);
        if (start < 0 || start >= size || count < 1 || start + count > size)
            return false;
        *offset = start;
        *length = count;
        return true;
    }
    return false;
}

namespace {

using namespace header_text;

// QString for a QStringView, QByteArray for a QByteArrayView.
template <typename View>
using OwnedOf = std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray>;

template <typename View>
bool Rfc822Content(const CMailManeger& manager, View text, int partIndex, View boundary, OwnedOf<View>* content)
{
    qsizetype start = 0;
    const qsizetype length = MultipartPartOf(manager, partIndex, boundary, text, &start);
    if (length <= 0)
        return false;
    const View part = text.sliced(start, length);
    const qsizetype headerLength = HeaderLengthOf(manager, part);
    if (FindNoCase(ContentTypeFieldOf(manager, part.first(headerLength)), u"message/rfc822") < 0)
        return false;
    if (content) {
        View rest = part.sliced(headerLength);
        if (!rest.isEmpty() && rest.front() == u'\r')
            rest = rest.sliced(qMin<qsizetype>(2, rest.size()));
        *content = OwnedOf<View>(rest.data(), rest.size());
    }
    return true;
}

template <typename View>
bool HasRfc822PartIn(const CMailManeger& manager, View text, View boundary, int partCount)
{
    for (int i = 0; i < partCount; ++i) {
        if (Rfc822Content<View>(manager, text, i, boundary, nullptr))
            return true;
    }
    return false;
}

// The lines put in front of an embedded message: the separator when asked for, a blank line, and
// the embedded header, whole or as summary gives it.
template <typename Summary>
QString IntroLines(const QString& header, bool wholeHeader, bool separator, Summary summary)
{
    QString intro;
    if (separator) {
        intro += u"\r\n";
        intro += AttachBoundaryText;
    }
    intro += u"\r\n\r\n";
    if (!header.isEmpty()) {
        intro += wholeHeader ? header : summary(header);
        intro += u"\r\n";
    }
    return intro;
}

}  // namespace

bool CMailManeger::GetRfc822Content(QStringView text, int partIndex, QStringView boundary, QString* content) const
{
    return Rfc822Content(*this, text, partIndex, boundary, content);
}

bool CMailManeger::GetRfc822ContentA(QByteArrayView bytes, int partIndex, QByteArrayView boundary,
                                     QByteArray* content) const
{
    return Rfc822Content(*this, bytes, partIndex, boundary, content);
}

bool CMailManeger::HasRfc822Part(QStringView text, QStringView boundary, int partCount) const
{
    return HasRfc822PartIn(*this, text, boundary, partCount);
}

bool CMailManeger::HasRfc822PartA(QByteArrayView bytes, QByteArrayView boundary, int partCount) const
{
    return HasRfc822PartIn(*this, bytes, boundary, partCount);
}

QString CMailManeger::MakeRfc822Intro(QStringView embedded, bool wholeHeader, bool separator) const
{
    if (embedded.isEmpty())
        return QString();
    return IntroLines(GetHeaderPart(embedded, true), wholeHeader, separator,
                      [this](const QString& header) { return ShortHeaderSummary(header); });
}

QByteArray CMailManeger::MakeRfc822IntroA(QByteArrayView embedded, bool wholeHeader, bool separator,
                                          int accountCharset) const
{
    if (embedded.isEmpty())
        return QByteArray();
    const QString intro = IntroLines(DecodeHeaderPartA(embedded, accountCharset), wholeHeader, separator,
                                     [this](const QString& header) { return ShortHeaderSummary(header); });
    return platform::StringToCp932Bytes(intro);
}

QString CMailManeger::ShortHeaderSummary(const QString& header) const
{
    const std::lock_guard<std::mutex> guard(summarySettingLock());
    const int saved = RegulateViewHeader;
    RegulateViewHeader = 0;
    QString summary = BuildHeaderSummary(header);
    RegulateViewHeader = saved;
    return summary;
}

bool CMailManeger::PartHasFileName(const QString& partHeader) const
{
    int mainType = 0, subtype = 0, charset = 0, encoding = 0;
    QString name;
    ClassifyContentHeaders(partHeader, &mainType, &subtype, &charset, &name, &encoding);
    const QString dispositionName = GetDispositionFileName(partHeader);
    if (!dispositionName.isEmpty())
        name = dispositionName;
    return !name.isEmpty();
}

bool CMailManeger::IsNamedSinglePart(QStringView text) const
{
    return PartHasFileName(GetHeaderPart(text, true));
}

bool CMailManeger::IsNamedSinglePartA(QByteArrayView bytes) const
{
    return PartHasFileName(DecodeHeaderPartA(bytes));
}
