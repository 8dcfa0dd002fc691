#include "foundation/password_store.h"

#include "foundation/password_scrambler.h"
#include "platform/secret_store.h"

#include <QCryptographicHash>
#include <QDir>

#include <mutex>
#include <set>

using namespace Qt::StringLiterals;

namespace {

QStringView FieldName(PasswordField field)
{
    switch (field) {
    case PasswordField::Receive:
        return u"receive";
    case PasswordField::News:
        return u"news";
    case PasswordField::SmtpAuth:
        return u"smtp";
    case PasswordField::Delivery:
        return u"delivery";
    case PasswordField::Dialup:
        return u"dialup";
    }
    return u"";
}

// Keys whose marked password the keyring could not give during this run.
struct UnreadKeys {
    std::mutex lock;
    std::set<QString> keys;
};

UnreadKeys& TheUnreadKeys()
{
    static UnreadKeys unread;
    return unread;
}

bool IsUnread(const QString& key)
{
    UnreadKeys& unread = TheUnreadKeys();
    std::lock_guard held(unread.lock);
    return unread.keys.contains(key);
}

void SetUnread(const QString& key, bool on)
{
    UnreadKeys& unread = TheUnreadKeys();
    std::lock_guard held(unread.lock);
    if (on)
        unread.keys.insert(key);
    else
        unread.keys.erase(key);
}

}  // namespace

QString PasswordSecretKey(const QString& accountFolder, PasswordField field)
{
    if (accountFolder.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(QDir(accountFolder).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256);
    return u"korvi/"_s + QString::fromLatin1(digest.left(8).toHex()) + u'/' + QDir(folder).dirName() + u'/'
           + FieldName(field).toString();
}

QString ScrambledPasswordForm(const QString& password)
{
    QString stored = password;
    ScrambleStoredPassword(stored);
    return stored;
}

QString UnscrambledPasswordForm(const QString& stored)
{
    QString password = stored;
    UnscrambleStoredPassword(password);
    return password;
}

QString StorePasswordField(const QString& key, const QString& password, PasswordFileForm fileForm)
{
    if (key.isEmpty())
        return fileForm(password);
    if (password.isEmpty()) {
        // Empty only because the keyring could not give it: the secret is still there.
        if (IsUnread(key))
            return kKeyringPasswordMarker.toString();
        platform::RemoveSecret(key);
        return {};
    }
    SetUnread(key, false);
    if (platform::WriteSecret(key, password) == platform::SecretResult::Done)
        return kKeyringPasswordMarker.toString();
    // The file holds it now; an entry that an earlier save left would be a second, older copy.
    platform::RemoveSecret(key);
    return fileForm(password);
}

QString LoadPasswordField(const QString& key, const QString& stored, PasswordFileForm fromFile)
{
    if (stored != kKeyringPasswordMarker)
        return fromFile(stored);
    if (key.isEmpty())
        return {};
    const platform::SecretAnswer answer = platform::ReadSecret(key);
    if (answer.result == platform::SecretResult::Done)
        return answer.secret;
    // A keyring that answers that it holds nothing has lost the secret for good; any other
    // failure may pass.
    SetUnread(key, answer.result != platform::SecretResult::NotFound);
    return {};
}
