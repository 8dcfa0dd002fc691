/*
 * Judges link texts before they are opened and prepares message ids for a jump. JudgeMessageLink
 * trims the text, applies the checks that hold for any scheme, then decides by scheme, filling the
 * target only for the two opening verdicts. LinkRefusalText turns the remaining verdicts into a
 * message for the user.
 */
#include "editor/view/link_rules.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool IsControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

constexpr qsizetype kShortestJumpId = 3;

}  // namespace

LinkJudgement JudgeMessageLink(QStringView link, bool newsByProgram)
{
    // Trimming comes first, so a line break at either end is dropped, while one inside the link is
    // refused as a control character.
    const QStringView text = link.trimmed();
    if (std::any_of(text.begin(), text.end(), IsControl))
        return {LinkVerdict::ControlCharacter, {}};
    if (text.size() > kLinkLengthLimit)
        return {LinkVerdict::TooLong, {}};
    const qsizetype colon = text.indexOf(u':');
    // Zero is refused as well as -1: a text that begins with the colon has no scheme.
    if (colon <= 0)
        return {LinkVerdict::Malformed, {}};
    const QString scheme = text.left(colon).toString().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s) {
        // The desktop gets the link in its strict, encoded form: what it opens is what was shown.
        const QUrl url(text.toString(), QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty() || url.scheme().toLower() != scheme)
            return {LinkVerdict::Malformed, {}};
        return {LinkVerdict::OpenOnDesktop, QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded))};
    }
    // With newsByProgram off, these schemes fall through to CopyOnly.
    if ((scheme == u"news"_s || scheme == u"nntp"_s) && newsByProgram) {
        // "news:" has five characters and is refused; "news:a" just reaches the minimum.
        if (text.size() < kNewsLinkMinimum || text.size() > kNewsLinkMaximum)
            return {LinkVerdict::TooLong, {}};
        return {LinkVerdict::OpenAsNews, text.toString()};
    }
    return {LinkVerdict::CopyOnly, {}};
}

QString LinkRefusalText(LinkVerdict verdict)
{
    switch (verdict) {
    case LinkVerdict::CopyOnly:
        return u"この種類のリンクは開きません。必要ならコピーしてお使いください。"_s;
    case LinkVerdict::TooLong:
        return u"リンクが長過ぎるため開きません。"_s;
    case LinkVerdict::ControlCharacter:
        return u"リンクに制御文字が含まれているため開きません。"_s;
    case LinkVerdict::Malformed:
        return u"リンクの形式が正しくないため開きません。"_s;
    case LinkVerdict::OpenOnDesktop:
    case LinkVerdict::OpenAsNews:
        break;
    }
    return {};
}

QString MessageIdForJump(QStringView text)
{
    QString id = text.trimmed().toString();
    if (id.isEmpty())
        return {};
    if (!id.startsWith(u'<'))
        id.prepend(u'<');
    if (!id.endsWith(u'>'))
        id.append(u'>');
    // A lone "<" or ">" becomes "<>", two characters long, and so counts as no id.
    return id.size() < kShortestJumpId ? QString() : id;
}
