/*
 * Turns a message header into the short block of fields used for display, or into the quoted block
 * for a reply. RegulateViewHeader picks the form: 1 gives the header unchanged, 2 gives nothing, 7
 * hands over to a separate builder, and other values go to BuildLevels, which adds fields step by
 * step. When DispMultiHeaderLine is not 0, BuildHeaderSummary passes the work to BuildViewHeader,
 * which uses the same steps but fetches the fields differently.
 */
#include "mail/header_summaries.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/text_search.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kNameWidth = 9;
constexpr int kContinuationIndent = 10;

// The first occurrence of the field as a display line; empty when the field is absent.
QString DisplayLine(QStringView header, QStringView fieldName)
{
    const QString occurrence = TheMailManager().GetHeaderField(header, fieldName);
    return occurrence.isEmpty() ? QString() : AlignLabelValue(occurrence, fieldName, kNameWidth, kContinuationIndent);
}

// The Subject on one line: every CR, LF and tab removed, the final line break kept.
QString SubjectLine(QStringView header)
{
    const QString subject = TheMailManager().GetHeaderField(header, u"Subject:");
    // The cleaned field goes back through DisplayLine as a header of one field, so it must still
    // carry its name to be found again.
    return subject.isEmpty() ? QString() : DisplayLine(RemoveLineBreaksAndTabs(subject, true), u"Subject:");
}

// The fields of the block for a RegulateViewHeader value other than 1, 2 and 7, in order.
template <typename ShowSubject, typename ShowField>
QString BuildLevels(int level, ShowSubject showSubject, ShowField showField)
{
    QString block = showSubject();
    // Each level keeps the fields of the one before: 3 is the Subject alone, 4 adds Date, 5 adds
    // From, 6 adds Reply-To and To. Any other value, 0 or 8 for example, runs through to Cc.
    if (level == 3)
        return block;
    block += showField(u"Date:");
    if (level == 4)
        return block;
    block += showField(u"From:");
    if (level == 5)
        return block;
    block += showField(u"Reply-To:");
    block += showField(u"To:");
    if (level == 6)
        return block;
    return block + showField(u"Cc:");
}

}  // namespace

QString CMailManeger::BuildHeaderSummary(const QString& header) const
{
    // This is tested before the level, so BuildViewHeader has to handle the values 1, 2 and 7
    // itself.
    if (DispMultiHeaderLine != 0)
        return BuildViewHeader(header);
    switch (RegulateViewHeader) {
    case 1:
        return header;
    case 2:
        return {};
    case 7:
        return BuildCustomHeaderView(header);
    default:
        break;
    }
    return BuildLevels(
        RegulateViewHeader, [&] { return SubjectLine(header); },
        [&](QStringView name) { return DisplayLine(header, name); });
}

QString CMailManeger::BuildViewHeader(const QString& header) const
{
    switch (RegulateViewHeader) {
    case 1:
        return header;
    case 2:
        return {};
    case 7:
        return BuildDisplayHeader(header);
    default:
        break;
    }
    auto showSubject = [&] {
        const QString subject = GetHeaderField(header, u"Subject:");
        // The line break is added after unfolding, so that DisplayLine is given a complete header
        // line.
        return subject.isEmpty() ? QString() : DisplayLine(UnfoldHeaderLines(subject) + u"\r\n"_s, u"Subject:");
    };
    auto showField = [&](QStringView name) {
        if (name == u"Date:")
            return DisplayLine(header, name);
        return GetFieldDisplayLines(header, name, kNameWidth, kContinuationIndent);
    };
    return BuildLevels(RegulateViewHeader, showSubject, showField);
}

QString CMailManeger::BuildCustomHeaderView(const QString& header) const
{
    QString block;
    for (const QString& name : DataFile.headerFields) {
        // Exclusions belong to the display header; they name no field here.
        if (name.isEmpty() || name.startsWith(u'!'))
            continue;
        // The comparison ignores case, so "subject:" in the list also gets the one-line form.
        // Fields follow the list's order, and a name listed twice appears twice.
        block += name.compare(u"Subject:", Qt::CaseInsensitive) == 0 ? SubjectLine(header) : DisplayLine(header, name);
    }
    return block;
}

QString CMailManeger::BuildQuoteHeaderBlock(const QString& header) const
{
    QString block;
    auto quote = [&](const QString& line) {
        // An absent field is dropped here; otherwise a bare "> " would stand in the quote.
        if (!line.isEmpty())
            block += u"> "_s + line;
    };
    quote(SubjectLine(header));
    quote(DisplayLine(header, u"Date:"));
    quote(DisplayLine(header, u"From:"));
    quote(DisplayLine(header, u"To:"));
    quote(DisplayLine(header, u"Message-Id: "));
    return block;
}
