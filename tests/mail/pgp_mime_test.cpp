#include "mail/pgp_mime.h"

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const CMailManeger& pgpReader()
{
    return TheMailManager();
}

// The protocol parameter sits on a folded line, so recognising this message needs the whole
// Content-Type field and not just its first line. Part 0 is the text and part 1 the signature.
const QString kSigned
    = u"From: a@example.com\r\n"
      "Content-Type: multipart/signed; micalg=pgp-sha256;\r\n protocol=\"application/pgp-signature\"; "
      "boundary=\"s\"\r\n\r\n"
      "--s\r\nContent-Type: text/plain\r\n\r\nsigned text\r\n"
      "--s\r\nContent-Type: application/pgp-signature; name=\"signature.asc\"\r\n\r\n"
      "-----BEGIN PGP SIGNATURE-----\r\nxyz\r\n-----END PGP SIGNATURE-----\r\n--s--\r\n"_s;
// The protocol value is in capitals on purpose: the kind must still come out as encrypted, so the
// comparison has to ignore case.
const QString kEncrypted
    = u"From: a@example.com\r\n"
      "Content-Type: multipart/encrypted; protocol=\"APPLICATION/PGP-ENCRYPTED\"; boundary=\"e\"\r\n\r\n"
      "--e\r\nContent-Type: application/pgp-encrypted\r\n\r\nVersion: 1\r\n"
      "--e\r\nContent-Type: application/octet-stream\r\n\r\n-----BEGIN PGP MESSAGE-----\r\nabc\r\n-----END PGP "
      "MESSAGE-----\r\n"
      "--e--\r\n"_s;

QString headerPartOf(const QString& text)
{
    return pgpReader().GetHeaderPart(text, false);
}

// Parts count from zero, so k = 1 gives the signature of kSigned. GetMultipartPart returns the
// length and stores the offset in start; the slice holds the part's own header and body.
QString partText(const QString& text, const QString& boundary, int k)
{
    qsizetype start = 0;
    const qsizetype length = pgpReader().GetMultipartPart(k, boundary, text, &start);
    return text.mid(start, length);
}

// The decryption the PGP support would install: the body becomes a MIME entity whose header
// also tries to smuggle in the program's own fields.
bool fakeDecrypt(QString& text)
{
    // The cut keeps the four characters of the blank-line separator, so the new entity's header
    // starts exactly where the encrypted body began. The merge then has to lift that inner header
    // into the outer one.
    const qsizetype body = text.indexOf(u"\r\n\r\n");
    text = text.left(body + 4)
           + u"Content-Type: text/plain; charset=us-ascii\r\n"
                            "X-Korvi-Attachment-File: ../../secret,\r\n\r\nthe secret text\r\n"_s;
    return true;
}

}  // namespace

// GetPgpMimeKind answers 0 for signed, 1 for encrypted and 10 for neither, an empty header
// included. GetPgpPartKind also takes the number of parts and answers 3 or 4 for the same two
// messages, but 0 when nothing applies. The variants ending in A take bytes and must agree.
TEST(PgpMime, Kinds)
{
    EXPECT_EQ(pgpReader().GetPgpMimeKind(headerPartOf(kSigned)), 0);
    EXPECT_EQ(pgpReader().GetPgpMimeKind(headerPartOf(kEncrypted)), 1);
    EXPECT_EQ(pgpReader().GetPgpMimeKind(u"Subject: x\r\n"_s), 10);
    EXPECT_EQ(pgpReader().GetPgpMimeKind(QString()), 10);

    EXPECT_EQ(pgpReader().GetPgpPartKind(headerPartOf(kSigned), kSigned, 2, u"s"), 3);
    EXPECT_EQ(pgpReader().GetPgpPartKind(headerPartOf(kEncrypted), kEncrypted, 2, u"e"), 4);
    EXPECT_EQ(pgpReader().GetPgpPartKind(headerPartOf(kSigned), kSigned, 3, u"s"), 0);  // only two-part messages
    EXPECT_EQ(pgpReader().GetPgpPartKindA(headerPartOf(kSigned).toLatin1(), kSigned.toLatin1(), 2, "s"), 3);
    EXPECT_TRUE(pgpReader().HasPgpSignatureType(kSigned));
    EXPECT_TRUE(pgpReader().HasPgpSignatureTypeA(kSigned.toLatin1()));
    EXPECT_FALSE(pgpReader().HasPgpSignatureType(kEncrypted));
}

