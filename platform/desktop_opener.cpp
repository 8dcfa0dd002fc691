#include "platform/desktop_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// How far into a file the content tests look; a desktop entry may begin with comment lines.
constexpr qint64 kHeadBytes = 4096;
// How long the desktop's query tools may take to answer.
constexpr int kQueryMilliseconds = 5000;

bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

DesktopStarter& starter()
{
    static DesktopStarter current = startDetached;
    return current;
}

// A URL scheme of two characters or more, so that "C:" is never taken for one.
bool beginsWithScheme(const QString& target)
{
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]+:"_s);
    return scheme.match(target).hasMatch();
}

// The absolute path of an existing file or folder that may be handed on, else empty.
QString openablePath(const QString& path)
{
    // A line break in a name splits it for every line-based tool that may see it downstream.
    if (!path.startsWith(u'/') || HasControlCharacter(path))
        return {};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isDir() && IsProgramFile(path))
        return {};
    return info.absoluteFilePath();
}

QString localFileArgument(const QString& path)
{
    const QString absolute = openablePath(path);
    return absolute.isEmpty() ? QString() : QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded);
}

QStringList applicationFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + u"/.local/share"_s;
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = u"/usr/local/share:/usr/share"_s;
    QStringList folders;
    for (const QString& folder : (dataHome + u':' + dataDirs).split(u':', Qt::SkipEmptyParts))
        folders << folder + u"/applications/"_s;
    return folders;
}

// The Exec value of a desktop entry's main group.
QString execLine(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    bool mainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'['))
            mainGroup = line == u"[Desktop Entry]"_s;
        else if (mainGroup && line.startsWith(u"Exec="_s))
            return line.mid(5).trimmed();
    }
    return {};
}

// The program of an Exec line: its first word, quoted or not, found on the search path when it
// is not a path already. Only a line that gives the program nothing but options and the target
// counts: behind a launcher ("env A=1 browser", "flatpak run ...") the link would land where the
// launcher reads a command, so such a browser is left to the desktop's own handler.
QString execProgram(const QString& exec)
{
    QString program;
    QString rest;
    if (exec.startsWith(u'"')) {
        const qsizetype end = exec.indexOf(u'"', 1);
        if (end < 0)
            return {};
        program = exec.mid(1, end - 1);
        rest = exec.mid(end + 1);
    } else {
        program = exec.section(u' ', 0, 0);
        rest = exec.section(u' ', 1);
    }
    static const QRegularExpression fieldCode(u"^%[fFuU]$"_s);
    for (const QString& word : rest.split(u' ', Qt::SkipEmptyParts))
        if (!word.startsWith(u'-') && !fieldCode.match(word).hasMatch())
            return {};
    if (program.isEmpty())
        return {};
    if (program.startsWith(u'/'))
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

// The program of the desktop entry a query answered with (the first of a ";" list), looked up in
// the application folders; empty when there is none or its Exec line does not qualify.
QString desktopEntryProgram(QString entry)
{
    entry = entry.section(u';', 0, 0).trimmed();
    if (!entry.endsWith(u".desktop"_s) || entry.contains(u'/'))
        return {};
    // "vendor-app.desktop" may also lie as "vendor/app.desktop".
    QString vendorForm = entry;
    if (const qsizetype dash = entry.indexOf(u'-'); dash > 0)
        vendorForm[dash] = u'/';
    for (const QString& folder : applicationFolders()) {
        for (const QString& name : {entry, vendorForm}) {
            const QString exec = execLine(folder + name);
            if (!exec.isEmpty())
                return execProgram(exec);
        }
    }
    return {};
}

}  // namespace

QString RunDesktopTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kQueryMilliseconds) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(kQueryMilliseconds);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool HasControlCharacter(QStringView text)
{
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return true;
    return false;
}

bool IsFileTheDesktopWouldRun(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.permissions() & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;  // what cannot be looked at cannot be shown to be harmless
    QByteArray head = file.read(kHeadBytes);
    if (head.startsWith("\xef\xbb\xbf"))
        head.remove(0, 3);
    return head.startsWith(
               "\x7f"
               "ELF")
           || head.startsWith("#!") || head.startsWith("MZ") || head.contains("[Desktop Entry]");
}

