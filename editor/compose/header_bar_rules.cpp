#include "editor/compose/header_bar_rules.h"

#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/outgoing_header_lines.h"

#include <array>

using namespace Qt::StringLiterals;

QHash<int, QRect> HeaderBarTemplateUnits()
{
    return {
        {HeaderToButtonId, QRect(2, 2, 30, 13)},         {kHeaderToField, QRect(35, 2, 161, 13)},
        {kHeaderCcField, QRect(258, 2, 45, 13)},         {kHeaderBccField, QRect(258, 17, 45, 13)},
        {HeaderSubjectButtonId, QRect(2, 17, 30, 13)},   {kHeaderSubjectField, QRect(35, 17, 161, 13)},
        {HeaderCcButtonId, QRect(2, 34, 30, 13)},        {HeaderBccButtonId, QRect(33, 34, 30, 13)},
        {HeaderReplyButtonId, QRect(64, 34, 30, 13)},    {HeaderExtraButtonId, QRect(96, 34, 30, 13)},
        {HeaderExtraListId, QRect(127, 34, 41, 92)},     {HeaderSignatureButtonId, QRect(172, 34, 30, 13)},
        {HeaderSignatureListId, QRect(203, 34, 50, 92)}, {HeaderAttachButtonId, QRect(257, 34, 30, 13)},
        {HeaderEncodingLabelId, QRect(288, 37, 36, 8)},  {HeaderLayoutIconId, QRect(325, 34, 11, 13)},
    };
}

bool LayoutShowsCc(int layout)
{
    return layout == 1 || layout == 3 || layout == 4 || layout == 5;
}

bool LayoutShowsBcc(int layout)
{
    return layout == 2 || layout == 3 || layout == 4 || layout == 6;
}

namespace {

void MoveTo(QRect& rect, int x, int y)
{
    rect.moveTo(x, y);
}

// The right edge set so that the control ends gap pixels before limit.
void EndBefore(QRect& rect, int limit)
{
    rect.setRight(limit - HeaderBarEdgeGap - 1);
}

// The flat button over a classic control: 2 pixels taller; some 1 pixel lower.
QRect FlatOver(const QRect& classic, bool lower)
{
    QRect flat = classic.adjusted(0, 0, 0, 2);
    if (lower)
        flat.translate(0, 1);
    return flat;
}

}  // namespace