TEST(PgpMime, PartRolesNameTheFiles)
{
    // Roles use the same numbers as the kinds: 0 for the signature, 1 for the encrypted data, 10
    // for a part without a PGP role, such as the signed text itself.
    EXPECT_EQ(pgpReader().GetPgpPartRole(kSigned, partText(kSigned, u"s"_s, 1)), 0);
    EXPECT_EQ(pgpReader().GetPgpPartRole(kSigned, partText(kSigned, u"s"_s, 0)), 10);
    EXPECT_EQ(pgpReader().GetPgpPartRole(kEncrypted, partText(kEncrypted, u"e"_s, 1)), 1);
    EXPECT_EQ(pgpReader().GetPgpPartExtension(kSigned, partText(kSigned, u"s"_s, 1)), u".sig");
    EXPECT_EQ(pgpReader().GetPgpPartExtensionA(kEncrypted.toLatin1(), partText(kEncrypted, u"e"_s, 1).toLatin1()),
              u".asc");
    EXPECT_EQ(pgpReader().GetPgpPartRole(u"Subject: x\r\n\r\n"_s, u"Content-Type: text/plain\r\n\r\n"), 10);
    // The nameless signature part is saved as a ".sig" file.
    const QByteArray nameless = QString(kSigned).replace(u"; name=\"signature.asc\""_s, QString()).toLatin1();
    EXPECT_EQ(pgpReader().GetPartFileNameA(nameless, 1, "s"), u"Attach$.sig");
}

TEST(PgpMime, HeaderMarkersAndEntity)
{
    const QString wrapped = pgpReader().WrapOriginalHeader(kSigned);
    EXPECT_TRUE(wrapped.startsWith(u"X-Korvi-PGP: 0\r\nFrom: a@example.com\r\n"));
    EXPECT_TRUE(wrapped.endsWith(u"\r\nX-Korvi-PGP: 1\r\n"));
    // Extraction finds the marked block in the middle of other text and gives back the header
    // without the two marker lines. With the closing marker missing, as two lines below, it
    // returns nothing rather than a partial header.
    EXPECT_EQ(pgpReader().ExtractOriginalHeader(u"body\r\n"_s + wrapped + u"more"_s), headerPartOf(kSigned));
    EXPECT_TRUE(pgpReader().WrapOriginalHeader(u"\r\nno header"_s).isEmpty());
    EXPECT_TRUE(pgpReader().ExtractOriginalHeader(u"X-Korvi-PGP: 0\r\nFrom: a\r\n"_s).isEmpty());

    // The entity keeps only the content fields, so From and Subject go while the folded charset
    // line stays. The body loses its transport form: "..dot" becomes ".dot" and the lone "." that
    // ends the message is dropped.
    const QString stored
        = u"From: a\r\nContent-Type: text/plain;\r\n charset=us-ascii\r\n"
          "Content-Transfer-Encoding: 7bit\r\nSubject: s\r\n\r\n..dot\r\n.\r\n"_s;
    EXPECT_EQ(pgpReader().MakeMimeEntity(stored).toStdString(),
              std::string("Content-Type: text/plain;\r\n charset=us-ascii\r\n"
                          "Content-Transfer-Encoding: 7bit\r\n\r\n.dot\r\n"));
}

