#include "test_certificates.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace peers {

namespace {

QStringList EcKey()
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

}  // namespace

// Started with posix_spawn, not QProcess: Qt's child shares this process's memory until the exec
// and runs intercepted calls in it, which leaves the thread sanitizer blind to this thread's
// later locks; the C library's spawn makes no such calls.
bool RunOpenssl(const QStringList& arguments, const QString& folder, QString* error)
{
    const QByteArray errorFile = QDir(folder).filePath(QStringLiteral("openssl.err")).toLocal8Bit();
    std::vector<QByteArray> words{QByteArrayLiteral("openssl")};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray directory = folder.toLocal8Bit();
    posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (error) {
        QFile errors(QString::fromLocal8Bit(errorFile));
        const QByteArray text = errors.open(QIODevice::ReadOnly) ? errors.readAll() : QByteArray();
        *error = QStringLiteral("openssl ") + arguments.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(text);
    }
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
