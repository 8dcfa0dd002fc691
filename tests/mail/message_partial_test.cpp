// Division of long outgoing mail into message/partial parts: the cutting into pieces, the part
// headers and bodies, the refusal of uuencoded and BinHex messages, and the queueing into the
// outbox. The pieces must give back the message exactly when joined (RFC 2046 reassembly).
#include "mail/message_partial.h"

#include "fake_mail_services.h"
#include "folder_test_support.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A text of n characters in lines of the given length (line end included).
QString linesOfLength(qsizetype n, int lineLength)
{
    QString text;
    int i = 0;
    while (text.size() < n) {
        QString line = QString(lineLength - 2, QChar(u'a' + i % 26)) + u"\r\n"_s;
        text += line;
        ++i;
    }
    text.truncate(n);
    return text;
}

TEST(MessageDivision, LimitIsKibTimesTenTwentyFourOrATenthOfIt)
{
    const ScopedSetting shorterDividing(ShorterDividing, 0);
    EXPECT_EQ(DivisionLimitChars(1000), 1024000);
    ShorterDividing = 1;
    EXPECT_EQ(DivisionLimitChars(1000), 102400);
    EXPECT_EQ(DivisionLimitChars(1), 102);
}

TEST(MessageDivision, PiecesFollowTheCuttingRules)
{
    ModalRecorder modals;
    const CMailManeger& manager = TheMailManager();
    QStringList pieces;
    const struct {
        const char* name;
        QString text;
        qsizetype limit;
        QList<qsizetype> sizes;
    } cases[] = {
        {"exactly the limit", QString(1000, u'x'), 1000, {1000}},
        {"one more", QString(1001, u'x'), 1000, {1000, 1}},
        // The 1000th character is the CR of a line end: the piece stops before it, and the CR
        // LF is not cut apart even though no line end lies beyond 100 characters otherwise.
        {"never between CR and LF", QString(999, u'x') + u"\r\nyy"_s, 1000, {999, 4}},
        // Lines of 300: the piece ends after its last whole line (at 900).
        {"after the last line", linesOfLength(2500, 300), 1000, {900, 900, 700}},
        // The only line end is at 50 (not beyond 100): the piece is cut at the limit.
        {"line end too early", QString(48, u'a') + u"\r\n"_s + QString(2000, u'b'), 1000, {1000, 1000, 50}},
    };
    for (const auto& c : cases) {
        const int n = manager.SplitTextForDivision(c.text, c.limit, &pieces);
        ASSERT_EQ(n, c.sizes.size()) << c.name;
        QList<qsizetype> sizes;
        for (const QString& piece : std::as_const(pieces))
            sizes.append(piece.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
        EXPECT_EQ(pieces.join(QString()), c.text) << c.name;
    }
    EXPECT_EQ(modals.count(), 0);
}

TEST(MessageDivision, TwoHundredPiecesAreRefused)
{
    ModalRecorder modals;
    QStringList pieces;
    EXPECT_EQ(TheMailManager().SplitTextForDivision(QString(199 * 10, u'x'), 10, &pieces), 199);
    EXPECT_EQ(TheMailManager().SplitTextForDivision(QString(199 * 10 + 1, u'x'), 10, &pieces), 0);
    EXPECT_TRUE(pieces.isEmpty());
    ASSERT_EQ(modals.count(), 1);
    EXPECT_EQ(modals.texts().front(), u"分割個数が多過ぎて、分割メッセージとして送信できません。"_s);
}

TEST(MessageDivision, PiecesNeverSplitASurrogatePair)
{
    // A body line of emoji (two UTF-16 units each) with no line end to cut at: a cut at an odd
    // unit count falls between the halves of a pair.
    QString text = u"あ"_s;
    for (int i = 0; i < 40; ++i)
        text += u"😀"_s;
    QStringList pieces;
    for (const qsizetype limit : {qsizetype(4), qsizetype(7), qsizetype(10)}) {
        SCOPED_TRACE(limit);
        ASSERT_GT(TheMailManager().SplitTextForDivision(text, limit, &pieces), 1);
        for (const QString& piece : std::as_const(pieces)) {
            EXPECT_LE(piece.size(), limit);
            EXPECT_FALSE(piece.back().isHighSurrogate());
            EXPECT_FALSE(piece.front().isLowSurrogate());
        }
        EXPECT_EQ(pieces.join(QString()), text);
    }
}

TEST(MessageDivision, PartBodyIsTheStuffedPieceAndTheEndLine)
{
    EXPECT_EQ(MakePartialBody(u"a\r\n.b\r\n"_s), u"a\r\n..b\r\n.\r\n"_s);
    // A piece cut inside a line gets the line end that SMTP needs.
    EXPECT_EQ(MakePartialBody(u"a\r\nbc"_s), u"a\r\nbc\r\n.\r\n"_s);
    EXPECT_EQ(MakePartialBody(QString()), u"\r\n.\r\n"_s);
    EXPECT_EQ(MakePartialContentType(3, 2, u"abc_@example.jp"_s),
              u"Content-Type: message/partial;\r\n\ttotal=3;\r\n\tid=\"abc_@example.jp\";\r\n\tnumber=2\r\n"_s);
}

TEST(MessageDivision, EncodedMessagesAreRecognised)
{
    const ScopedSetting makeOldTypeHeader(MakeOldTypeHeader, 0);
    const QString mixed = u"From: a@example.jp\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"b\"\r\n\r\n--b\r\n"_s;
    const struct {
        const char* name;
        QString text;
        int oldType;
        bool encoded;
    } cases[] = {
        {"uuencode part",
         mixed + u"Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: x-uuencode\r\n"_s, 0, true},
        {"binhex part", mixed + u"Content-Type: application/mac-binhex40; name=\"a\"\r\n"_s, 0, true},
        {"base64 part", mixed + u"Content-Transfer-Encoding: base64\r\n"_s, 0, false},
        {"old uuencode header", mixed + u"Content-Type: application/x-uuencode; name=\"a\"\r\n"_s, 1, true},
        {"old header switch off", mixed + u"Content-Type: application/x-uuencode; name=\"a\"\r\n"_s, 0, false},
        {"not multipart", u"Content-Type: text/plain\r\n\r\nContent-Transfer-Encoding: x-uuencode\r\n"_s, 0, false},
    };
    for (const auto& c : cases) {
        MakeOldTypeHeader = c.oldType;
        EXPECT_EQ(IsUuencodeOrBinHexMessage(c.text), c.encoded) << c.name;
    }
}

class PartialMessages : public ::testing::Test {
protected:
    PartialMessages() : record(std::make_unique<ParsedMessageRecord>())
    {
        record->sender = u"Taro <taro@example.jp>"_s;
        record->to[record->toCount++] = u"hanako@example.jp"_s;
        record->bcc[record->bccCount++] = u"hidden@example.jp"_s;
        record->subject = u"Monthly report"_s;
        record->parentId = u"<parent@example.jp>"_s;
        account.makeMessageId = true;
        account.smtpServer = u"smtp.example.jp"_s;
    }

    const ScopedSetting<int> bcc_{SendBccHeader, 0}, references_{EnableReferences, 1}, localMail_{MakeLocalMail, 0};
    std::unique_ptr<ParsedMessageRecord> record;
    OutgoingAccountSettings account;
};

TEST_F(PartialMessages, HeaderCarriesTheCounterTheTypeAndTheMessagesFields)
{
    const QString part = TheSmtpManager().BuildPartialMessage(&account, *record, u"piece\r\n"_s, u"X-Extra: 1\r\n"_s, 3,
                                                              2, u"u_@example.jp"_s);
    const qsizetype headerEnd = part.indexOf(u"\r\n\r\n");
    ASSERT_GT(headerEnd, 0);
    const QString header = part.left(headerEnd + 2);
    EXPECT_TRUE(header.startsWith(u"Date: "));
    EXPECT_TRUE(header.contains(u"\r\nSubject: Monthly report [2/3]\r\n"));
    EXPECT_TRUE(header.contains(u"\r\nTo: hanako@example.jp\r\n"));
    EXPECT_TRUE(header.contains(u"\r\nX-Mailer: "));
    EXPECT_TRUE(header.contains(u"\r\nMIME-Version: 1.0\r\n"));
    EXPECT_TRUE(header.contains(u"\r\nMessage-Id: <"));
    EXPECT_TRUE(header.contains(u"\r\nIn-Reply-To: <parent@example.jp>\r\n"));
    // The order: Content-Type after Message-Id, the caller's lines last.
    const qsizetype type
        = header.indexOf(u"Content-Type: message/partial;\r\n\ttotal=3;\r\n\tid=\"u_@example.jp\";\r\n\tnumber=2\r\n");
    ASSERT_GT(type, 0);
    EXPECT_GT(type, header.indexOf(u"Message-Id: "));
    EXPECT_TRUE(header.endsWith(u"X-Extra: 1\r\n"));
    EXPECT_EQ(part.mid(headerEnd + 4), u"piece\r\n.\r\n"_s);
    // An encoded subject gets the counter after its encoded words.
    record->subject = u"月報"_s;
    const QString encoded = TheSmtpManager().BuildPartialHeader(&account, *record, QString(), 3, 1, u"u"_s);
    const QRegularExpression subject(u"\r\nSubject: =\\?[^\r]*\\?= \\[1/3\\]\r\n"_s);
    EXPECT_TRUE(subject.match(encoded).hasMatch()) << encoded.toStdString();
}

TEST_F(PartialMessages, QueuedPartsGiveBackTheMessage)
{
    ModalRecorder modals;
    mail_fakes::InstalledMailServices services;
    TestFolder outbox;
    QString original
        = u"From: taro@example.jp\r\nTo: hanako@example.jp\r\nBcc: hidden@example.jp\r\n"
          "Subject: Monthly report\r\n\r\n"_s;
    for (int i = 0; i < 60; ++i)
        original += u".%1 the figures of the month, one line after the other\r\n"_s.arg(i);
    const QString text = ApplyDotStuffing(original, true);
    const DivisionSettings division{true, 1};
    const int stored
        = TheSmtpManager().QueueSplitMessage(&account, division, nullptr, outbox.folder(), *record, QString(), text);
    ASSERT_GE(stored, 3);
    ASSERT_EQ(TheMailManager().CountFolderMessages(outbox.folder(), nullptr), stored);

    // Reassembled as RFC 2046 says: the bodies of the parts in the order of their numbers. The
    // result is the message without its Bcc field (SendBccHeader off).
    QString withoutBcc = original;
    withoutBcc.remove(u"Bcc: hidden@example.jp\r\n"_s);
    const QString index = TheMailManager().ReadFolderIndex(outbox.folder());
    QString joined;
    for (int n = 0; n < stored; ++n) {
        const QString part = TheMailManager().ReadMessageText(outbox.folder(), n, index);
        EXPECT_TRUE(part.contains(u"\tnumber=%1\r\n"_s.arg(n + 1))) << n;
        EXPECT_TRUE(part.contains(u"\ttotal=%1;\r\n"_s.arg(stored))) << n;
        const qsizetype bodyStart = part.indexOf(u"\r\n\r\n") + 4;
        const QString body = UndoDotStuffing(part.mid(bodyStart), true) + u"\r\n"_s;
        EXPECT_LE(body.size(), 1024) << n;
        joined += body;
    }
    EXPECT_EQ(joined, withoutBcc);
    EXPECT_EQ(modals.count(), 0);
}

TEST_F(PartialMessages, NothingIsQueuedBelowTheLimitOrForEncodedMessages)
{
    ModalRecorder modals;
    TestFolder outbox;
    const QString shortText = u"Subject: x\r\n\r\n"_s + QString(1000, u'a') + u"\r\n.\r\n"_s;
    EXPECT_EQ(TheSmtpManager().QueueSplitMessage(&account, DivisionSettings{true, 100}, nullptr, outbox.folder(),
                                                 *record, QString(), shortText),
              0);
    EXPECT_EQ(TheSmtpManager().QueueSplitMessage(&account, DivisionSettings{false, 1}, nullptr, outbox.folder(),
                                                 *record, QString(), shortText),
              0);
    EXPECT_EQ(modals.count(), 0);
    const QString uuencoded
        = u"Content-Type: multipart/mixed;\r\n\tboundary=\"b\"\r\n\r\n--b\r\n"
          "Content-Transfer-Encoding: x-uuencode\r\n\r\n"_s
          + QString(3000, u'M') + u"\r\n.\r\n"_s;
    EXPECT_EQ(TheSmtpManager().QueueSplitMessage(&account, DivisionSettings{true, 1}, nullptr, outbox.folder(), *record,
                                                 QString(), uuencoded),
              0);
    ASSERT_EQ(modals.count(), 1);
    EXPECT_TRUE(modals.texts().front().startsWith(u"uuencode、または BinHex"_s));
    EXPECT_EQ(TheMailManager().CountFolderMessages(outbox.folder(), nullptr), 0);
}

}  // namespace
