/*
 * Finds, collects, removes, joins and replaces fields in the text of a message header, and builds
 * the display, rule and filter views of it. Most methods walk the header through
 * ForEachOccurrence, which takes a field's start from NextFieldStart and its end, folded lines
 * included, from FoldedFieldEnd. Methods that get a whole message first cut it at
 * HeaderPartLength, so that body lines that look like fields stay out of reach. Field names are
 * matched as line beginnings, so callers pass the colon unless they want a whole family of names.
 * Edits return new text and leave the input as it was.
 */
#include "mail/header_rewriting.h"

#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/text_search.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"

using namespace Qt::StringLiterals;

namespace {

// FoldedFieldEnd steps over this by a fixed 2, so the two must change together.
const QString kHeaderLineEnd = u"\r\n"_s;
// Occurrences of one field that JoinRepeatedField joins.
constexpr qsizetype kMaxRepeatedFields = 200;

bool IsBlankOrTab(QChar ch)
{
    return header_text::IsBlankOrTab(ch.unicode());
}

// Start of the next occurrence of the name at or behind from: only at the text start or behind
// CR LF; -1 when none.
qsizetype NextFieldStart(QStringView text, QStringView fieldName, qsizetype from)
{
    // A hit inside a line is passed over: for "To:" in "Reply-To: a\r\nTo: b\r\n" the hit at 6 has
    // no CR LF before it, so the search goes on from 7 and returns 13.
    while (from < text.size()) {
        const qsizetype hit = FindNoCaseFrom(text, from, fieldName);
        if (hit < 0)
            return -1;
        if (hit == 0 || (hit >= 2 && text[hit - 2] == u'\r' && text[hit - 1] == u'\n'))
            return hit;
        from = hit + 1;
    }
    return -1;
}

// End of the occurrence that starts at start: behind the CR LF of its last continuation line;
// -1 when a line of it has no CR LF.
qsizetype FoldedFieldEnd(QStringView text, qsizetype start)
{
    // For "To: a,\r\n b\r\nCc:" the first line end is at 6; the blank at 8 continues the field,
    // the next line end is at 10, and the C at 12 ends it, so the result is 12.
    qsizetype pos = start;
    for (;;) {
        const qsizetype lineEnd = text.indexOf(kHeaderLineEnd, pos);
        if (lineEnd < 0)
            return -1;
        pos = lineEnd + 2;
        if (pos >= text.size() || !IsBlankOrTab(text[pos]))
            return pos;
    }
}

// Calls visit(start, end) for each occurrence, at most limit of them (limit < 0: all).
template <typename Visit>
void ForEachOccurrence(QStringView text, QStringView fieldName, qsizetype limit, Visit visit)
{
    // A negative limit means no limit, which is why callers with a capacity must rule out negative
    // values themselves.
    if (fieldName.isEmpty() || fieldName.size() > text.size())
        return;
    qsizetype found = 0;
    qsizetype from = 0;
    while (limit < 0 || found < limit) {
        const qsizetype start = NextFieldStart(text, fieldName, from);
        if (start < 0)
            return;
        const qsizetype end = FoldedFieldEnd(text, start);
        // A field whose last line lacks CR LF is not visited and ends the walk, so it is neither
        // collected nor removed.
        if (end < 0)
            return;
        visit(start, end);
        ++found;
        // The end lies right behind a CR LF, so a field of the same name that follows directly is
        // still recognised as a line start.
        from = end;
    }
}

QString RemoveFields(QStringView text, QStringView fieldName)
{
    // Copies the stretches between the occurrences; kept is the end of the last removed one.
    // Without a match the whole text is copied unchanged.
    QString result;
    qsizetype kept = 0;
    ForEachOccurrence(text, fieldName, -1, [&](qsizetype start, qsizetype end) {
        result += text.mid(kept, start - kept).toString();
        kept = end;
    });
    result += text.mid(kept).toString();
    return result;
}

bool IsOneOfNoCase(QStringView name, std::initializer_list<QStringView> names)
{
    // Compares whole names, so the colon must be present on both sides or on neither.
    for (QStringView candidate : names) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

namespace {

// One occurrence as a display line: the name right-aligned to nameWidth and every further line
// (of 2 to 200) trimmed on the left and indented by continuationIndent blanks.
QString FormatDisplayOccurrence(const QString& occurrence, QStringView fieldName, int nameWidth, int continuationIndent)
{
    // Only the first line is padded: "To:" with a width of 9 gets 6 blanks in front. A name as
    // long as the width or longer is left as it is, never cut.
    QString line = occurrence;
    if (fieldName.size() < nameWidth)
        line.prepend(QString(nameWidth - fieldName.size(), u' '));
    return continuationIndent > 0 ? IndentContinuationLines(line, continuationIndent) : line;
}

}  // namespace

namespace {

// Gives the length through the CR LF of the last header line, without the empty line, which stays
// at the front of the remainder. For "A: b\r\n\r\nxy" the LF at 5 matches and the result is 6.
// Text without an empty line counts as header to its end.
template <typename View>
qsizetype HeaderPartLengthOf(View text)
{
    const qsizetype n = text.size();
    // A text that opens with the empty line has no header; the loop below looks for two line ends
    // in a row and would miss this case.
    if (n >= 2 && text[0] == '\r' && text[1] == '\n')
        return 0;
    // The first CR LF CR LF, found by its first LF: a search for one character is much faster
    // than one for four, and the header is searched once per stored message.
    for (qsizetype lf = text.indexOf('\n'); lf >= 0 && lf + 2 < n; lf = text.indexOf('\n', lf + 1)) {
        if (lf > 0 && text[lf - 1] == '\r' && text[lf + 1] == '\r' && text[lf + 2] == '\n')
            return lf + 1;
    }
    return n;
}

}  // namespace

qsizetype HeaderPartLength(QStringView messageText)
{
    return HeaderPartLengthOf(messageText);
}

// Counts bytes where the wide form counts UTF-16 units, so a length from one form must not be used
// to cut the other.
qsizetype HeaderPartLength(QByteArrayView messageBytes)
{
    return HeaderPartLengthOf(messageBytes);
}

QString MessageHeaderFieldValue(QStringView messageText, QStringView fieldName)
{
    // The cut comes before the search, so a quoted "From:" line in the body can't be taken for the
    // field.
    const QStringView header = messageText.left(HeaderPartLength(messageText));
    return UnfoldHeaderLines(HeaderFieldValue(TheMailManager().GetHeaderField(header, fieldName), fieldName));
}

// Appends each occurrence as it stands, folds and final CR LF included, without clearing the list
// first. With a null list it only counts.
qsizetype CMailManeger::CollectFieldLines(QStringView text, QStringView fieldName, QStringList* lines,
                                          qsizetype capacity) const
{
    // A negative capacity would reach ForEachOccurrence as "no limit".
    if (capacity <= 0)
        return 0;
    qsizetype count = 0;
    ForEachOccurrence(text, fieldName, capacity, [&](qsizetype start, qsizetype end) {
        if (lines)
            lines->append(text.mid(start, end - start).toString());
        ++count;
    });
    return count;
}

// The occurrences keep their line ends, so the result is itself a piece of header that can be
// joined to others.
QString CMailManeger::CollectFieldText(QStringView text, QStringView fieldName) const
{
    QString all;
    ForEachOccurrence(text, fieldName, -1,
                      [&](qsizetype start, qsizetype end) { all += text.mid(start, end - start).toString(); });
    return all;
}

// Searches all the text it gets, so it must be given a header alone; RemoveHeaderLine is the form
// for a whole message.
QString CMailManeger::RemoveFieldFromHeader(QStringView text, QStringView fieldName) const
{
    return RemoveFields(text, fieldName);
}

QString CMailManeger::RemoveHeaderLine(QStringView messageText, QStringView fieldName) const
{
    const qsizetype headerLength = HeaderPartLength(messageText);
    return RemoveFields(messageText.left(headerLength), fieldName) + messageText.mid(headerLength).toString();
}

QString CMailManeger::RemoveStatusFields(QStringView messageText) const
{
    // Each name ends in colon and blank, so the first one doesn't also match the second field;
    // that is why two passes are needed.
    const qsizetype headerLength = HeaderPartLength(messageText);
    const QString header
        = RemoveFields(RemoveFields(messageText.left(headerLength), u"X-Korvi-Status: "), u"X-Korvi-Status2: ");
    return header + messageText.mid(headerLength).toString();
}

QString CMailManeger::JoinFieldValues(QStringView text, QStringView fieldName) const
{
    // Takes at most 20 occurrences, one value per line. An empty value still takes its place as an
    // empty line.
    QStringList values;
    ForEachOccurrence(text, fieldName, 20, [&](qsizetype start, qsizetype end) {
        values.append(UnfoldHeaderLines(text.mid(start + fieldName.size(), end - start - fieldName.size())));
    });
    return values.join(kHeaderLineEnd);
}

QString CMailManeger::JoinRepeatedField(QStringView text, QStringView fieldName) const
{
    // The result begins with the field name, once, from the first occurrence; later ones add only
    // their values. A caller that wants the value alone must strip the name, as GetFilterFields
    // does.
    QString joined;
    bool first = true;
    ForEachOccurrence(text, fieldName, kMaxRepeatedFields, [&](qsizetype start, qsizetype end) {
        const QStringView occurrence = text.mid(start, end - start);
        if (first) {
            joined = UnfoldHeaderLines(occurrence);
            first = false;
            return;
        }
        const QString value = UnfoldHeaderLines(occurrence.mid(fieldName.size()));
        // Skipping empty values avoids a comma with nothing behind it.
        if (!value.isEmpty())
            joined += u", "_s + value;
    });
    return joined;
}

// Replaces the field with newLine, which comes without a line end; an empty newLine deletes the
// field. With keepOld the former field is saved under a name prefixed with X-Korvi-Org-.
QString CMailManeger::ReplaceHeaderField(const QString& header, QStringView fieldName, const QString& newLine,
                                         bool addIfMissing, bool keepOld) const
{
    // An empty header stays empty, even with addIfMissing.
    if (header.isEmpty() || fieldName.isEmpty())
        return header;
    const QString keptName = u"X-Korvi-Org-"_s + fieldName.toString();
    // Looked up before any change: once a kept line exists it is not written again, so after
    // several replacements it still holds the value from before the first.
    const bool alreadyKept = !GetHeaderField(header, keptName).isEmpty();
    // The kept line goes behind the header's last line, never onto it.
    auto appendLine = [](QString& text, QStringView line) {
        if (!text.isEmpty() && !text.endsWith(kHeaderLineEnd))
            text += kHeaderLineEnd;
        text += line;
    };

    const QString oldField = GetHeaderField(header, fieldName);
    if (!oldField.isEmpty()) {
        const QString replacement = newLine.isEmpty() ? QString() : newLine + kHeaderLineEnd;
        QString result = header;
        // The CR LF in front ties the match to a line start, so the same text in the middle of
        // another line is not replaced.
        const QString behindLineEnd = kHeaderLineEnd + oldField;
        bool replaced = result.contains(behindLineEnd);
        if (replaced)
            result.replace(behindLineEnd, kHeaderLineEnd + replacement);
        else if (result.startsWith(oldField, Qt::CaseInsensitive)) {
            // A field on the very first line has no CR LF before it and needs this separate case.
            result = replacement + result.mid(oldField.size());
            replaced = true;
        }
        if (!replaced)
            return header;
        // The old field brings its own line end and folded lines along, so nothing is added behind
        // it.
        if (keepOld && !alreadyKept)
            appendLine(result, u"X-Korvi-Org-"_s + oldField);
        return result;
    }

    // An absent field can't be deleted, so an empty newLine changes nothing here.
    if (!addIfMissing || newLine.isEmpty())
        return header;
    QString result = header;
    appendLine(result, newLine + kHeaderLineEnd);
    // Records that the header had no such field before. The line just appended ends in CR LF, so
    // this one can follow directly.
    if (keepOld && !alreadyKept)
        result += keptName + u" none"_s + kHeaderLineEnd;
    return result;
}

QString CMailManeger::ReplaceMessageField(const QString& messageText, QStringView fieldName, const QString& newLine,
                                          bool addIfMissing, bool keepOld) const
{
    // The header part stops before the empty line, so an added line lands at the end of the header
    // and not in the body.
    const qsizetype headerLength = HeaderPartLength(messageText);
    return ReplaceHeaderField(messageText.left(headerLength), fieldName, newLine, addIfMissing, keepOld)
           + messageText.mid(headerLength);
}

QString CMailManeger::MakeInReplyToLine(const QString& header, const QString& messageId, const QString& date) const
{
    if (header.isEmpty())
        return header;
    // An empty id makes the new line empty, which removes an existing In-Reply-To and keeps it
    // under the prefixed name; if there was none, nothing is added.
    QString result = ReplaceHeaderField(header, u"In-Reply-To:",
                                        messageId.isEmpty() ? QString() : u"In-Reply-To: "_s + messageId, true, true);
    // An empty date leaves the Date field untouched rather than removing it.
    if (!date.isEmpty())
        result = ReplaceHeaderField(result, u"Date:", u"Date: "_s + date, true, true);
    return result;
}

namespace {
// "Content-" has no colon on purpose of matching: it covers Content-Type:,
// Content-Transfer-Encoding: and the like. Extraction and removal share this list, so what one
// takes out the other drops.
constexpr QStringView kMimeFieldNames[] = {u"Content-", u"Encrypted:", u"MIME-Version:", u"Message-Id:"};
}

QString CMailManeger::ExtractMimeFields(const QString& header, bool* hasSubject) const
{
    // Set before the early return, so the flag is defined for an empty header too.
    if (hasSubject)
        *hasSubject = false;
    if (header.isEmpty())
        return header;
    // The fields come out grouped in the order of the name list, not in header order, with the
    // subject last.
    QString fields;
    for (QStringView name : kMimeFieldNames)
        fields += CollectFieldText(header, name);
    const QString subject = CollectFieldText(header, u"Subject:");
    if (hasSubject)
        *hasSubject = !subject.isEmpty();
    return fields + subject;
}

// Leaves what ExtractMimeFields doesn't take; with keepSubject the subject remains here as well.
QString CMailManeger::RemoveMimeFields(const QString& header, bool keepSubject) const
{
    QString result = header;
    for (QStringView name : kMimeFieldNames)
        result = RemoveFields(result, name);
    if (!keepSubject)
        result = RemoveFields(result, u"Subject:");
    return result;
}

// Lists names with their colon, in order of first appearance, so they can be passed straight back
// as field names. The capacity counts names added by this call, not those already in the list.
qsizetype CMailManeger::ListHeaderFieldNames(QStringView header, QStringList* names, qsizetype capacity) const
{
    qsizetype count = 0;
    qsizetype lineStart = 0;
    while (lineStart < header.size() && count < capacity) {
        const qsizetype lineFeed = header.indexOf(u'\n', lineStart);
        // A length of -1 takes the rest, so a last line without a line feed is read as well.
        const QStringView line = header.mid(lineStart, lineFeed < 0 ? -1 : lineFeed - lineStart);
        // Continuation lines are skipped, as a colon in them does not end a name.
        if (!line.isEmpty() && !IsBlankOrTab(line.front())) {
            const qsizetype colon = line.indexOf(u':');
            if (colon > 0) {
                const QString name = line.left(colon + 1).toString();
                if (!names->contains(name, Qt::CaseInsensitive)) {
                    names->append(name);
                    ++count;
                }
            }
        }
        if (lineFeed < 0)
            break;
        lineStart = lineFeed + 1;
    }
    return count;
}

QString CMailManeger::GetFieldDisplayLines(QStringView header, QStringView fieldName, int nameWidth,
                                           int continuationIndent) const
{
    // Only address fields are rejoined, and only while the setting is on; others keep their own
    // line breaks.
    const bool unfoldAddresses = EnUnfolding != 0 && IsOneOfNoCase(fieldName, {u"To:", u"Cc:", u"Bcc:"});
    QString result;
    ForEachOccurrence(header, fieldName, 100, [&](qsizetype start, qsizetype end) {
        QString occurrence = header.mid(start, end - start).toString();
        if (unfoldAddresses) {
            // "To: a,\r\n\tb\r\n" is split into "To: a," and "b" and becomes "To: a, b" with one
            // line end. Skipping empty parts keeps the final CR LF from adding a trailing blank.
            QStringList parts;
            for (QStringView line : QStringView(occurrence).split(kHeaderLineEnd, Qt::SkipEmptyParts))
                parts.append(TrimWhiteSpace(line).toString());
            occurrence = parts.join(u' ') + kHeaderLineEnd;
        }
        result += FormatDisplayOccurrence(occurrence, fieldName, nameWidth, continuationIndent);
    });
    return result;
}

// Plain entries show their fields in the order of the list. An entry that begins with "!" names a
// field to hide, and one such entry is enough to have the remaining fields of the header shown as
// well.
QString CMailManeger::BuildDisplayHeader(QStringView header) const
{
    const QStringList& entries = DataFile.headerFields;
    if (entries.isEmpty() || header.isEmpty())
        return {};
    // A width of 9 for the name plus the blank behind it puts the text in the column that the
    // indent of 10 gives to further lines.
    auto showField = [&](QStringView source, QStringView name) {
        // The subject is shown as one unfolded line, from its first occurrence only.
        if (name.compare(u"Subject:", Qt::CaseInsensitive) == 0) {
            const QString subject = GetHeaderField(source, name);
            return subject.isEmpty() ? QString()
                                     : FormatDisplayOccurrence(UnfoldHeaderLines(subject) + u"\r\n"_s, name, 9, 10);
        }
        return GetFieldDisplayLines(source, name, 9, 10);
    };

    QString result;
    QStringList excluded;
    for (const QString& entry : entries) {
        if (entry.startsWith(u'!')) {
            excluded.append(entry.mid(1));
            continue;
        }
        result += showField(header, entry);
    }
    if (excluded.isEmpty())
        return result;
    // Hidden fields are removed from a copy first, so the name listing can't bring them back.
    QString rest = header.toString();
    for (const QString& name : excluded)
        rest = RemoveFields(rest, name);
    QStringList names;
    // Each name is listed once because showField already covers repeated occurrences of it.
    ListHeaderFieldNames(rest, &names, 120);
    for (const QString& name : names)
        result += showField(rest, name);
    return result;
}

namespace {
// These 14 names and the 5 custom fields make up the 19 values that GetRuleFieldValues demands
// room for.
constexpr QStringView kRuleFieldNames[] = {
    u"From:",           u"Subject:",     u"To:",       u"Cc:",         u"Errors-To:",
    u"Reply-To:",       u"Return-Path:", u"Sender:",   u"X-Sender:",   u"X-Sequence:",
    u"X-Mailing-List:", u"X-ML-Name:",   u"X-Mailer:", u"X-Priority:",
};
}

qsizetype CMailManeger::GetRuleFieldValues(QStringView messageText, QStringList* values, qsizetype capacity,
                                           bool isNews, QString* fromAddress) const
{
    if (fromAddress)
        fromAddress->clear();
    // The capacity is checked once for the largest possible result, so take needs no check of its
    // own. A smaller one yields nothing at all.
    if (capacity < 19 || messageText.isEmpty())
        return 0;
    qsizetype count = 0;
    auto take = [&](QStringView name) {
        // Values are cut to 100 characters and absent fields leave no gap, so a position in the
        // list doesn't tell which field a value came from.
        const QString value = MessageHeaderFieldValue(messageText, name).left(100);
        if (!value.isEmpty()) {
            values->append(value);
            ++count;
        }
    };
    // News messages give their Newsgroups value in the place of To.
    for (QStringView name : kRuleFieldNames)
        take(name == u"To:" && isNews ? QStringView(u"Newsgroups:") : name);
    for (const QString* custom : {&CustomHF1, &CustomHF2, &CustomHF3, &CustomHF4, &CustomHF5}) {
        if (!custom->isEmpty())
            take(*custom);
    }
    // Read again from the header, since the listed From value may have been cut in the middle of
    // the address.
    if (fromAddress)
        *fromAddress = ExtractMailAddress(MessageHeaderFieldValue(messageText, u"From:"));
    return count;
}

void CMailManeger::GetFilterFields(QStringView messageText, std::array<QString, 5>* fields) const
{
    for (QString& field : *fields)
        field.clear();
    // The joining methods don't stop at the empty line themselves and need this cut;
    // MessageHeaderFieldValue makes its own. Taking 3 characters off the joined recipients drops
    // the leading "To:".
    const QStringView header = messageText.left(HeaderPartLength(messageText));
    (*fields)[0] = MessageHeaderFieldValue(messageText, u"From:");
    (*fields)[1] = UnfoldHeaderLines(QStringView(JoinRepeatedField(header, u"To:")).mid(3));
    (*fields)[2] = MessageHeaderFieldValue(messageText, u"Subject:");
    (*fields)[3] = MessageHeaderFieldValue(messageText, u"X-Mailer:");
    (*fields)[4] = CheckMultiHeaderField != 0 ? JoinFieldValues(header, u"Received:")
                                              : MessageHeaderFieldValue(messageText, u"Received:");
}

QString CMailManeger::GetReplyToForDisplay(QStringView messageText) const
{
    QString value = MessageHeaderFieldValue(messageText, u"Reply-To:").left(100);
    // Drops the text from the last opening parenthesis on: "list (Sales)" becomes "list". The cut
    // to 100 comes first, so a parenthesis beyond it plays no part.
    const qsizetype comment = value.lastIndexOf(u'(');
    if (comment >= 0)
        value = TrimWhiteSpaceRight(QStringView(value).left(comment)).toString();
    return value;
}
