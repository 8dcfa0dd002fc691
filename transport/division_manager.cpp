// Division of a message for mobile recipients.

#include "transport/division_manager.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/text_search.h"
#include "mail/parsed_message_record.h"

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// The mail domain of a widespread mobile carrier whose phones take only short mail.
constexpr auto kDefaultCarrierDomain = u"docomo.ne.jp";

// A summary tag is at least "#[1/n...n/n]" long.
constexpr qsizetype kShortestSummaryTag = 12;

// Whether a piece may end before position cut of text: never between CR and LF, nor between the
// two halves of a surrogate pair.
bool SplitsAPair(QStringView text, qsizetype cut)
{
    // A cut at either end of the text separates nothing, and the check keeps both reads below
    // within bounds.
    if (cut <= 0 || cut >= text.size())
        return false;
    const QChar before = text[cut - 1];
    const QChar after = text[cut];
    // True means that the cut is not allowed; SplitBody then moves it back by one unit.
    return (before == u'\r' && after == u'\n') || (before.isHighSurrogate() && after.isLowSurrogate());
}

}  // namespace

// Entry 0 starts with the default carrier. The other entries have no text, and FindDivisionSize
// skips those whatever their size.
CDivManager::CDivManager()
{
    pieceSizes.fill(kDefaultDivisionSize);
    addressTexts[0] = QString::fromUtf16(kDefaultCarrierDomain);
}

CDivManager::~CDivManager() = default;

// Returns 1 when the body was divided and 0 when the message is to go out whole. count is set to 0
// first, so it is valid on the early exits too.
int CDivManager::DivideMessage(const ParsedMessageRecord& record, DivisionParts& parts, int* count,
                               int requireTag) const
{
    if (count)
        *count = 0;
    if (!EnDivPat || record.attachmentCount > 0)
        return 0;
    if (requireTag && !IsDivisionSummaryTagged(record.subject))
        return 0;
    const int size = FindDivisionSize(record);
    // Sizes are in UTF-16 units, as QString counts them. A body of exactly the allowed size is not
    // divided.
    if (size <= 0 || record.body.size() <= size)
        return 0;
    const int pieces = SplitBody(record.body, size, parts);
    if (count)
        *count = pieces;
    return pieces != 1 ? 1 : 0;
}

// k counts from 0: "News #[1/3...3/3]" with k 0 and n 3 becomes "News [1/3]".
QString CDivManager::MakePartSubject(const QString& subject, int k, int n)
{
    return StripDivisionTag(subject) + u" [%1/%2]"_s.arg(k + 1).arg(n);
}

QString CDivManager::MakePartSubjectEx(const QString& subject, int n)
{
    return StripDivisionTag(subject) + u" #[1/%1...%1/%1]"_s.arg(n);
}

// The first matching address decides, in the order to, cc, bcc, and for one address the lowest
// entry wins. The text may stand anywhere in the address, in any case. 0 means that no recipient
// needs division.
int CDivManager::FindDivisionSize(const ParsedMessageRecord& record) const
{
    // The counts are clamped to the array size, so a negative or too large count cannot make a
    // span reach outside the record.
    const std::span<const QString> lists[] = {
        std::span(record.to, size_t(std::clamp(record.toCount, 0, ParsedMessageRecord::kMaxAddresses))),
        std::span(record.cc, size_t(std::clamp(record.ccCount, 0, ParsedMessageRecord::kMaxAddresses))),
        std::span(record.bcc, size_t(std::clamp(record.bccCount, 0, ParsedMessageRecord::kMaxAddresses))),
    };
    for (const auto& list : lists) {
        for (const QString& address : list) {
            if (address.isEmpty())
                continue;
            for (int e = 0; e < kDivisionEntryCount; ++e) {
                const QString& text = addressTexts[e];
                if (!text.isEmpty() && text.size() <= address.size() && address.contains(text, Qt::CaseInsensitive))
                    return pieceSizes[e];
            }
        }
    }
    return 0;
}

int CDivManager::SplitBody(const QString& body, int size, DivisionParts& parts)
{
    // With a size of 1, moving the cut back before a pair would leave an empty piece and the loop
    // would never advance.
    if (body.isEmpty() || size < 2) {
        parts[0] = body;
        return 1;
    }
    const QStringView text(body);
    qsizetype start = 0;
    int count = 0;
    while (start < text.size()) {
        qsizetype end = text.size();
        // The last available part takes all the remaining text, even beyond size, so nothing of
        // the body is lost.
        if (count < kMaxDivisionParts - 1 && text.size() - start > size) {
            end = start + size;
            // A piece that would end inside a pair ends before it: the pair goes whole into the
            // next piece and no piece grows beyond the size the recipient takes.
            if (SplitsAPair(text, end))
                --end;
        }
        // With size 5, "abcd" CR LF "ef" is cut after "abcd", because a cut at 5 would part CR
        // from LF; the second piece is the remaining four units.
        parts[count++] = text.sliced(start, end - start).toString();
        start = end;
    }
    return count;
}

// Cuts at the last '#', so an earlier '#' in the subject stays. Trailing white space goes even
// when there is no tag.
QString CDivManager::StripDivisionTag(const QString& subject)
{
    QStringView text(subject);
    if (IsDivisionSummaryTagged(text))
        text = text.first(text.lastIndexOf(u'#'));
    return TrimWhiteSpaceRight(text).toString();
}

// Writes the entry count, then text and size for each entry; ReadSection depends on this order.
// The result is the number of bytes added.
qsizetype CDivManager::WriteSection(DataFileWriter& out) const
{
    const qsizetype start = out.Size();
    out.WriteInt32(kDivisionEntryCount);
    for (int e = 0; e < kDivisionEntryCount; ++e) {
        out.WriteString(addressTexts[e]);
        out.WriteInt32(pieceSizes[e]);
    }
    return out.Size() - start;
}

qsizetype CDivManager::ReadSection(QByteArrayView data)
{
    DataFileReader in(data);
    // The cap keeps a larger stored count from running past the arrays. With a smaller one the
    // remaining entries keep their present values.
    const qint32 count = std::min(in.ReadInt32(), qint32(kDivisionEntryCount));
    for (qint32 e = 0; e < count && in.Ok(); ++e) {
        addressTexts[e] = in.ReadString();
        pieceSizes[e] = in.ReadInt32();
    }
    return in.Position();
}

qsizetype ValidateDivSection(QByteArrayView data)
{
    return MeasureForeignSection(ForeignSection::MessageDivision, data);
}

// Tests the shape and not the numbers: "#[1/3...3/3]" has just the 12 characters and two slashes
// required. The length test comes first, so tag[1] exists when it is read.
bool IsDivisionSummaryTagged(QStringView subject)
{
    const qsizetype hash = subject.lastIndexOf(u'#');
    if (hash < 0)
        return false;
    const QStringView tag = TrimWhiteSpaceRight(subject.sliced(hash));
    return tag.size() >= kShortestSummaryTag && tag[1] == u'[' && tag.back() == u']' && tag.contains(u"...")
           && tag.count(u'/') >= 2;
}

CDivManager& TheDivManager()
{
    static CDivManager manager;
    return manager;
}

namespace {

class DivisionDataFileSection final : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheDivManager().WriteSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheDivManager().ReadSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return ValidateDivSection(data); }
};

}  // namespace

void InstallDivisionDataFileSection()
{
    // Static, because the pointer handed over must stay valid after this function returns.
    static DivisionDataFileSection section;
    InstallDataFileSection(ForeignSection::MessageDivision, &section);
}
