// Replies, follow-ups and forwards: the new message's record from the parent's, and the quoted
// bodies of HTML replies and forwards.

#include "mail/reply_building.h"

#include "foundation/address_text.h"
#include "foundation/file_lists.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/string_lists.h"
#include "foundation/system_helpers.h"
#include "foundation/text_search.h"
#include "mail/account_flags.h"
#include "mail/folder_properties.h"
#include "mail/html_text.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"
#include "mail/parsed_message_record.h"
#include "mail/quote_templates.h"
#include "mail/reply_services.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxAddresses = ParsedMessageRecord::kMaxAddresses;
const QString kReplyLineEnd = u"\r\n"_s;
const QString kWroteSuffix = u" wrote:\r\n"_s;

// Without a transport service there are no flags, and each account counts as an ordinary mail
// account.
int AccountFlagsOf(int accountIndex)
{
    MailTransportServices* transport = TheMailTransportServices();
    return transport ? transport->AccountFlags(accountIndex) : 0;
}

bool IsNewsAccount(int accountIndex)
{
    return (AccountFlagsOf(accountIndex) & kFlagNews) != 0;
}

bool IsBoardAccount(int accountIndex)
{
    return (AccountFlagsOf(accountIndex) & kFlagWebBoard) != 0;
}

void SetList(QString* list, int& count, const QString* source, int sourceCount)
{
    // The count is clamped at both ends because it comes from a record: a negative one copies
    // nothing, a large one stops at the array's size. Entries behind the new count keep their old
    // text, so readers must go by the count.
    count = std::clamp(sourceCount, 0, kMaxAddresses);
    std::copy(source, source + count, list);
}

void SetList(QString* list, int& count, const QStringList& source)
{
    count = int(std::min<qsizetype>(source.size(), kMaxAddresses));
    std::copy(source.begin(), source.begin() + count, list);
}

// Appends while the list has room; false when something had to be left out.
bool AppendToList(QString* list, int& count, const QString& entry)
{
    if (count >= kMaxAddresses)
        return false;
    list[count++] = entry;
    return true;
}

// The bare address an entry is compared by, or the entry itself when it has none.
QString AddressKey(const QString& entry)
{
    // Newsgroup names have no mail address and are therefore compared as they stand.
    const QString address = ExtractMailAddressPlain(entry);
    return address.isEmpty() ? entry : address;
}

// Mail addresses are compared without regard to case: "Me@Example.jp" in a To field is the user.
bool SameAddress(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Fields of that name in the header: at its start or right after a line feed.
int CountFieldsAtLineStart(QStringView header, QStringView fieldName)
{
    int count = 0;
    for (qsizetype at = FindNoCase(header, fieldName); at >= 0;) {
        // A hit inside a line, such as "From:" within "X-From:", is passed over.
        if (at == 0 || header[at - 1] == u'\n')
            ++count;
        const qsizetype next = FindNoCase(header.mid(at + 1), fieldName);
        // The next hit is relative to the cut text and is converted back: from position 10, a hit
        // at 5 in the rest is position 16.
        at = next < 0 ? -1 : at + 1 + next;
    }
    return count;
}

// With two or more fields of that name, the To list becomes every address of them.
void TakeAllAddressesOf(const CMailManeger& manager, const QString& parentText, qsizetype headerLength,
                        QStringView fieldName, ParsedMessageRecord& reply)
{
    // The length is clamped since first() must not be asked for more than the text holds; a
    // negative length gives an empty header and changes nothing.
    const QStringView header = QStringView(parentText).first(std::clamp<qsizetype>(headerLength, 0, parentText.size()));
    // With a single field the To list set by the caller from the parsed record stays in force.
    if (CountFieldsAtLineStart(header, fieldName) < 2)
        return;
    const QString joined = manager.JoinRepeatedField(header, fieldName);
    // The joined text begins with the field name, so one no longer than the name has no addresses,
    // and the To list is kept.
    if (joined.size() <= fieldName.size())
        return;
    QStringList entries;
    // Folded lines are joined before the split, so that an address list running over several lines
    // is read as one.
    SplitQuotedList(UnfoldHeaderLines(QStringView(joined).mid(fieldName.size())), entries, kMaxAddresses, true, true);
    SetList(reply.to, reply.toCount, entries);
}

// The entry with the address books' display name, when they know the address.
QString WithBookName(const QString& entry)
{
    // An entry without a mail address is returned unchanged.
    const QString address = ExtractMailAddressPlain(entry);
    if (address.isEmpty())
        return entry;
    const QString name = TheReplyServices().LookupDisplayNameForAddress(address);
    if (name.isEmpty())
        return entry;
    // These characters have a meaning of their own in an address header, so a name with one of
    // them must be quoted: "Yamada, Taro" without quotes would read as two entries.
    static constexpr QStringView kSpecials = u"()<>[]:;@\\,.\"";
    const bool needsQuotes = std::any_of(name.begin(), name.end(), [](QChar c) { return kSpecials.contains(c); });
    if (!needsQuotes)
        return name + u" <"_s + address + u'>';
    QString quoted = name;
    // Backslashes are doubled first; in the other order the ones added before the quotation marks
    // would be doubled as well.
    quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s);
    return u'"' + quoted + u"\" <"_s + address + u'>';
}

