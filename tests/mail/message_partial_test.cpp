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

namespace {

// A text of n characters in lines of the given length (line end included).
QString linesOfLength(qsizetype n, int lineLength)
{
    QString text;
    int i = 0;
    while (text.size() < n) {
        QString line = QString(lineLength - 2, QChar(u'a' + i % 26)) + QStringLiteral("\r\n");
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
        {"never between CR and LF", QString(999, u'x') + QStringLiteral("\r\nyy"), 1000, {999, 4}},
        // Lines of 300: the piece ends after its last whole line (at 900).
        {"after the last line", linesOfLength(2500, 300), 1000, {900, 900, 700}},
        // The only line end is at 50 (not beyond 100): the piece is cut at the limit.
        {"line end too early", QString(48, u'a') + QStringLiteral("\r\n") + QString(2000, u'b'), 1000,
         {1000, 1000, 50}},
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
    EXPECT_EQ(modals.texts().front(), QStringLiteral("分割個数が多過ぎて、分割メッセージとして送信できません。"));
}

TEST(MessageDivision, PartBodyIsTheStuffedPieceAndTheEndLine)
{
    EXPECT_EQ(MakePartialBody(QStringLiteral("a\r\n.b\r\n")), QStringLiteral("a\r\n..b\r\n.\r\n"));
    // A piece cut inside a line gets the line end that SMTP needs.
    EXPECT_EQ(MakePartialBody(QStringLiteral("a\r\nbc")), QStringLiteral("a\r\nbc\r\n.\r\n"));
    EXPECT_EQ(MakePartialBody(QString()), QStringLiteral("\r\n.\r\n"));
    EXPECT_EQ(MakePartialContentType(3, 2, QStringLiteral("abc_@example.jp")),
              QStringLiteral("Content-Type: message/partial;\r\n\ttotal=3;\r\n\tid=\"abc_@example.jp\";\r\n\tnumber=2\r\n"));
}

TEST(MessageDivision, EncodedMessagesAreRecognised)
{
    const ScopedSetting makeOldTypeHeader(MakeOldTypeHeader, 0);
    const QString mixed = QStringLiteral("From: a@example.jp\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"b\"\r\n\r\n--b\r\n");
    const struct {
        const char* name;
        QString text;
        int oldType;
        bool encoded;
    } cases[] = {
        {"uuencode part", mixed + QStringLiteral("Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: x-uuencode\r\n"), 0, true},
        {"binhex part", mixed + QStringLiteral("Content-Type: application/mac-binhex40; name=\"a\"\r\n"), 0, true},
        {"base64 part", mixed + QStringLiteral("Content-Transfer-Encoding: base64\r\n"), 0, false},
        {"old uuencode header", mixed + QStringLiteral("Content-Type: application/x-uuencode; name=\"a\"\r\n"), 1, true},
        {"old header switch off", mixed + QStringLiteral("Content-Type: application/x-uuencode; name=\"a\"\r\n"), 0, false},
        {"not multipart",
         QStringLiteral("Content-Type: text/plain\r\n\r\nContent-Transfer-Encoding: x-uuencode\r\n"), 0, false},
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
        record->sender = QStringLiteral("Taro <taro@example.jp>");
        record->to[record->toCount++] = QStringLiteral("hanako@example.jp");
        record->bcc[record->bccCount++] = QStringLiteral("hidden@example.jp");
        record->subject = QStringLiteral("Monthly report");
        record->parentId = QStringLiteral("<parent@example.jp>");
        account.makeMessageId = true;
        account.smtpServer = QStringLiteral("smtp.example.jp");
    }

    const ScopedSetting<int> bcc_{SendBccHeader, 0}, references_{EnableReferences, 1}, localMail_{MakeLocalMail, 0};
    std::unique_ptr<ParsedMessageRecord> record;
    OutgoingAccountSettings account;
};

TEST_F(PartialMessages, HeaderCarriesTheCounterTheTypeAndTheMessagesFields)
{
    const QString part = TheSmtpManager().BuildPartialMessage(&account, *record, QStringLiteral("piece\r\n"),
                                                              QStringLiteral("X-Extra: 1\r\n"), 3, 2,
                                                              QStringLiteral("u_@example.jp"));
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
    const qsizetype type = header.indexOf(
        u"Content-Type: message/partial;\r\n\ttotal=3;\r\n\tid=\"u_@example.jp\";\r\n\tnumber=2\r\n");
    ASSERT_GT(type, 0);
    EXPECT_GT(type, header.indexOf(u"Message-Id: "));
    EXPECT_TRUE(header.endsWith(u"X-Extra: 1\r\n"));
    EXPECT_EQ(part.mid(headerEnd + 4), QStringLiteral("piece\r\n.\r\n"));
    // An encoded subject gets the counter after its encoded words.
    record->subject = QStringLiteral("月報");
    const QString encoded = TheSmtpManager().BuildPartialHeader(&account, *record, QString(), 3, 1, QStringLiteral("u"));
    const QRegularExpression subject(QStringLiteral("\r\nSubject: =\\?[^\r]*\\?= \\[1/3\\]\r\n"));
    EXPECT_TRUE(subject.match(encoded).hasMatch()) << encoded.toStdString();
}

TEST_F(PartialMessages, QueuedPartsGiveBackTheMessage)
{
    ModalRecorder modals;
    mail_fakes::InstalledMailServices services;
    TestFolder outbox;
    QString original = QStringLiteral("From: taro@example.jp\r\nTo: hanako@example.jp\r\nBcc: hidden@example.jp\r\n"
                                      "Subject: Monthly report\r\n\r\n");
    for (int i = 0; i < 60; ++i)
        original += QStringLiteral(".%1 the figures of the month, one line after the other\r\n").arg(i);
    const QString text = ApplyDotStuffing(original, true);
    const DivisionSettings division{true, 1};
    const int stored = TheSmtpManager().QueueSplitMessage(&account, division, nullptr, outbox.folder(), *record,
                                                          QString(), text);
    ASSERT_GE(stored, 3);
    ASSERT_EQ(TheMailManager().CountFolderMessages(outbox.folder(), nullptr), stored);

    // Reassembled as RFC 2046 says: the bodies of the parts in the order of their numbers. The
    // result is the message without its Bcc field (SendBccHeader off).
    QString withoutBcc = original;
    withoutBcc.remove(QStringLiteral("Bcc: hidden@example.jp\r\n"));
    const QString index = TheMailManager().ReadFolderIndex(outbox.folder());
    QString joined;
    for (int n = 0; n < stored; ++n) {
        const QString part = TheMailManager().ReadMessageText(outbox.folder(), n, index);
        EXPECT_TRUE(part.contains(QStringLiteral("\tnumber=%1\r\n").arg(n + 1))) << n;
        EXPECT_TRUE(part.contains(QStringLiteral("\ttotal=%1;\r\n").arg(stored))) << n;
        const qsizetype bodyStart = part.indexOf(u"\r\n\r\n") + 4;
        const QString body = UndoDotStuffing(part.mid(bodyStart), true) + QStringLiteral("\r\n");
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
    const QString shortText = QStringLiteral("Subject: x\r\n\r\n") + QString(1000, u'a') + QStringLiteral("\r\n.\r\n");
    EXPECT_EQ(TheSmtpManager().QueueSplitMessage(&account, DivisionSettings{true, 100}, nullptr, outbox.folder(),
                                                 *record, QString(), shortText),
              0);
    EXPECT_EQ(TheSmtpManager().QueueSplitMessage(&account, DivisionSettings{false, 1}, nullptr, outbox.folder(),
                                                 *record, QString(), shortText),
              0);
    EXPECT_EQ(modals.count(), 0);
    const QString uuencoded = QStringLiteral("Content-Type: multipart/mixed;\r\n\tboundary=\"b\"\r\n\r\n--b\r\n"
                                             "Content-Transfer-Encoding: x-uuencode\r\n\r\n")
                              + QString(3000, u'M') + QStringLiteral("\r\n.\r\n");
    EXPECT_EQ(TheSmtpManager().QueueSplitMessage(&account, DivisionSettings{true, 1}, nullptr, outbox.folder(), *record,
                                                 QString(), uuencoded),
              0);
    ASSERT_EQ(modals.count(), 1);
    EXPECT_TRUE(modals.texts().front().startsWith(QStringLiteral("uuencode、または BinHex")));
    EXPECT_EQ(TheMailManager().CountFolderMessages(outbox.folder(), nullptr), 0);
}

}  // namespace
