// Header templates and the openings of reply and forward bodies.

#include "mail/quote_templates.h"

#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/date_time.h"
#include "foundation/file_io.h"
#include "foundation/file_lists.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "foundation/text_search.h"
#include "mail/dollar_variables.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"
#include "mail/parsed_message_record.h"
#include "mail/reply_services.h"
#include "platform/clock.h"

using namespace Qt::StringLiterals;

namespace {

const QString kWrote = u" wrote:\r\n"_s;
const QString kIntroductionLineEnd = u"\r\n"_s;

// The run-time library format of a date code; empty for a character that is none.
QStringView DateCodeFormat(QChar code)
{
    // Letters differ from the library's because %m, %d, %a, %b and %e mean other things in a
    // template: the month is %v, the minute %V, the day %q. So "%y/%v/%q" is formatted piece by
    // piece as %y, %m and %d.
    switch (code.unicode()) {
    case u'j':
        return u"%a";
    case u'J':
        return u"%A";
    case u'k':
        return u"%b";
    case u'K':
        return u"%B";
    case u'q':
        return u"%d";
    case u'r':
        return u"%e";
    case u'G':
        return u"%G";
    case u'U':
        return u"%H";
    case u'i':
        return u"%i";
    case u'v':
        return u"%m";
    case u'V':
        return u"%M";
    case u'p':
        return u"%p";
    case u'P':
        return u"%P";
    case u'X':
        return u"%S";
    case u'y':
        return u"%y";
    case u'Y':
        return u"%Y";
    default:
        // The empty view sends ExpandHeaderTemplate on to its own switch of sender and message
        // codes.
        return {};
    }
}

// The sender text taken apart for the name codes.
struct SenderParts {
    QString whole;
    QString address;
    QString name;
    QString bookName;  // the address books' name, when they are to be asked and know one
};

// The name is trimmed here so that the searches for its first blank in %t and %e never meet an
// outer one.
SenderParts SplitSender(const QString& sender)
{
    SenderParts parts;
    parts.whole = sender;
    SplitNameAndAddress(sender, parts.address, parts.name);
    parts.name = parts.name.trimmed();
    // A sender with a bare address and no name is looked up only when UseAdrNameForReplyAlways is
    // set too. Only %N reads the result.
    if (UseAdrNameForReply != 0 && !parts.address.isEmpty() && (UseAdrNameForReplyAlways != 0 || !parts.name.isEmpty()))
        parts.bookName = TheReplyServices().LookupDisplayNameForAddress(parts.address);
    return parts;
}

// Line `hour` of the phrase file "$permac<digit>.txt"; empty when the file or line is missing.
QString PhraseLine(QChar digit, int hour)
{
    const QString path = DataFolders.templateFolder + u"$permac"_s + digit + u".txt"_s;
    bool ok = false;
    // The size argument comes to 24 * (2048 + 2) * 2 = 98,400: a full line for each hour, two
    // characters for its line end, and the whole doubled.
    const QString text
        = ReadTextFileAutoDetect(path, qint64(kPhraseFileLines) * (kPhraseLineLength + 2) * 2, &ok, true);
    if (!ok)
        return {};
    const QStringList lines = text.split(u'\n');
    // A file with fewer than 24 lines is allowed; the hours past its end simply give no phrase.
    if (hour < 0 || hour >= kPhraseFileLines || hour >= lines.size())
        return {};
    QString line = lines[hour];
    // Splitting at the line feed leaves the carriage return of a CR LF file on the line. It goes
    // before the length cut, so it neither takes up a character nor reaches the message.
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line.left(kPhraseLineLength);
}

// The %p text with the user's word for it, when one is set.
QString UserAmPmWord(const QString& mark)
{
    // The mark must equal the stored original exactly, case included; other text passes through
    // unchanged, as does a mark whose replacement is empty.
    if (!MacAmStr.isEmpty() && mark == MacAmOrgStr)
        return MacAmStr;
    if (!MacPmStr.isEmpty() && mark == MacPmOrgStr)
        return MacPmStr;
    return mark;
}

// The template's walk: every inserted value goes through insert(), which keeps it from further
// expansion and from the length limit.
class TemplateExpansion {
public:
    TemplateExpansion(bool expandDollar) : expandDollar_(expandDollar) {}

