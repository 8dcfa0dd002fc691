// The header of a message joined from its message/partial parts: RFC 2046's rules for which
// fields come from the envelope of part 1 and which from the message it encloses.
#include "mail/mail_manager.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The example of RFC 2046, section 5.2.2.1: part 1's outer header and the enclosed header.
const QString kOuterHeader
    = u"X-Weird-Header-1: Foo\r\n"
      u"From: Bill@host.com\r\n"
      u"To: joe@otherhost.com\r\n"
      u"Date: Fri, 26 Mar 1993 12:59:38 -0500 (EST)\r\n"
      u"Subject: Audio mail (part 1 of 2)\r\n"
      u"Message-ID: <id1@host.com>\r\n"
      u"MIME-Version: 1.0\r\n"
      u"Content-type: message/partial; id=\"ABC@host.com\";\r\n"
      u"  number=1; total=2\r\n"_s;
// Five of these seven fields must reach the merged header: Message-ID, Subject, MIME-Version and
// the two Content ones. X-Weird-Header-1 loses to the envelope's Foo, and X-Weird-Header-2 has to
// vanish although the envelope has no field of that name.
const QString kEnclosedHeader
    = u"X-Weird-Header-1: Bar\r\n"
      u"X-Weird-Header-2: Hello\r\n"
      u"Message-ID: <anotherid@foo.com>\r\n"
      u"Subject: Audio mail\r\n"
      u"MIME-Version: 1.0\r\n"
      u"Content-type: audio/basic\r\n"
      u"Content-transfer-encoding: base64\r\n"_s;

// Order counts as much as the choice of fields: the kept envelope fields come first in their own
// order, then the taken enclosed ones in theirs. Here that makes four from part 1 and five from
// the enclosed header, and since whole strings are compared, a swapped pair fails too.
TEST(PartialHeaders, MergeFollowsTheRfcExample)
{
    // The RFC's reassembled header, field for field.
    const QString expected
        = u"X-Weird-Header-1: Foo\r\n"
          u"From: Bill@host.com\r\n"
          u"To: joe@otherhost.com\r\n"
          u"Date: Fri, 26 Mar 1993 12:59:38 -0500 (EST)\r\n"
          u"Message-ID: <anotherid@foo.com>\r\n"
          u"Subject: Audio mail\r\n"
          u"MIME-Version: 1.0\r\n"
          u"Content-type: audio/basic\r\n"
          u"Content-transfer-encoding: base64\r\n"_s;
    EXPECT_EQ(CMailManeger().MergePartialHeaders(kOuterHeader, kEnclosedHeader), expected);
}

TEST(PartialHeaders, MergeKeepsFoldedFieldsWholeAndEndsEveryField)
{
    // The rows share one assertion, so the name is what tells a failure apart. In the first row
    // the envelope's Subject gives way to the enclosed one while the two-line Received field stays
    // in one piece.
    const struct {
        const char* name;
        QString outer, enclosed, merged;
    } cases[] = {
        {"a folded outer field stays with its continuation", u"Received: from a\r\n\tby b\r\nSubject: x\r\n"_s,
         u"Subject: 件名\r\n"_s, u"Received: from a\r\n\tby b\r\nSubject: 件名\r\n"_s},
        {"a folded content field of the enclosed header", u"From: a@b\r\n"_s,
         u"Content-Type: text/plain;\r\n charset=ISO-2022-JP\r\nX-Dropped: 1\r\n"_s,
         u"From: a@b\r\nContent-Type: text/plain;\r\n charset=ISO-2022-JP\r\n"_s},
        {"a last field without its line end gets one", u"From: a@b"_s, u"Subject: s"_s,
         u"From: a@b\r\nSubject: s\r\n"_s},
        {"names compare without case", u"content-type: message/partial\r\nFROM: a@b\r\n"_s, u"mime-version: 1.0\r\n"_s,
         u"FROM: a@b\r\nmime-version: 1.0\r\n"_s},
        {"the header ends at a blank line", u"From: a@b\r\n\r\nNot: a field\r\n"_s, u""_s, u"From: a@b\r\n"_s},
        {"empty headers", QString(), QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMailManeger().MergePartialHeaders(c.outer, c.enclosed), c.merged) << c.name;
}

}  // namespace