QHash<int, QRect> PlaceHeaderBar(const QHash<int, QRect>& templatePixels, int layout, int width, bool flat, bool news)
{
    if (news || layout < 0 || layout >= HeaderBarLayoutCount)
        layout = 0;
    QHash<int, QRect> r = templatePixels;
    const QRect toButton = templatePixels.value(HeaderToButtonId);
    const QRect toEdit = templatePixels.value(kHeaderToField);
    const int T = toEdit.top();
    const int S = templatePixels.value(kHeaderSubjectField).top();
    const int B = templatePixels.value(HeaderCcButtonId).top();
    const int P = S - T;
    const int Q = templatePixels.value(HeaderBccButtonId).left() - templatePixels.value(HeaderCcButtonId).left();
    const int W = width;
    const int H = W >= HeaderBarHalfWidthLeast ? W / 2 : W;
    const int buttonToEdit = toEdit.left() - toButton.left();

    // Subject row.
    auto placeSubject = [&] {
        QRect& button = r[HeaderSubjectButtonId];
        QRect& edit = r[kHeaderSubjectField];
        if (layout == 7) {
            MoveTo(button, H, T);
            MoveTo(edit, H + buttonToEdit, T);
            return;
        }
        const int top = (layout == 1 || layout == 2) ? S + P : layout == 3 ? S + 2 * P : S;
        MoveTo(button, templatePixels.value(HeaderSubjectButtonId).left(), top);
        MoveTo(edit, toEdit.left(), top);
    };
    // Cc row.
    auto placeCc = [&] {
        QRect& button = r[HeaderCcButtonId];
        QRect& edit = r[kHeaderCcField];
        if (layout == 4 || layout == 5) {
            MoveTo(button, H + HeaderBarEdgeGap, T);
            MoveTo(edit, button.left() + buttonToEdit, T);
            return;
        }
        const int top = (layout == 0 || layout == 6)   ? B
                        : (layout == 1 || layout == 3) ? S
                        : layout == 2                  ? B + P
                                                       : S + 2;
        MoveTo(button, toButton.left(), top);
        MoveTo(edit, toEdit.left(), top);
    };
    // Bcc row.
    auto placeBcc = [&] {
        QRect& button = r[HeaderBccButtonId];
        QRect& edit = r[kHeaderBccField];
        if (layout == 4 || layout == 6) {
            const int top = layout == 4 ? S : T;
            MoveTo(button, H + HeaderBarEdgeGap, top);
            MoveTo(edit, button.left() + buttonToEdit, top);
            return;
        }
        const int shift = (layout == 0 || layout == 7) ? Q : 0;
        int top = B;
        switch (layout) {
        case 1:
            top = B + P;
            break;
        case 2:
            top = S;
            break;
        case 3:
            top = S + P;
            break;
        case 7:
            top = S + 2;
            break;
        default:
            break;
        }
        MoveTo(button, toButton.left() + shift, top);
        MoveTo(edit, toEdit.left(), top);
    };

    placeSubject();
    placeCc();
    placeBcc();

    // Button row.
    const int rowTop = (layout == 1 || layout == 2) ? B + P : layout == 3 ? B + 2 * P : layout == 7 ? S + 2 : B;
    const int rowShift = (layout == 1 || layout == 2 || layout == 5 || layout == 6) ? Q
                         : (layout == 3 || layout == 4)                             ? 2 * Q
                                                                                    : 0;
    for (const int id : {HeaderReplyButtonId, HeaderExtraButtonId, HeaderExtraListId, HeaderSignatureButtonId,
                         HeaderSignatureListId, HeaderAttachButtonId, HeaderEncodingLabelId, HeaderLayoutIconId}) {
        const QRect place = templatePixels.value(id);
        const int top = id == HeaderEncodingLabelId ? rowTop + HeaderBarLabelDrop : rowTop;
        MoveTo(r[id], place.left() - rowShift, top);
    }

    // Fitted to the width.
    QRect& to = r[kHeaderToField];
    QRect& subject = r[kHeaderSubjectField];
    QRect& cc = r[kHeaderCcField];
    QRect& bcc = r[kHeaderBccField];
    if (layout <= 3) {
        for (QRect* edit : {&to, &subject, &cc, &bcc}) {
            if (edit->left() + HeaderBarStretchLeast < W)
                EndBefore(*edit, W);
        }
    } else if (W >= HeaderBarHalfWidthLeast) {
        EndBefore(to, H);
        EndBefore(subject, layout == 4 ? H : W);
        EndBefore(cc, W);
        EndBefore(bcc, W);
    } else {
        EndBefore(to, W);
        EndBefore(subject, W);
    }

    // The layout icon at the right edge, or out of sight when the label is in the way.
    QRect& icon = r[HeaderLayoutIconId];
    const int iconLeft = W - icon.width() - HeaderBarEdgeGap - (flat ? HeaderBarEdgeGap : 0);
    const QRect label = r.value(HeaderEncodingLabelId);
    icon.moveLeft(iconLeft > label.right() ? iconLeft : W + HeaderBarIconOutOfSight);

    if (flat) {
        r[FlatToButtonId] = FlatOver(r.value(HeaderToButtonId), false);
        r[FlatSubjectButtonId] = FlatOver(r.value(HeaderSubjectButtonId), false);
        r[FlatCcButtonId] = FlatOver(r.value(HeaderCcButtonId), news);
        r[FlatBccButtonId] = FlatOver(r.value(HeaderBccButtonId), true);
        r[FlatReplyButtonId] = FlatOver(r.value(HeaderReplyButtonId), true);
        r[FlatExtraButtonId] = FlatOver(r.value(HeaderExtraButtonId), false);
        r[FlatSignatureButtonId] = FlatOver(r.value(HeaderSignatureButtonId), false);
        r[FlatAttachButtonId] = FlatOver(r.value(HeaderAttachButtonId), false);
        r[FlatLayoutButtonId] = icon.adjusted(0, 0, 0, 3);
    }
    return r;
}

int ViewOffsetForLayout(int layout, bool news, int rowPitch)
{
    if (news)
        return 0;
    switch (layout) {
    case 1:
    case 2:
        return rowPitch;
    case 3:
        return 2 * rowPitch;
    case 7:
        return -rowPitch;
    default:
        return 0;
    }
}

namespace {

// Once and always commands by layout; 34348 and 34349 choose 5 and 4 in that order.
constexpr std::array<int, HeaderBarLayoutCount> kOnceCommands{34344, 34345, 34346, 34347, 34349, 34348, 34356, 34358};
constexpr std::array<int, HeaderBarLayoutCount> kAlwaysCommands{34350, 34351, 34352, 34353, 34355, 34354, 34357, 34359};

}  // namespace

std::optional<LayoutCommand> LayoutOfCommand(int id)
{
    for (int layout = 0; layout < HeaderBarLayoutCount; ++layout) {
        if (kOnceCommands[size_t(layout)] == id)
            return LayoutCommand{layout, false};
        if (kAlwaysCommands[size_t(layout)] == id)
            return LayoutCommand{layout, true};
    }
    return std::nullopt;
}

int OnceCommandOfLayout(int layout)
{
    return kOnceCommands[size_t(std::clamp(layout, 0, HeaderBarLayoutCount - 1))];
}

int AlwaysCommandOfLayout(int layout)
{
    return kAlwaysCommands[size_t(std::clamp(layout, 0, HeaderBarLayoutCount - 1))];
}

