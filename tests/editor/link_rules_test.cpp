// Which links of a received message are opened, and how; and the ids the jump commands look for.
#include "editor/view/link_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the table below: the link and the news switch go into JudgeMessageLink, and the
// verdict and target must come back. The target is compared on refused rows too, so a refusal has
// to return an empty one.
struct LinkCase {
    QString link;
    bool newsByProgram;
    LinkVerdict verdict;
    QString target;
};

TEST(LinkRules, OnlyWebLinksReachTheDesktopAndNewsLinksTheProgram)
{
    // The pair of rows for news:fj.comp.mail differs only in newsByProgram: with true the link
    // opens as news, with false it may only be copied. The row built from kLinkLengthLimit adds 19
    // characters of scheme and host to that many letters, so it stays over the limit if the
    // constant changes.
    const LinkCase cases[] = {
        {u"http://example.jp/a.html"_s, true, LinkVerdict::OpenOnDesktop, u"http://example.jp/a.html"_s},
        {u"HTTPS://Example.jp/Plan?x=1#top"_s, true, LinkVerdict::OpenOnDesktop, u"https://example.jp/Plan?x=1#top"_s},
        // Non-ASCII goes to the desktop encoded, so it cannot read as anything but this link.
        {u"https://example.jp/旅行"_s, true, LinkVerdict::OpenOnDesktop, u"https://example.jp/%E6%97%85%E8%A1%8C"_s},
        {u"  http://example.jp/  "_s, true, LinkVerdict::OpenOnDesktop, u"http://example.jp/"_s},
        {u"news:fj.comp.mail"_s, true, LinkVerdict::OpenAsNews, u"news:fj.comp.mail"_s},
        {u"nntp://news.example.jp/fj.test"_s, true, LinkVerdict::OpenAsNews, u"nntp://news.example.jp/fj.test"_s},
        {u"news:"_s, true, LinkVerdict::TooLong, {}},
        {u"news:fj.comp.mail"_s, false, LinkVerdict::CopyOnly, {}},
        {u"file:///tmp/run.sh"_s, true, LinkVerdict::CopyOnly, {}},
        {u"FILE:///home/user/.bashrc"_s, true, LinkVerdict::CopyOnly, {}},
        {u"telnet://example.jp/"_s, true, LinkVerdict::CopyOnly, {}},
        {u"ftp://example.jp/pub/"_s, true, LinkVerdict::CopyOnly, {}},
        {u"gopher://example.jp/"_s, true, LinkVerdict::CopyOnly, {}},
        {u"javascript:alert(1)"_s, true, LinkVerdict::CopyOnly, {}},
        {u"http://example.jp/\x01x"_s, true, LinkVerdict::ControlCharacter, {}},
        {u"http://example.jp/\u0085x"_s, true, LinkVerdict::ControlCharacter, {}},
        {u"http://example.jp/\nrm -rf"_s, true, LinkVerdict::ControlCharacter, {}},
        {u"https://example.jp/"_s + QString(kLinkLengthLimit, u'a'), true, LinkVerdict::TooLong, {}},
        {u"http:///no-host"_s, true, LinkVerdict::Malformed, {}},
        {u"example.jp/page"_s, true, LinkVerdict::Malformed, {}},
        {u":http://example.jp"_s, true, LinkVerdict::Malformed, {}},
        {{}, true, LinkVerdict::Malformed, {}},
    };
    for (const LinkCase& c : cases) {
        // Cut to 80 characters because the over-long row would otherwise flood the failure output.
        SCOPED_TRACE(c.link.left(80).toStdString());
        const LinkJudgement judgement = JudgeMessageLink(c.link, c.newsByProgram);
        EXPECT_EQ(judgement.verdict, c.verdict);
        EXPECT_EQ(judgement.target, c.target);
        const bool opens = c.verdict == LinkVerdict::OpenOnDesktop || c.verdict == LinkVerdict::OpenAsNews;
        // Checked in both directions: an opening verdict must have no refusal text, and any other
        // verdict must have some.
        EXPECT_EQ(LinkRefusalText(judgement.verdict).isEmpty(), opens) << "a refusal always says why";
    }
}

TEST(LinkRules, JumpIdsGainTheirAngleBrackets)
{
    const std::pair<QString, QString> cases[] = {
        {u"<a@example.jp>"_s, u"<a@example.jp>"_s},
        {u"a@example.jp"_s, u"<a@example.jp>"_s},
        {u"  <a@example.jp  "_s, u"<a@example.jp>"_s},
        {u"a@example.jp>"_s, u"<a@example.jp>"_s},
        {u"x"_s, u"<x>"_s},
        {u"<>"_s, QString()},
        {u"<"_s, QString()},
        {u"   "_s, QString()},
        {QString(), QString()},
    };
    // QString compares null and empty as equal, so the empty rows accept either.
    for (const auto& [text, id] : cases)
        EXPECT_EQ(MessageIdForJump(text), id) << text.toStdString();
}

}  // namespace