// The addresses of the reply to all: the parent's To and Cc entries, without the user and the
// Reply-To address, and (with DeleteSameAdrToCc) without Cc entries that To holds.
void AddReplyToAllAddresses(const ParsedMessageRecord& parent, const QString& from, ParsedMessageRecord& reply)
{
    // The user is known by the From address chosen for this reply, which may be the folder's own
    // and not the account's.
    const QString own = ExtractMailAddressPlain(from);
    // Only the first Reply-To entry is filtered out. When there is none, the empty key must not be
    // compared, hence the test in passes.
    const QString replyTo = parent.replyToCount > 0 ? ExtractMailAddressPlain(parent.replyTo[0]) : QString();
    const auto passes = [&](const QString& entry) {
        const QString key = AddressKey(entry);
        return !SameAddress(key, own) && (replyTo.isEmpty() || !SameAddress(key, replyTo));
    };
    const int parentTo = std::clamp(parent.toCount, 0, kMaxAddresses);
    for (int i = 0; i < parentTo; ++i) {
        if (!passes(parent.to[i]))
            continue;
        // The setting decides whether the parent's other To recipients are addressed directly or
        // get a copy. The parent's Cc entries go to Cc in either case.
        if (ReplyToToAll != 0)
            AppendToList(reply.to, reply.toCount, parent.to[i]);
        else
            AppendToList(reply.cc, reply.ccCount, parent.to[i]);
    }
    const int parentCc = std::clamp(parent.ccCount, 0, kMaxAddresses);
    for (int i = 0; i < parentCc; ++i) {
        if (passes(parent.cc[i]))
            AppendToList(reply.cc, reply.ccCount, parent.cc[i]);
    }
    if (DeleteSameAdrToCc == 0)
        return;
    // Runs after both loops, when To is complete. The helper's return value becomes the new length
    // of the list, and empty entries are then removed before it goes back into the record.
    QStringList cc(reply.cc, reply.cc + reply.ccCount);
    const QStringList to(reply.to, reply.to + reply.toCount);
    cc.resize(KeepAddressesNotInList(cc, cc.size(), to));
    cc.removeAll(QString());
    SetList(reply.cc, reply.ccCount, cc);
}

// The selected folder's name when it is a newsgroup (board) of the account, for an empty To.
void TakeFolderName(int accountIndex, ParsedMessageRecord& record, int accountFlag,
                    bool (ReplyServices::*isListed)(int, const QString&))
{
    // The flag and the list test are passed as a pair, news with newsgroups and web board with
    // boards, so one function serves both. A record that already has a recipient is never changed.
    if ((AccountFlagsOf(accountIndex) & accountFlag) == 0 || record.toCount != 0)
        return;
    ReplyServices& services = TheReplyServices();
    const QString folder = services.SelectedFolderPath();
    if (folder.isEmpty())
        return;
    const QString name = GetPathFileTitle(folder);
    // The folder's name must itself be in the account's list; other folders leave To empty.
    if (name.isEmpty() || !(services.*isListed)(accountIndex, name))
        return;
    record.to[0] = name;
    record.toCount = 1;
}

