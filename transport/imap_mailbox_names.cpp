#include "transport/imap_mailbox_names.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "mail/account_flags.h"
#include "mail/folder_paths.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct EscapeCode {
    QChar character;
    QStringView code;
};

// In the order they are applied. None of the codes holds one of the ten characters.
constexpr std::array<EscapeCode, 10> kEscapeCodes = {{
    {u':', u"_c$o$l#_"},
    {u',', u"_c$o$m#_"},
    {u';', u"_s$e$m#_"},
    {u'*', u"_a$s$t#_"},
    {u'?', u"_q$u$e#_"},
    {u'"', u"_q$u$o#_"},
    {u'<', u"_l$b$r#_"},
    {u'>', u"_r$b$r#_"},
    {u'|', u"_v$e$r#_"},
    {u' ', u"_s$p$a#_"},
}};

// Delimiter texts that match no character: every code is applied.
constexpr QStringView kNoDelimiter = u"////////";

// The codes as texts, for QString's replace and concatenation.
const QString kBackslashCode = kBackslashEscape.toString();
const QString kSlashCode = kSlashEscape.toString();
const QString kMarker = kClashMarker.toString();
const QString kStatusExtension = kStatusFileExtension.toString();

bool IsBase64Char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u',';
}

// One base64 run (without '&' and '-') as UTF-16 units; false when it does not decode into a
// whole number of units.
bool DecodeRun(QStringView run, QString* out)
{
    QByteArray base64 = run.toLatin1();
    base64.replace(',', '/');
    while (base64.size() % 4 != 0)
        base64.append('=');
    const auto result = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& units = result.decoded;
    if (!result || units.isEmpty() || units.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i + 1 < units.size(); i += 2)
        out->append(QChar(char16_t((uchar(units[i]) << 8) | uchar(units[i + 1]))));
    return true;
}

// The relative paths (with extension, '/' between levels) of the folders of the current account
// that never mirror a server mailbox under their own name.
QStringList SpecialFolderPaths()
{
    const AccountFolderSet& set = CurrentFolderSet;
    QStringList paths;
    for (const QString* path : {&set.inbox, &set.sent, &set.waiting, &set.drafts, &set.trash}) {
        if (!set.account.isEmpty() && path->startsWith(set.account))
            paths.append(path->mid(set.account.size()));
    }
    const auto& names = DefaultAccountOptions.folderNames;
    for (const int index : {kImportFolderNameIndex, kRemoteFolderNameIndex}) {
        const QString& name = names[size_t(index)];
        paths.append((name.isEmpty() ? kBuiltInFolderNames[size_t(index)].toString() : name) + kStatusExtension);
    }
    paths.append(GetReserveBoxPath());
    return paths;
}

QString WithoutExtension(const QString& relativePath)
{
    return relativePath.endsWith(kStatusExtension) ? relativePath.chopped(kStatusExtension.size()) : relativePath;
}

bool ContainsEscapeCode(const QString& name)
{
    for (const EscapeCode& e : kEscapeCodes) {
        if (name.contains(e.code, Qt::CaseInsensitive))
            return true;
    }
    return name.contains(kBackslashCode, Qt::CaseInsensitive) || name.contains(kSlashCode, Qt::CaseInsensitive);
}

// Why a local relative name cannot be a folder inside the account folder; empty when it can.
QString UnsafeLocalName(const QString& local)
{
    if (local.size() > kMaxLocalImapNameChars)
        return u"name too long"_s;
    for (QChar c : local) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return u"control character in name"_s;
    }
    for (QStringView level : QStringView(local).split(u'/')) {
        if (level.isEmpty())
            return u"empty level in name"_s;
        if (level == u"." || level == u"..")
            return u"dot level in name"_s;
        if (level.toUtf8().size() > kMaxLocalImapLevelBytes)
            return u"level too long"_s;
    }
    return {};
}

// Backslash, '/' (unless the delimiter) and the ten characters of a server text as escape codes.
QString EscapeServerText(const QString& text, QChar delimiter)
{
    QString escaped = text;
    if (delimiter != u'\\')
        escaped.replace(u'\\', kBackslashCode);
    if (delimiter != u'/')
        escaped.replace(u'/', kSlashCode);
    return EscapeFolderName(escaped, QStringView(&delimiter, 1));
}

