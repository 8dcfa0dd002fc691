#pragma once
// Where the accounts' passwords live: in the desktop's keyring whenever it answers, otherwise in
// the program's files in the scrambled form they have always held. A password is never in both.
//
// A field whose password the keyring holds keeps kKeyringPasswordMarker in the file instead of a
// stored form. The marker begins with a unit that no stored form begins with (the scrambler's
// forms begin in 0x0001-0x007F, 0xFF80-0xFFFF or with its wide-form marker; the delivery
// password's with '*' or a base64 character), so an older reader takes it for a damaged form and
// reads an empty password: it asks at log-on, and never sees the secret, which is not in the file.
//
// The keyring's key names the account folder and the field, so two data folders, and two
// accounts of one, never share an entry. Every key is made by PasswordSecretKey.
//
// When the keyring cannot give a marked password back (no answer, refused, no keyring), the
// password reads as empty, so the user is asked at log-on as for an empty password; the key is
// then remembered for the program's run, and storing an empty password under it keeps the marker
// and the keyring's entry, so that nothing is lost. Storing a password under it ends that, and so
// does a keyring that answers that it holds nothing under the key: that secret is gone.

#include <QString>
#include <QStringView>

// Two "℗": neither unit begins a scrambled form nor is a base64 character, so both older readings
// (the scrambler's and the delivery password's base64) give an empty password.
inline constexpr QStringView kKeyringPasswordMarker = u"\u2117\u2117";

enum class PasswordField { Receive, News, SmtpAuth, Delivery, Dialup };

// "korvi/" + 16 hexadecimal digits of the account folder's absolute path + "/" + the folder's
// name + "/" + the field ("receive", "news", "smtp", "delivery", "dialup"). Empty for an empty
// folder: such a password stays in the file.
QString PasswordSecretKey(const QString& accountFolder, PasswordField field);

// A file's own form of a password and back.
using PasswordFileForm = QString (*)(const QString&);
QString ScrambledPasswordForm(const QString& password);
QString UnscrambledPasswordForm(const QString& stored);

// The text the file stores for a password. With a key, the keyring is tried first: the marker
// when it took the password; otherwise the file's form, and no copy stays in the keyring. An
// empty password is stored empty and its keyring entry removed.
QString StorePasswordField(const QString& key, const QString& password,
                           PasswordFileForm fileForm = ScrambledPasswordForm);
// The password of a stored text: the keyring's for the marker (empty when it cannot give it), the
// file form's reading otherwise.
QString LoadPasswordField(const QString& key, const QString& stored,
                          PasswordFileForm fromFile = UnscrambledPasswordForm);
