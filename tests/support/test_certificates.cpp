#include "test_certificates.h"

#include "child_process.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace peers {

namespace {

QStringList EcKey()
{
    return {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};
}

}  // namespace

bool RunOpenssl(const QStringList& arguments, const QString& folder, QString* error)
{
    QByteArray errors;
    if (RunProgram(u"openssl"_s, arguments, folder, nullptr, &errors))
        return true;
    if (error)
        *error = u"openssl "_s + arguments.join(u' ') + u": "_s + QString::fromLocal8Bit(errors);
    return false;
}

bool MakeTestCertificates(const QString& folder, TestCertificates* certificates, QString* error)
{
    const QDir dir(folder);
    QFile extensions(dir.filePath(u"server.ext"_s));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n"
                            "extendedKeyUsage=serverAuth\n")
               < 0) {
        if (error)
            *error = u"cannot write "_s + extensions.fileName();
        return false;
    }
    extensions.close();
    const bool made = RunOpenssl(QStringList{u"req"_s, u"-x509"_s} + EcKey()
                                     + QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s,
                                                   u"2"_s, u"-subj"_s, u"/CN=Throw-away interop authority"_s,
                                                   u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                                                   u"keyUsage=critical,keyCertSign,cRLSign"_s},
                                 folder, error)
                      && RunOpenssl(QStringList{u"req"_s} + EcKey()
                                        + QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s,
                                                      u"-subj"_s, u"/CN=localhost"_s},
                                    folder, error)
                      && RunOpenssl({u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s,
                                     u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-days"_s, u"2"_s, u"-out"_s,
                                     u"server.pem"_s, u"-extfile"_s, u"server.ext"_s},
                                    folder, error);
    if (!made)
        return false;
    certificates->caPem = dir.filePath(u"ca.pem"_s);
    certificates->serverPem = dir.filePath(u"server.pem"_s);
    certificates->serverKey = dir.filePath(u"server.key"_s);
    return true;
}

}  // namespace peers