// The mapping of ImapLocalPathOfServerPath without its safety checks.
QString MapServerName(const QString& name, QChar delimiter, const QString& mailDirectory)
{
    QString local = EscapeServerText(name, delimiter);
    if (!mailDirectory.isEmpty()) {
        // The directory is compared in its escaped form, as the name now is.
        const QString prefix = EscapeServerText(
            mailDirectory.endsWith(delimiter) ? mailDirectory : mailDirectory + delimiter, delimiter);
        if (local.startsWith(prefix, Qt::CaseInsensitive))
            local.remove(0, prefix.size());
    }
    local.replace(delimiter, u'/');
    const QString withExtension = local + kStatusExtension;
    for (const QString& special : SpecialFolderPaths()) {
        if (withExtension.compare(special, Qt::CaseInsensitive) == 0)
            return kMarker + local;
    }
    return local;
}

}  // namespace

QString EncodeMailboxName(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t u = text[i].unicode();
        if (u == u'&') {
            out += u"&-";
            ++i;
        } else if (u >= 0x20 && u <= 0x7E) {
            out += QChar(u);
            ++i;
        } else {
            QByteArray units;
            while (i < text.size() && (text[i].unicode() < 0x20 || text[i].unicode() > 0x7E)) {
                units.append(char(text[i].unicode() >> 8));
                units.append(char(text[i].unicode() & 0xFF));
                ++i;
            }
            QByteArray base64 = units.toBase64(QByteArray::OmitTrailingEquals);
            base64.replace('/', ',');
            out += u'&' + QString::fromLatin1(base64) + u'-';
        }
    }
    return out;
}

int DecodeModifiedUtf7(QStringView encoded, QChar* out, int outSize)
{
    QString decoded;
    qsizetype i = 0;
    while (i < encoded.size()) {
        const QChar c = encoded[i];
        if (c.unicode() >= 0x80)
            return -1;  // raw 8-bit: not a name in modified UTF-7
        if (c != u'&') {
            decoded += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < encoded.size() && IsBase64Char(encoded[end]))
            ++end;
        // Every run ends in '-'; "&-" stands for '&'.
        if (end >= encoded.size() || encoded[end] != u'-')
            return -1;
        if (end == i + 1)
            decoded += u'&';
        else if (!DecodeRun(encoded.sliced(i + 1, end - i - 1), &decoded))
            return -1;
        i = end + 1;
    }
    if (decoded.size() > outSize)
        return -1;
    std::copy(decoded.cbegin(), decoded.cend(), out);
    return int(decoded.size());
}

QString ImapDecodeServerName(QStringView name)
{
    if (name.isEmpty())
        return {};
    std::vector<QChar> buffer(size_t(name.size()) * 2 + 1024);
    const int n = DecodeModifiedUtf7(name, buffer.data(), int(buffer.size()));
    if (n <= 0)
        return {};
    QString decoded(buffer.data(), n);
    // Only the one encoded form of a name is taken (no printable ASCII inside a run, no split
    // runs, whole surrogate pairs): another form would give a second server name for the same
    // local folder, and work meant for one mailbox would reach the other.
    if (!QStringView(decoded).isValidUtf16() || EncodeMailboxName(decoded) != name)
        return {};
    return decoded;
}

QString ApplyMailDirectory(const QString& name, QChar delimiter, const QString& mailDirectory)
{
    if (mailDirectory.isEmpty())
        return name;
    if (EnUnderInbox == 0) {
        constexpr QStringView inbox = u"INBOX";
        if (name.compare(inbox, Qt::CaseInsensitive) == 0
            || (name.size() > inbox.size() && name.startsWith(inbox, Qt::CaseInsensitive)
                && name[inbox.size()] == delimiter))
            return name;
    }
    return mailDirectory.endsWith(delimiter) ? mailDirectory + name : mailDirectory + delimiter + name;
}

bool IsSingleCharText(QChar c, QStringView text)
{
    return text.size() == 1 && text[0] == c;
}

QString EscapeFolderName(const QString& name, QStringView delimiter)
{
    QString out = name;
    for (const EscapeCode& e : kEscapeCodes) {
        if (!IsSingleCharText(e.character, delimiter))
            out.replace(e.character, e.code.toString());
    }
    return out;
}