QString LayoutMenuText(int layout)
{
    static const char16_t* const texts[HeaderBarLayoutCount] = {
        u"宛先(&1)",           u"+Cc(&2)",        u"+Bcc(&3)",        u"+Cc+Bcc(&4)",
        u"右側 : +Cc+Bcc(&7)", u"右側 : +Cc(&5)", u"右側 : +Bcc(&6)", u"右側 : 件名(&8)",
    };
    return QString::fromUtf16(texts[std::clamp(layout, 0, HeaderBarLayoutCount - 1)]);
}

// ---- Completion

std::optional<AddressCompletion> CompleteAddressField(const QString& text, int p, bool nameComplete,
                                                      const AddressLookup& lookup)
{
    if (text.isEmpty() || p <= 0 || p > text.size() || !lookup)
        return std::nullopt;
    // The caret must stand at the end of a token: the text's end, a blank or a comma.
    if (p < text.size() && text[p] != u' ' && text[p] != u',')
        return std::nullopt;
    qsizetype start = text.lastIndexOf(u',', p - 1) + 1;
    while (start < p && text[start] == u' ')
        ++start;
    const QString token = text.mid(start, p - start);
    if (token.isEmpty())
        return std::nullopt;
    const bool quoted = nameComplete && token.startsWith(u'"');
    bool exact = false;
    QString candidate = lookup(quoted ? token.mid(1) : token, &exact);
    if (candidate.isEmpty())
        return std::nullopt;
    if (exact && !(nameComplete && !token.contains(u'<') && candidate.contains(u'<')))
        return std::nullopt;
    if (quoted && !candidate.startsWith(u'"'))
        candidate.prepend(u'"');
    const bool quoteAdded = candidate.startsWith(u'"') && !token.startsWith(u'"');
    AddressCompletion completion;
    completion.text = text.left(start) + candidate + text.mid(p);
    completion.selectionStart = p + (quoteAdded ? 1 : 0);
    completion.selectionEnd = int(start + candidate.size());
    return completion;
}

// ---- Captions

HeaderButtonLabels MakeHeaderButtonLabels(int layout, bool news, int ccCount, int bccCount, int replyToCount,
                                          int attachmentCount, int encoding)
{
    if (news)
        layout = 0;
    HeaderButtonLabels labels;
    labels.attachMarked = attachmentCount > 0;
    if (labels.attachMarked) {
        labels.attach = u"*添付(&A)"_s;
        labels.encoding = encoding == 1 ? u"[uuencode]"_s : encoding == 2 ? u"[BinHex]"_s : u"[Base64]"_s;
    } else {
        labels.attach = u"添付(&A)..."_s;
    }
    labels.ccMarked = ccCount > 0 && !LayoutShowsCc(layout);
    labels.bccMarked = bccCount > 0 && !LayoutShowsBcc(layout);
    labels.replyMarked = replyToCount > 0;
    labels.cc = news ? u"&News!"_s : (labels.ccMarked ? u"*"_s : QString()) + u"&Cc..."_s;
    labels.bcc = (labels.bccMarked ? u"*"_s : QString()) + (news ? u"&Follow..."_s : u"&Bcc..."_s);
    labels.reply = (labels.replyMarked ? u"*"_s : QString()) + u"&Reply..."_s;
    return labels;
}

// ---- Texts

int SignatureBlockLength(const QString& body, const QString& signature, bool withBlank)
{
    if (signature.isEmpty() || !body.endsWith(signature))
        return 0;
    const qsizetype before = body.size() - signature.size();
    int length = int(signature.size());
    if (withBlank) {
        if (before >= 4 && QStringView(body).mid(before - 4, 4) == u"\r\n\r\n")
            length += 4;
        else if (before >= 2 && QStringView(body).mid(before - 2, 2) == u"\r\n")
            length += 2;
    }
    return length;
}

QString BlankLineBreaks(QString text)
{
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

QString CheckedExtraHeaderText(const QString& content)
{
    return TheMailManager().NormalizeExtraHeaderText(content, content.size());
}

QString OutgoingExtraHeaderText(const QString& content, const OutgoingAccountSettings* job)
{
    return EncodeExtraHeaderLines(job, CheckedExtraHeaderText(content));
}

int AppendAttachmentPaths(QStringList& held, const QStringList& paths, const std::function<void(const QString&)>& warn,
                          bool* beep)
{
    if (beep)
        *beep = false;
    if (paths.isEmpty())
        return 0;
    constexpr int limit = ParsedMessageRecord::kMaxAttachments;
    if (held.size() >= limit) {
        if (beep)
            *beep = true;
        return 0;
    }
    int added = 0;
    qsizetype next = 0;
    for (; next < paths.size() && held.size() < limit; ++next) {
        const QString& path = paths[next];
        if (path.isEmpty() || held.contains(path))
            continue;
        if (warn)
            warn(path);
        held.append(path);
        ++added;
    }
    // Files left when the list filled up: only those that would have been added count.
    for (; next < paths.size(); ++next) {
        if (!paths[next].isEmpty() && !held.contains(paths[next])) {
            if (beep)
                *beep = true;
            break;
        }
    }
    return added;
}
