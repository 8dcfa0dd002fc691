// A mailbox that Dovecot wrote is imported: the corpus goes in through "doveadm save" after a
// message was saved and expunged, so that the file begins with Dovecot's folder-data message.
// Dovecot quotes nothing and counts each body in a Content-Length field, so its body lines that
// begin "From " (one of them behind an empty line) are text.
#include "mail/mailbox_import.h"

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "support/dovecot_server.h"
#include "support/mailbox_corpus.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs doveadm with the server's configuration; stdin from a file when given.
bool Doveadm(const peers::DovecotServer& dovecot, const QString& arguments, const QString& input, QString* error)
{
    QString command = u"doveadm -c '%1/dovecot.conf' %2"_s.arg(dovecot.Folder(), arguments);
    if (!input.isEmpty())
        command += u" < '%1'"_s.arg(input);
    QByteArray output, errors;
    const bool ok = peers::RunProgram(u"sh"_s, {u"-c"_s, command}, QString(), &output, &errors);
    if (!ok)
        *error = QString::fromUtf8(errors);
    return ok;
}

TEST(MailboxImportDovecot, DovecotWrittenMailboxImportsAsPythonReadsIt)
{
    QString why;
    if (!peers::DovecotServer::CanRun(&why))
        GTEST_SKIP() << why.toStdString();
    peers::DovecotServer dovecot;
    ASSERT_TRUE(dovecot.Start(&why)) << why.toStdString();
    ASSERT_TRUE(dovecot.AddUser(u"taro"_s, u"secret"_s));

    corpus::ImportEnvironment env;
    const ScopedSetting<int> caseSeparator(CaseMboxSeparator, 1);
    ASSERT_TRUE(corpus::Write(env.dir.path(), 0, &why)) << why.toStdString();
    const QJsonArray expected = corpus::Expected(env.dir.path());
    ASSERT_TRUE(Doveadm(dovecot, u"save -u taro"_s, env.dir.filePath(u"message-1.eml"_s), &why)) << why.toStdString();
    ASSERT_TRUE(Doveadm(dovecot, u"expunge -u taro mailbox INBOX all"_s, QString(), &why)) << why.toStdString();
    for (qsizetype n = 1; n <= expected.size(); ++n) {
        const QString message = env.dir.filePath(u"message-%1.eml"_s.arg(n));
        ASSERT_TRUE(Doveadm(dovecot, u"save -u taro"_s, message, &why)) << why.toStdString();
    }
    const QByteArray mbox = ReadAll(dovecot.MailboxPath(u"taro"_s));
    ASSERT_TRUE(mbox.contains("\nX-IMAP: ")) << "no folder-data message";
    ASSERT_TRUE(mbox.contains("\n\nFrom the start of a line\n"));  // unquoted, behind an empty line

    const QString folder = env.MakeFolder(u"dovecot"_s);
    ASSERT_TRUE(TheMailManager().ImportMessageFiles(dovecot.MailboxPath(u"taro"_s), kImportUnixMailbox, QString(),
                                                    folder, false));
    QStringList headers;
    corpus::ExpectFolderHolds(folder, expected, false, &headers);
    // Dovecot's own fields stay in the stored header.
    for (const QString& header : headers) {
        EXPECT_TRUE(header.contains(u"\r\nX-UID: "_s)) << header.toStdString();
        EXPECT_TRUE(header.contains(u"\r\nStatus: "_s)) << header.toStdString();
    }
}

}  // namespace