QString UnescapeFolderName(const QString& name, QStringView delimiter, bool quote)
{
    QString out = name;
    for (const EscapeCode& e : kEscapeCodes) {
        if (IsSingleCharText(e.character, delimiter))
            continue;
        if (quote && e.character == u'"')
            out.replace(e.code.toString(), u"\\\""_s, Qt::CaseInsensitive);
        else
            out.replace(e.code.toString(), e.character, Qt::CaseInsensitive);
    }
    return out;
}

QString ImapLocalPathOfServerPath(const QString& name, QChar delimiter, const QString& mailDirectory, QString* refusal)
{
    auto refuse = [refusal](const QString& reason) {
        if (refusal != nullptr)
            *refusal = reason;
        return QString();
    };
    if (name.isEmpty())
        return refuse(u"empty name"_s);
    // A name that already holds an escape code would come back from its folder with the code
    // turned into a character: another mailbox.
    if (ContainsEscapeCode(name))
        return refuse(u"name holds an escape code"_s);
    const QString local = MapServerName(name, delimiter, mailDirectory);
    const QString unsafe = UnsafeLocalName(local);
    if (!unsafe.isEmpty())
        return refuse(unsafe);
    // The folder must lead back to this very mailbox (a name outside the mail directory, or one
    // that looks like a marked special folder, would not).
    if (ImapServerPathOfLocalName(local, delimiter, mailDirectory, false) != name)
        return refuse(u"name does not map back to itself"_s);
    if (refusal != nullptr)
        refusal->clear();
    return local;
}

QString ImapServerPathOfLocalName(const QString& relativeName, QChar delimiter, const QString& mailDirectory,
                                  bool forQuoting)
{
    QString name = relativeName;
    for (const QString& special : SpecialFolderPaths()) {
        // Without regard to case, as the marker was put in front.
        if (name.compare(kMarker + WithoutExtension(special), Qt::CaseInsensitive) == 0) {
            name.remove(0, kMarker.size());
            break;
        }
    }
    name.replace(u'/', delimiter);
    if (delimiter != u'/')
        name.replace(kSlashCode, u"/"_s, Qt::CaseInsensitive);
    if (delimiter != u'\\')
        name.replace(kBackslashCode, u"\\"_s, Qt::CaseInsensitive);
    name = UnescapeFolderName(name, QStringView(&delimiter, 1), false);
    name = ImapServerNameOf(name, delimiter, mailDirectory);
    if (forQuoting) {
        name.replace(u'\\', u"\\\\"_s);
        name.replace(u'"', u"\\\""_s);
    }
    return name;
}

QString ImapClashName(const QString& folderPath)
{
    const QString relative = GetFolderPathInAccount(folderPath);
    return relative.isEmpty() ? QString() : kMarker + GetPathWithoutExtension(relative);
}

QString ImapServerNameOf(const QString& name, QChar delimiter, const QString& mailDirectory)
{
    return ApplyMailDirectory(name, delimiter, mailDirectory);
}

namespace {

bool IsImapAccountFolder(const QString& folderPath)
{
    const CAccountManeger& accounts = TheAccountManager();
    const int index = accounts.GetAccountIndexOfFolder(folderPath);
    return index >= 0 && accounts.HasAccountFlag(index, kFlagImap4);
}

}  // namespace

QString ServerNameOfFolderPath(const QString& folderPath, const QString& fileTitle)
{
    if (!IsImapAccountFolder(folderPath))
        return {};
    QString name = fileTitle;
    name.replace(kBackslashCode, u"\\"_s, Qt::CaseInsensitive);
    name.replace(kSlashCode, u"/"_s, Qt::CaseInsensitive);
    name = UnescapeFolderName(name, kNoDelimiter, false);
    return name == fileTitle ? QString() : name;
}

QString FolderPathOfServerName(const QString& folderPath, const QString& name)
{
    if (!IsImapAccountFolder(folderPath))
        return {};
    QString escaped = name;
    escaped.replace(u'\\', kBackslashCode);
    escaped.replace(u'/', kSlashCode);
    escaped = EscapeFolderName(escaped, kNoDelimiter);
    return escaped == name ? QString() : escaped;
}