bool HasProgramName(const QString& path)
{
    static const QStringList extensions
        = {u"exe"_s,  u"com"_s, u"bat"_s,         u"cmd"_s,      u"pif"_s,     u"scr"_s,  u"cpl"_s, u"msi"_s,
           u"msp"_s,  u"msc"_s, u"vbs"_s,         u"vbe"_s,      u"js"_s,      u"jse"_s,  u"wsf"_s, u"wsh"_s,
           u"ws"_s,   u"hta"_s, u"lnk"_s,         u"url"_s,      u"scf"_s,     u"inf"_s,  u"reg"_s, u"ps1"_s,
           u"psm1"_s, u"jar"_s, u"application"_s, u"gadget"_s,   u"sh"_s,      u"bash"_s, u"csh"_s, u"ksh"_s,
           u"zsh"_s,  u"run"_s, u"bin"_s,         u"appimage"_s, u"desktop"_s, u"py"_s,   u"pl"_s,  u"rb"_s};
    QString name = QFileInfo(path).fileName();
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && extensions.contains(name.mid(dot + 1).trimmed(), Qt::CaseInsensitive);
}

bool IsProgramFile(const QString& path)
{
    if (QFileInfo(path).isDir())
        return false;
    if (HasProgramName(path) || IsFileTheDesktopWouldRun(path))
        return true;
    // The desktop chooses its handler by this type. Its database marks the programs and scripts
    // it runs as kinds of "application/x-executable" (shell, Python, Perl, Ruby, JavaScript,
    // AppImage...); the launchers, Windows programs, Java archives and packages below start or
    // install programs of their own.
    static const QStringList programTypes = {
        u"application/x-executable"_s,
        u"application/x-desktop"_s,
        u"application/x-ms-dos-executable"_s,
        u"application/x-msdownload"_s,
        u"application/x-msi"_s,
        u"application/x-ms-shortcut"_s,
        u"application/x-java-archive"_s,
        u"application/x-java-jnlp-file"_s,
        u"application/vnd.debian.binary-package"_s,
        u"application/x-rpm"_s,
        u"application/vnd.flatpak"_s,
        u"application/vnd.flatpak.ref"_s,
        u"application/vnd.snap"_s,
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const QString& program : programTypes)
        if (type.inherits(program))
            return true;
    return false;
}

bool IsFileUrl(QStringView target)
{
    return target.startsWith(u"file:", Qt::CaseInsensitive);
}

QString LocalPathOfTarget(const QString& target)
{
    if (!IsFileUrl(target))
        return beginsWithScheme(target) ? QString() : target;
    if (HasControlCharacter(target))
        return {};
    // A link as a page's address shows it may hold blanks and other characters unescaped.
    QUrl url(target, QUrl::TolerantMode);
    // "file://server/share" names another machine's file; only this one's may be opened, and
    // "localhost" names this one.
    if (!url.isValid() || !url.isLocalFile()
        || (!url.host().isEmpty() && url.host().compare(u"localhost"_s, Qt::CaseInsensitive) != 0))
        return {};
    url.setHost(QString());
    const QString path = url.toLocalFile();
    if (!path.startsWith(u'/') || HasControlCharacter(path))
        return {};
    return path;
}

QString DesktopOpenArgument(const QString& target)
{
    if (target.isEmpty() || HasControlCharacter(target))
        return {};
    if (IsFileUrl(target)) {
        const QString path = LocalPathOfTarget(target);
        return path.isEmpty() ? QString() : localFileArgument(path);
    }
    if (beginsWithScheme(target))
        return QUrl(target, QUrl::StrictMode).isValid() ? target : QString();
    return localFileArgument(target);
}

bool OpenWithDesktop(const QString& target)
{
    const QString argument = DesktopOpenArgument(target);
    if (argument.isEmpty())
        return false;
    return starter()(u"xdg-open"_s, {argument});
}

bool OpenWithProgram(const QString& program, const QString& target)
{
    const QString argument = DesktopOpenArgument(target);
    if (program.isEmpty() || argument.isEmpty())
        return false;
    return starter()(program, {argument});
}

bool OpenFileWithProgram(const QString& program, const QString& path)
{
    const QString argument = openablePath(path);
    if (program.isEmpty() || argument.isEmpty())
        return false;
    return starter()(program, {argument});
}

DesktopStarter SetDesktopStarter(DesktopStarter next)
{
    DesktopStarter previous = starter();
    starter() = next ? std::move(next) : DesktopStarter(startDetached);
    return previous;
}

QString DefaultBrowserProgram()
{
    const QString entry = RunDesktopTool(u"xdg-settings"_s, {u"get"_s, u"default-web-browser"_s});
    if (entry.endsWith(u".desktop"_s))
        return desktopEntryProgram(entry);
    return DefaultProgramForMimeType(u"x-scheme-handler/http"_s);
}

QString DefaultProgramForMimeType(const QString& mimeType)
{
    if (mimeType.isEmpty())
        return {};
    return desktopEntryProgram(RunDesktopTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, mimeType}));
}

}  // namespace platform