TEST(PgpMime, MergedEntityCannotBringOwnFields)
{
    // A copy, because the merge rewrites the text it is given.
    QString text = kEncrypted;
    EXPECT_FALSE(pgpReader().MergeDecryptedEntity(text));  // no PGP support installed
    InstallPgpDecryption(fakeDecrypt);
    ASSERT_TRUE(pgpReader().MergeDecryptedEntity(text));
    InstallPgpDecryption(nullptr);
    EXPECT_TRUE(text.startsWith(u"From: a@example.com\r\nContent-Type: text/plain; charset=us-ascii\r\n"));
    // The search starts with a line break because the renamed field still contains the old name;
    // only a line beginning with it would count as the program's own field.
    EXPECT_FALSE(text.contains(u"\r\nX-Korvi-Attachment-File:"));
    EXPECT_TRUE(text.contains(u"X-Korvi-Org-X-Korvi-Attachment-File: ../../secret"));
    QString notEncrypted = kSigned;
    EXPECT_FALSE(pgpReader().MergeDecryptedEntity(notEncrypted));
    EXPECT_EQ(notEncrypted, kSigned);
}

TEST(PgpMime, DecryptedBodyDecoding)
{
    // Starting from -1 shows that the call really stores a count of 0. The multipart text further
    // down comes back unchanged, since only a single-part body is decoded here.
    int count = -1;
    const QString text
        = u"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
          "5pel5pys\r\n"_s;
    EXPECT_EQ(pgpReader().DecodeDecryptedBody(text, &count, nullptr), u"日本");
    EXPECT_EQ(count, 0);
    const QString multipart = u"Content-Type: multipart/mixed; boundary=x\r\n\r\n--x--\r\n"_s;
    EXPECT_EQ(pgpReader().DecodeDecryptedBody(multipart, &count, nullptr), multipart);
}

TEST(PgpMime, AttachmentsAndTheFeatureSwitch)
{
    QTemporaryDir dir;
    const QString sig = dir.filePath(u"a.sig"_s);
    const QString asc = dir.filePath(u"b.asc"_s);
    // The armour line is written in lower case, so finding it in the lone .asc file below depends
    // on a comparison without case.
    for (const QString& path : {sig, asc}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("-----begin pgp signature-----\r\n");
    }
    ParsedMessageRecord record;
    record.attachmentCount = 2;
    record.attachmentPaths[0] = asc;
    record.attachmentPaths[1] = sig;
    EXPECT_TRUE(pgpReader().HasPgpAttachment(record, nullptr));
    record.attachmentPaths[1] = asc;  // a .asc among two is not read
    EXPECT_FALSE(pgpReader().HasPgpAttachment(record, nullptr));
    record.attachmentCount = 1;
    EXPECT_TRUE(pgpReader().HasPgpAttachment(record, nullptr));

    // The switch is off until the PGP support says it is available and EnPgpMime is on.
    {
        const ScopedSetting enPgpMime(EnPgpMime, 1);
        // Passing the message text instead of null brings the switch into play: the same record
        // that was accepted above is now refused until SetPgpAvailable. The state follows, from 10
        // for no PGP to 1 for encrypted.
        record.flags |= 0x20;
        EXPECT_FALSE(pgpReader().HasPgpAttachment(record, &kEncrypted));
        EXPECT_EQ(pgpReader().GetPgpState(record, kEncrypted), 10);
        SetPgpAvailable(true);
        EXPECT_TRUE(pgpReader().HasPgpAttachment(record, &kEncrypted));
        EXPECT_EQ(pgpReader().GetPgpState(record, kEncrypted), 1);
        SetPgpAvailable(false);
    }

    // Both switches are off again here, so this answer rests on the attachment and the message
    // alone.
    EXPECT_TRUE(pgpReader().IsArmouredCipherAttachment(record, kEncrypted));
    record.attachmentPaths[0] = sig;
    EXPECT_TRUE(pgpReader().IsSignedWithSigAttachment(record, kSigned));
    EXPECT_FALSE(pgpReader().VerifySignedBody(kSigned, record));
    EXPECT_FALSE(pgpReader().VerifySigAttachments(kSigned, record));
}