// The automatic list appended to a record's list; a beep when it did not all fit.
void AppendAutomaticList(const QString& list, QString* target, int& count)
{
    QStringList entries;
    SplitQuotedList(list, entries, kMaxAddresses, false, false);
    bool dropped = false;
    // The append stands on the right of |=, which does not short-circuit, so each entry is tried
    // and the user hears one beep at most.
    for (const QString& entry : entries)
        dropped |= !AppendToList(target, count, entry);
    if (dropped)
        MessageBeep();
}

// The quote header of an HTML reply or forward as plain text; the builders' placeholders, which
// only the plain openings fill, are removed.
QString ExpandedQuoteHeader(const CMailManeger& manager, const QString& content, const QString& parentText,
                            const QString& senderName, const QString& dateText)
{
    // Passing the summary makes %h work, and it also turns %b and %B into placeholders that can be
    // removed; without it they would leave the letters "b" and "B". The third text is empty, so %s
    // gives nothing.
    const qsizetype headerLength = manager.SplitHeaderBody(parentText);
    const QString summary = manager.BuildHeaderSummary(parentText.left(headerLength));
    const QString expanded
        = manager.ExpandHeaderTemplate(content, QString(), dateText, senderName, true, &summary, &parentText);
    return ReplaceTwoStrings(expanded, kPlainBodyPlaceholder, {}, kQuotedBodyPlaceholder, {}) + kReplyLineEnd;
}

// The parent HTML with the quote header: in a blockquote, or in place of the parent's body.
QString QuoteHtml(const QString& htmlBody, const QString& quoteHeader, bool blockquote)
{
    if (!blockquote)
        return ReplaceHtmlBody(htmlBody, quoteHeader, false);
    // The parent is wrapped first and the header inserted afterwards, which keeps the header out
    // of the quotation.
    return InsertTextAfterBodyTag(WrapHtmlInBlockquote(htmlBody), quoteHeader, false);
}

}  // namespace

// The To list is settled in layers, each overriding the one before: the parent's sender, all From
// addresses, Reply-To, the newsgroups of a news account, and last the explicit address. Copies,
// book names, automatic lists and folder addresses follow in that order, so moving a block changes
// who receives the reply.
void CMailManeger::MakeReplyMessage(const ParsedMessageRecord& parent, ParsedMessageRecord& reply, bool replyToAll,
                                    const FolderPropertyRecord* properties, const QString& explicitAddress,
                                    int accountIndex, const QString& parentText) const
{
    MailTransportServices* transport = TheMailTransportServices();
    // An index out of range, an unused slot or a missing transport service makes the active
    // account answer instead.
    const bool slotInUse
        = accountIndex >= 0 && accountIndex < kAccountSlots && transport && transport->IsAccountSlotInUse(accountIndex);
    const int account = slotInUse ? accountIndex : ActiveAccountIndex;
    ReplyServices& services = TheReplyServices();

    QString from = services.MakeFromAddress(account);
    // A From address set for the folder overrides the account's. It is settled before the
    // recipients because the reply to all uses it to leave the user out.
    if (properties && !properties->replyFrom.isEmpty())
        from = properties->replyFrom;
    reply.sender = from;

    reply.replyToCount = 0;
    reply.to[0] = parent.sender;
    reply.toCount = 1;
    const qsizetype headerLength = SplitHeaderBody(parentText);
    // The raw header is consulted because a repeated From field may name more people than the
    // single parsed sender.
    if (EnMultiFromReplyTo != 0)
        TakeAllFromAddresses(parentText, headerLength, reply);
    if (parent.replyToCount > 0) {
        SetList(reply.to, reply.toCount, parent.replyTo, parent.replyToCount);
        if (EnMultiFromReplyTo != 0)
            TakeAllReplyToAddresses(parentText, headerLength, reply);
    }
    const bool news = IsNewsAccount(account);
    // In news the parent's To entries are the groups to answer in. The parent's Bcc entries, when
    // there are any, replace them, and a single one equal to kFollowupToPoster sends the answer to
    // the author alone.
    if (news) {
        SetList(reply.to, reply.toCount, parent.to, parent.toCount);
        if (parent.bccCount > 0) {
            SetList(reply.to, reply.toCount, parent.bcc, parent.bccCount);
            if (parent.bccCount == 1 && parent.bcc[0].compare(kFollowupToPoster, Qt::CaseInsensitive) == 0) {
                reply.to[0] = parent.sender;
                reply.toCount = 1;
            }
        }
    }
    if (!explicitAddress.isEmpty()) {
        reply.to[0] = explicitAddress;
        reply.toCount = 1;
    }

    // Must be zero before AddReplyToAllAddresses, which only appends.
    reply.ccCount = 0;
    if (replyToAll)
        AddReplyToAllAddresses(parent, from, reply);
    // Comes after the reply-to-all filter and before the automatic lists, so entries from those
    // lists keep the text the user gave them. News is left out, as its To list holds group names.
    if (UseAdrNameForReply != 0 && !news) {
        for (int i = 0; i < reply.toCount; ++i)
            reply.to[i] = WithBookName(reply.to[i]);
        for (int i = 0; i < reply.ccCount; ++i)
            reply.cc[i] = WithBookName(reply.cc[i]);
    }
    // Emptied here because the automatic list is appended to whatever the record holds.
    reply.bccCount = 0;
    AddDefaultCcBcc(account, reply);
    if (properties)
        ApplyFolderReplyAddresses(reply, *properties);

    // The serial tag is dropped before MakeReplySubject works on the subject, and only for a board
    // account with DeleteBbsArtNo set.
    QString subject = services.AdjustReplySubject(parent.subject, parent);
    if (IsBoardAccount(account) && DeleteBbsArtNo != 0)
        subject = DropSerialTagInReplyPrefix(subject);
    reply.subject = MakeReplySubject(subject, services.FolderReplyMark(parent));

    reply.body.clear();
    reply.attachmentCount = 0;
    // These identify the parent, not the new message; they are copied without adding the parent's
    // ID to the references.
    reply.messageId = parent.messageId;
    reply.parentId = parent.parentId;
    reply.references = parent.references;
    // Other flags are inherited, but the parent's status kind is cleared.
    reply.flags = parent.flags & ~ParsedMessageRecord::kStatusKindMask;
    reply.date = parent.date;
}

