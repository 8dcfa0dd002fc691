#pragma once
// A throw-away certificate authority and a server certificate for "localhost" and 127.0.0.1
// signed by it, made with the openssl program at test time. Real servers started by the interop
// tests present the server certificate; the client under test trusts the authority through the
// socket's test-only extra trust list, so certificate checks stay on.

#include <QString>

namespace peers {

struct TestCertificates {
    QString caPem;      // the authority's certificate
    QString serverPem;  // the server's certificate
    QString serverKey;  // its private key (unencrypted PEM)
};

// Runs openssl with the arguments in folder; false with its error output in error when it failed.
bool RunOpenssl(const QStringList& arguments, const QString& folder, QString* error);

// Makes the files in folder (which must exist); false with the reason in error when openssl failed.
bool MakeTestCertificates(const QString& folder, TestCertificates* certificates, QString* error);

}  // namespace peers
