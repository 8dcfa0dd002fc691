#include "test_certificates.h"

#include "child_process.h"

#include <QDir>
#include <QFile>

namespace peers {

namespace {

QStringList EcKey()
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

}  // namespace

bool RunOpenssl(const QStringList& arguments, const QString& folder, QString* error)
{
    QByteArray errors;
    if (RunProgram(QStringLiteral("openssl"), arguments, folder, nullptr, &errors))
        return true;
    if (error)
        *error = QStringLiteral("openssl ") + arguments.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(errors);
    return false;
}

bool MakeTestCertificates(const QString& folder, TestCertificates* certificates, QString* error)
{
    const QDir dir(folder);
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n"
                            "extendedKeyUsage=serverAuth\n")
               < 0) {
        if (error)
            *error = QStringLiteral("cannot write ") + extensions.fileName();
        return false;
    }
    extensions.close();
    const bool made =
        RunOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + EcKey()
                       + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                     QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                     QStringLiteral("-subj"), QStringLiteral("/CN=Throw-away interop authority"),
                                     QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                     QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                   folder, error)
        && RunOpenssl(QStringList{QStringLiteral("req")} + EcKey()
                          + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                        QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
                      folder, error)
        && RunOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                       QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-extfile"),
                       QStringLiteral("server.ext")},
                      folder, error);
    if (!made)
        return false;
    certificates->caPem = dir.filePath(QStringLiteral("ca.pem"));
    certificates->serverPem = dir.filePath(QStringLiteral("server.pem"));
    certificates->serverKey = dir.filePath(QStringLiteral("server.key"));
    return true;
}

}  // namespace peers