// The kind decides what is taken over. ForwardPlain has the user's From and a forward subject;
// ForwardWithParentFrom has the parent's sender and date with a forward subject; ForwardAsItIs
// keeps sender, date and subject as they were. Other kinds get the user's From and an empty
// subject. The active account is used throughout.
void CMailManeger::MakeForwardMessage(const ParsedMessageRecord& parent, ParsedMessageRecord& forward,
                                      const FolderPropertyRecord* properties, int kind) const
{
    const int account = ActiveAccountIndex;
    QString from = TheReplyServices().MakeFromAddress(account);
    if (properties && !properties->forwardFrom.isEmpty())
        from = properties->forwardFrom;
    const bool parentFrom = kind == ForwardWithParentFrom || kind == ForwardAsItIs;
    forward.sender = parentFrom ? parent.sender : from;
    forward.date = parentFrom ? parent.date : QString();

    forward.replyToCount = 0;
    forward.toCount = 0;
    forward.bccCount = 0;
    AddDefaultCcBcc(account, forward);
    if (properties)
        ApplyFolderForwardAddresses(forward, *properties);

    if (kind == ForwardPlain || kind == ForwardWithParentFrom)
        forward.subject = MakeForwardSubject(parent.subject);
    else if (kind == ForwardAsItIs)
        forward.subject = parent.subject;
    else
        forward.subject.clear();
    forward.body.clear();

    int kept = 0;
    const int parentAttachments = std::clamp(parent.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments);
    for (int i = 0; i < parentAttachments; ++i) {
        // Attachments whose files are gone are skipped and the rest close up: with the second of
        // three missing, the first and third land in slots 0 and 1 and the count is 2.
        if (QFileInfo(parent.attachmentPaths[i]).isFile())
            forward.attachmentPaths[kept++] = parent.attachmentPaths[i];
    }
    forward.attachmentCount = kept;
    forward.attachmentEncoding = parent.attachmentEncoding;
    forward.messageId = parent.messageId;
    forward.parentId = parent.parentId;
    forward.references = parent.references;
    // The kind is stored in the status bits in place of the parent's, masked so that it cannot
    // touch other flags.
    forward.flags
        = (parent.flags & ~ParsedMessageRecord::kStatusKindMask) | (kind & ParsedMessageRecord::kStatusKindMask);
}