    void copy(QChar c)
    {
        // Past the limit single characters are dropped one by one while the walk goes on to the
        // end of the template.
        if (result_.size() + 1 <= kHeaderTemplateLimit)
            result_.append(c);
    }
    void insert(const QString& value)
    {
        // Dollar signs in a value are doubled because ExpandDollarVariables later runs over the
        // whole result; without that a "$" in a sender's name could start a variable. The doubled
        // length counts against the limit, and a value that does not fit is left out whole, though
        // a shorter one after it may still go in.
        const QString safe = DoubleDollarSigns(value, expandDollar_);
        if (result_.size() + safe.size() <= kHeaderTemplateLimit)
            result_.append(safe);
    }
    // The builders' placeholders are the program's own text, not a value.
    void insertPlaceholder(QStringView placeholder)
    {
        // All or nothing: BuildOpening searches for the complete placeholder, so a cut one would
        // stay in the message as stray text.
        if (result_.size() + placeholder.size() <= kHeaderTemplateLimit)
            result_.append(placeholder);
    }
    const QString& result() const { return result_; }

private:
    bool expandDollar_;
    QString result_;
};

// The value of "{Name:}" at open, or false (after the beep of an unusable name) when the brace
// is to be dropped; end gets the position of the closing brace.
bool FieldReference(const CMailManeger& manager, QStringView templateText, qsizetype open, const QString& message,
                    QString* value, qsizetype* end)
{
    // Without a closing brace, or with fewer than three characters left, the reference fails
    // silently; only an empty or overlong name beeps. On failure value and end stay untouched.
    const qsizetype close = templateText.indexOf(u'}', open + 1);
    if (close < 0 || open + 3 > templateText.size())
        return false;
    // The colon belongs to the name: "{Subject:}" looks up "Subject:".
    const QString name = templateText.sliced(open + 1, close - open - 1).trimmed().toString();
    if (name.isEmpty() || name.size() > kFieldReferenceNameLimit) {
        MessageBeep();
        return false;
    }
    QString found = manager.GetHeaderValue(message, name);
    qsizetype blanks = 0;
    // Only blanks on the left are removed; those at the end of the field value are kept.
    while (blanks < found.size() && (found[blanks] == u' ' || found[blanks] == u'\t'))
        ++blanks;
    *value = found.mid(blanks);
    *end = close;
    return true;
}

// The quote mark of the account option without its markers; noQuote tells whether it asked for
// the body to be left out.
QString QuoteMarkWithoutMarkers(QString mark, bool* noQuote)
{
    // The prefix has to go first, since %x is recognised only at the very start. A %x left in the
    // mark would come out of ExpandHeaderTemplate as a plain "x", the way of unknown codes.
    StripPercentYPrefix(mark);
    *noQuote = mark.startsWith(kNoQuoteMarker);
    if (*noQuote)
        mark.remove(0, kNoQuoteMarker.size());
    return mark;
}

}  // namespace

