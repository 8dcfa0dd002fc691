#pragma once
// What the PGP support lends the mail manager for PGP/MIME (RFC 3156): whether it is usable, and
// the decryption of a message text that the main window runs through the PGP program. The PGP
// support installs both at start-up; without them PGP is off and decryption fails. Verifying a
// signature is the PGP support's own work: the mail manager only recognises signed messages.
// The CMailManeger members for PGP/MIME are declared in mail/mail_manager.h.

#include <QString>

// Replaces the message text by its decrypted form; false when it could not be decrypted.
using PgpDecryptFunction = bool (*)(QString& messageText);

// The PGP availability flag; together with EnPgpMime it is the PGP feature switch.
void SetPgpAvailable(bool available);
bool IsPgpAvailable();
// True when PGP is available and EnPgpMime is on.
bool IsPgpFeatureOn();
// Installs the decryption (null removes it).
void InstallPgpDecryption(PgpDecryptFunction decrypt);
// The installed decryption of the text; false when none is installed or it fails.
bool DecryptTextWithPgp(QString& messageText);

// The companion source text of a ".sig" file in the same folder: the path without its extension
// + "_$org$_.txt" (the file DeleteSignatureOriginal removes with it). The store writes the signed
// part there; the outgoing assembly reads it back as UTF-16 for a PGP/MIME signed body.
QString GetPgpOriginalTextPath(const QString& sigPath);