void CMailManeger::AddDefaultCcBcc(int accountIndex, ParsedMessageRecord& record) const
{
    // Automatic copies are for mail only; news and board accounts get none.
    if (IsNewsAccount(accountIndex) || IsBoardAccount(accountIndex))
        return;
    ReplyServices& services = TheReplyServices();
    // The second block's options apply only when the index is that block's account and not the
    // active one. Any other index uses the current account's options.
    const bool secondBlock
        = accountIndex != ActiveAccountIndex && accountIndex >= 0 && accountIndex == services.SecondBlockAccountIndex();
    const ReplyAccountOptions options = secondBlock ? services.SecondBlockOptions() : services.CurrentAccountOptions();
    if (options.autoCc && !options.autoCcList.isEmpty())
        AppendAutomaticList(options.autoCcList, record.cc, record.ccCount);
    if (options.autoBcc && !options.autoBccList.isEmpty())
        AppendAutomaticList(options.autoBccList, record.bcc, record.bccCount);
}

bool CMailManeger::PrependToAddress(ParsedMessageRecord& record, const QString& address) const
{
    // A full list is refused here, which leaves room for the shift below; the address must be
    // shorter than kPrependAddressLimit. On refusal the record stays unchanged.
    if (record.toCount >= kMaxAddresses || address.isEmpty() || address.size() >= kPrependAddressLimit) {
        MessageBeep();
        return false;
    }
    const int count = std::max(record.toCount, 0);
    // The ranges overlap, so the move runs from the end: two entries in slots 0 and 1 go to 1 and
    // 2, freeing slot 0.
    std::move_backward(record.to, record.to + count, record.to + count + 1);
    record.to[0] = address;
    record.toCount = count + 1;
    return true;
}

void CMailManeger::GetNewsgroupForFolder(int accountIndex, ParsedMessageRecord& record) const
{
    TakeFolderName(accountIndex, record, kFlagNews, &ReplyServices::IsNewsgroupInList);
}

void CMailManeger::GetBoardForFolder(int accountIndex, ParsedMessageRecord& record) const
{
    TakeFolderName(accountIndex, record, kFlagWebBoard, &ReplyServices::IsBoardInList);
}

int CMailManeger::GetArticleNewsgroups(const QString& text, QStringList* newsgroups) const
{
    newsgroups->clear();
    // The output list is already empty at this point, so callers never see groups from an earlier
    // article.
    if (!IsNewsAccount(ActiveAccountIndex) || text.isEmpty())
        return 0;
    // A long Newsgroups field may be folded over several lines and has to be joined before it is
    // split.
    const QString value = UnfoldHeaderLines(GetHeaderValue(text, u"Newsgroups:"_s));
    return SplitQuotedList(value, *newsgroups, kMaxArticleNewsgroups, true, false);
}

void CMailManeger::TakeAllFromAddresses(const QString& parentText, qsizetype headerLength,
                                        ParsedMessageRecord& reply) const
{
    TakeAllAddressesOf(*this, parentText, headerLength, u"From:", reply);
}

void CMailManeger::TakeAllReplyToAddresses(const QString& parentText, qsizetype headerLength,
                                           ParsedMessageRecord& reply) const
{
    TakeAllAddressesOf(*this, parentText, headerLength, u"Reply-To:", reply);
}

// Reply prefixes and subject tags can alternate, so they are peeled in turn. When "[list:12]" is
// read as a tag, "Re: [list:12] Re: Topic" first loses its prefix, then the tag, then the second
// prefix, and "Topic" is left.
QString CMailManeger::GetSubjectBase(const QString& subject) const
{
    // Blanks on the left go before the prefix is looked for; the rest is trimmed at both ends.
    const auto withoutPrefix = [this](const QString& text) {
        qsizetype start = 0;
        while (start < text.size() && text[start].isSpace())
            ++start;
        int replies = 0;
        return StripReplyPrefix(text.mid(start), &replies).trimmed();
    };
    QString base = withoutPrefix(subject);
    // The fixed number of steps bounds the work on a subject made of many tags; what remains after
    // the last step is returned as it is.
    for (int step = 0; step < kSubjectBaseTagSteps; ++step) {
        QString name, number, rest;
        bool parenthesised = false;
        if (!ParseSubjectTag(base, name, number, rest, parenthesised))
            break;
        base = withoutPrefix(rest);
    }
    return base;
}