// One pass from left to right builds the text, and inserted values are never scanned again for
// codes. The two pointers switch features on: without messageText braces are ordinary characters
// and %m is empty; without headerSummary %h gives nothing and %b and %B leave just their letter.
// Dollar variables come last, over the finished text.
QString CMailManeger::ExpandHeaderTemplate(const QString& templateText, const QString& thirdText,
                                           const QString& dateText, const QString& senderText, bool expandDollar,
                                           const QString* headerSummary, const QString* messageText) const
{
    // Neither codes nor dollar variables are expanded in such a template.
    if (templateText.size() >= kHeaderTemplateLimit)
        return templateText;

    int64_t parsedTime = 0;
    int correction = 0;
    const bool dateParsed = ParseRfc822Date(dateText, &parsedTime, &correction);
    // The correction counts minutes and the time seconds, so a correction of 540 takes off 32,400.
    const qint64 time = parsedTime - qint64(correction) * 60;
    const SenderParts sender = SplitSender(senderText);
    const QString messageId = messageText ? GetMessageId(*messageText) : QString();

    TemplateExpansion out(expandDollar);
    const QStringView text = templateText;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Doubled braces are tested before field references, so "{{Subject:}}" comes out as
        // "{Subject:}" and no header is looked up.
        if ((c == u'{' || c == u'}') && i + 1 < n && text[i + 1] == c) {
            out.copy(c);
            ++i;
            continue;
        }
        if (c == u'{' && messageText) {
            QString value;
            qsizetype close = 0;
            // On success i moves to the closing brace and the loop steps past it. On failure only
            // the opening brace is lost: "{ }x" beeps and gives " }x".
            if (FieldReference(*this, text, i, *messageText, &value, &close)) {
                out.insert(value);
                i = close;
            }
            continue;
        }
        if (c != u'%') {
            out.copy(c);
            continue;
        }
        // A single percent sign at the very end has no code and is dropped.
        if (i + 1 == n)
            break;
        const QChar code = text[++i];
        const QStringView dateFormat = DateCodeFormat(code);
        if (!dateFormat.isEmpty()) {
            bool stripZeros = false, fullWidth = false;
            int consumed = 0;
            // Modifiers are consumed before the date is checked; otherwise an unreadable date
            // would leave them in the text as ordinary characters.
            ParseMarkerModifiers(u'%', text, i + 1, stripZeros, fullWidth, consumed);
            i += consumed;
            if (!dateParsed)
                continue;
            QString value = FormatDateTimeAmPm(dateFormat, time, false);
            if (code == u'p')
                value = UserAmPmWord(value);
            out.insert(FormatNumberText(value, stripZeros, fullWidth));
            continue;
        }
        switch (code.unicode()) {
        case u'%':
            out.copy(u'%');
            break;
        case u'a':
            out.insert(sender.address);
            break;
        case u'n':
            out.insert(sender.name.isEmpty() ? LeftOfAt(sender.address) : sender.name);
            break;
        case u'N':
            // Unlike %n this has no fallback to the address, so a bare address unknown to the
            // books gives nothing.
            out.insert(sender.bookName.isEmpty() ? sender.name : sender.bookName);
            break;
        case u't': {
            // The first word without its comma: "Yamada, Taro" gives "Yamada". A name of one word
            // is taken as it is.
            const qsizetype blank = sender.name.indexOf(u' ');
            QString first = blank < 0 ? sender.name : sender.name.left(blank);
            if (blank >= 0 && first.endsWith(u','))
                first.chop(1);
            out.insert(first);
            break;
        }
        case u'e': {
            // What follows the first blank: "Yamada, Taro" gives "Taro", and a name of one word is
            // given whole.
            const qsizetype blank = sender.name.indexOf(u' ');
            const QString rest = blank < 0 ? QString() : sender.name.mid(blank + 1).trimmed();
            out.insert(rest.isEmpty() ? sender.name : rest);
            break;
        }
        case u'f':
            out.insert(sender.whole);
            break;
        case u's':
            out.insert(thirdText);
            break;
        case u'm':
            out.insert(messageId);
            break;
        case u'd':
            // The date text goes in as received, even when it could not be parsed; %z and the date
            // codes need a parsed date.
            out.insert(dateText);
            break;
        case u'z':
            if (dateParsed)
                out.insert(GetDateZonePart(dateText));
            break;
        case u'h':
            if (headerSummary)
                out.insert(*headerSummary);
            break;
        case u'b':
        case u'B':
            if (headerSummary)
                out.insertPlaceholder(code == u'b' ? kPlainBodyPlaceholder : kQuotedBodyPlaceholder);
            else
                out.copy(code);
            break;
        default:
            // The hour is that of the local clock now, not of the message: at 14:20 "%3" takes the
            // fifteenth line of "$permac3.txt". An unknown code loses its percent sign and keeps
            // its letter.
            if (code >= u'0' && code <= u'9')
                out.insert(PhraseLine(code, platform::CurrentLocalDateTime().time().hour()));
            else
                out.copy(code);
            break;
        }
    }
    if (!expandDollar)
        return out.result();
    return ExpandDollarVariables(out.result(), QString(), 0, 0);
}