QString CMailManeger::GetQuoteMark(int accountIndex, const QString& parentText) const
{
    ReplyServices& services = TheReplyServices();
    // The selection must come before the options are read, since they belong to the current
    // account. It is not undone, so the given account remains current after the call.
    services.SelectCurrentAccount(accountIndex);
    QString mark = Unquote(services.CurrentAccountOptions().replyQuoteMark);
    StripPercentYPrefix(mark);
    if (mark.startsWith(kNoQuoteMarker))
        mark.remove(0, kNoQuoteMarker.size());
    // With no parent there is nothing to fill the codes from, and the mark is returned with its
    // codes unexpanded.
    if (parentText.isEmpty())
        return mark;
    const QString date = GetHeaderValue(parentText, u"Date:"_s).trimmed();
    const QString sender = UnfoldHeaderLines(GetHeaderValue(parentText, u"From:"_s));
    // The parent is passed here, so "{Name:}" references and %m work in this mark; there is no
    // summary for %h.
    return ExpandHeaderTemplate(mark, QString(), date, sender, true, nullptr, &parentText);
}

QString CMailManeger::BuildHtmlReplyBody(const QString& parentText, const QString& senderName, const QString& dateText,
                                         const QString& htmlBody) const
{
    ReplyServices& services = TheReplyServices();
    const ReplyAccountOptions options = services.CurrentAccountOptions();
    // An HTML reply uses the mark only to learn whether it starts with %x, which leaves the
    // parent's body out. Its text does not appear, as the blockquote takes the place of line
    // prefixes.
    QString mark = Unquote(options.replyQuoteMark);
    StripPercentYPrefix(mark);
    const bool blockquote = !mark.startsWith(kNoQuoteMarker);

    QString quoteHeader;
    if (!options.replyHeaderTemplate.isEmpty())
        quoteHeader = ExpandedQuoteHeader(*this, services.ReadReplyHeaderContent(options.replyHeaderTemplate),
                                          parentText, senderName, dateText);
    else
        quoteHeader = senderName + kWroteSuffix + kReplyLineEnd;
    return QuoteHtml(htmlBody, quoteHeader, blockquote);
}

QString CMailManeger::BuildHtmlForwardBody(const QString& parentText, const QString& senderName, bool asItIs,
                                           const QString& htmlBody) const
{
    // An unchanged forward gets no introduction and no blockquote.
    if (asItIs)
        return htmlBody;
    ReplyServices& services = TheReplyServices();
    const ReplyAccountOptions options = services.CurrentAccountOptions();
    QString mark = options.forwardQuoteMark;
    StripPercentYPrefix(mark);
    const bool blockquote = !mark.startsWith(kNoQuoteMarker);
    // Removed before the expansion, which would otherwise turn the marker into a stray "x" on each
    // summary line.
    if (!blockquote)
        mark.remove(0, kNoQuoteMarker.size());
    const QString date = GetHeaderValue(parentText, u"Date:"_s).trimmed();
    // Here the mark's text is needed even in HTML, because the header summary is quoted with it
    // line by line.
    mark = ExpandHeaderTemplate(mark, QString(), date, senderName, true, nullptr, &parentText);

    const qsizetype headerLength = SplitHeaderBody(parentText);
    const QString quotedSummary = PrefixLines(BuildHeaderSummary(parentText.left(headerLength)) + kReplyLineEnd, mark);
    // Without a template the mark also stands alone on the line between "wrote:" and the summary:
    // with "> " the header reads "Taro wrote:", then "> ", then the summary lines, each after ">
    // ". A template gets the unquoted summary through %h instead.
    QString quoteHeader;
    if (!options.forwardHeaderTemplate.isEmpty())
        quoteHeader = ExpandedQuoteHeader(*this, services.ReadForwardHeaderContent(options.forwardHeaderTemplate),
                                          parentText, senderName, date);
    else
        quoteHeader = senderName + kWroteSuffix + mark + kReplyLineEnd + quotedSummary;
    return QuoteHtml(htmlBody, quoteHeader, blockquote);
}