namespace {

// The opening shared by replies and forwards: the introduction and the quoted body, or, with a
// template, the template with the bodies in place of %b and %B.
struct OpeningInputs {
    QString quoteMark;  // without enclosing quotes
    QString templateTitle;
    QString templateContent;
    bool forward = false;
};

// Expansion runs first and the bodies are put in afterwards, so codes and dollar signs in the old
// message stay as they were written. With a template the body appears only where %b or %B stood;
// without one the quoted body always follows the introduction.
QString BuildOpening(const CMailManeger& manager, const QString& message, const QString& sender, const QString& third,
                     const QString& recordBody, const OpeningInputs& inputs)
{
    bool noQuote = false;
    const QString mark = QuoteMarkWithoutMarkers(inputs.quoteMark, &noQuote);
    const qsizetype headerLength = manager.SplitHeaderBody(message);
    const QString summary = manager.BuildHeaderSummary(message.left(headerLength));
    const QString date = manager.GetHeaderValue(message, u"Date:"_s).trimmed();
    // No summary and no message are passed, so within the mark braces are literal and %h and %m
    // give nothing.
    const QString expandedMark = manager.ExpandHeaderTemplate(mark, third, date, sender, true, nullptr, nullptr);

    const bool withTemplate = !inputs.templateTitle.isEmpty();
    QString introduction;
    if (withTemplate)
        introduction
            = manager.ExpandHeaderTemplate(inputs.templateContent, third, date, sender, true, &summary, &message)
              + kIntroductionLineEnd;
    else if (inputs.forward)
        introduction = sender + kWrote + summary + kIntroductionLineEnd;
    else
        introduction = sender + kWrote + kIntroductionLineEnd;

    QString plainBody;
    QString quotedBody;
    // With the %x marker both bodies stay empty, and the placeholders of a template are then
    // replaced by nothing.
    if (!noQuote) {
        // The record's body wins over the raw message. Otherwise the text starts two characters
        // after the header, past the CR LF of the blank line: a header length of 300 gives a body
        // from 302. No header length means no body.
        plainBody = !recordBody.isEmpty() ? recordBody : headerLength > 0 ? message.mid(headerLength + 2) : QString();
        quotedBody = PrefixLines(plainBody, expandedMark);
    }
    if (withTemplate)
        return ReplaceTwoStrings(introduction, kPlainBodyPlaceholder, plainBody, kQuotedBodyPlaceholder, quotedBody);
    return introduction + quotedBody;
}

}  // namespace

QString CMailManeger::MakeQuoteHeader(const QString& messageText, const QString& senderText, const QString& thirdText,
                                      const ParsedMessageRecord& reply, bool html) const
{
    if (html) {
        const QString date = GetHeaderValue(messageText, u"Date:"_s).trimmed();
        return BuildHtmlReplyBody(messageText, senderText, date, reply.body);
    }
    const ReplyAccountOptions options = TheReplyServices().CurrentAccountOptions();
    OpeningInputs inputs;
    // Enclosing quotes must go before BuildOpening looks for %x at the start of the mark.
    inputs.quoteMark = Unquote(options.replyQuoteMark);
    inputs.templateTitle = options.replyHeaderTemplate;
    // An empty title doubles as the sign for "no template" in BuildOpening, so the content is read
    // only when there is a title.
    if (!inputs.templateTitle.isEmpty())
        inputs.templateContent = TheReplyServices().ReadReplyHeaderContent(inputs.templateTitle);
    return BuildOpening(*this, messageText, senderText, thirdText, reply.body, inputs);
}

QString CMailManeger::MakeForwardQuoteHeader(const QString& messageText, const QString& senderText,
                                             const QString& thirdText, bool asItIs, const ParsedMessageRecord& forward,
                                             bool html) const
{
    // HTML is decided before asItIs, because an unchanged HTML forward returns the record's body
    // while an unchanged plain one takes the body from the message text. Neither reads the account
    // options.
    if (html)
        return BuildHtmlForwardBody(messageText, senderText, asItIs, forward.body);
    if (asItIs)
        return GetBodyText(messageText);
    const ReplyAccountOptions options = TheReplyServices().CurrentAccountOptions();
    OpeningInputs inputs;
    inputs.quoteMark = options.forwardQuoteMark;
    inputs.templateTitle = options.forwardHeaderTemplate;
    if (!inputs.templateTitle.isEmpty())
        inputs.templateContent = TheReplyServices().ReadForwardHeaderContent(inputs.templateTitle);
    inputs.forward = true;
    return BuildOpening(*this, messageText, senderText, thirdText, forward.body, inputs);
}
