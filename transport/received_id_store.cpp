#include "transport/received_id_store.h"

#include "foundation/account_paths.h"
#include "foundation/paths.h"
#include "platform/file.h"
#include "transport/com_info.h"

#include <QDateTime>
#include <QtEndian>

namespace {

const QString kStoreFileName = QStringLiteral("readuidl.dat");

QByteArray ToUtf16Le(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString FromUtf16Le(const QByteArray& bytes)
{
    // A cut final byte is no character.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

bool ReplaceStore(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return false;
    const QByteArray bytes = ToUtf16Le(text);
    platform::FileReplacement replacement;
    return replacement.begin(path) && replacement.content().write(bytes.constData(), bytes.size())
           && replacement.commit();
}

// Appends to the store. A store whose last append was cut short is first closed: an odd final
// byte is dropped and a last line without its CR LF gets one, so the new lines stay whole.
bool AppendToStore(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return false;
    platform::File file;
    if (!file.open(path, platform::File::Mode::OpenReadWrite)) {
        if (file.error() != platform::FileError::NotFound || !file.open(path, platform::File::Mode::CreateReadWrite))
            return false;
    }
    qint64 length = file.length();
    if (length < 0)
        return false;
    if (length % 2 != 0) {
        if (!file.setLength(length - 1))
            return false;
        --length;
    }
    QString lines = text;
    if (length >= 2) {
        char last[4] = {};
        const qint64 tail = qMin<qint64>(length, 4);
        if (!file.seek(length - tail) || file.read(last + (4 - tail), tail) != tail)
            return false;
        const bool endsInCrLf = tail == 4 && qFromLittleEndian<quint16>(last) == u'\r'
                                && qFromLittleEndian<quint16>(last + 2) == u'\n';
        if (!endsInCrLf)
            lines.prepend(QStringLiteral("\r\n"));
    }
    const QByteArray bytes = ToUtf16Le(lines);
    return file.seek(length) && file.write(bytes.constData(), bytes.size());
}

}  // namespace

CReadManeger& TheReadManager()
{
    static CReadManeger manager;
    return manager;
}

QString CReadManeger::StorePath(const CComInfo* job)
{
    if (job == nullptr || job->accountFolder.isEmpty())
        return {};
    return job->accountFolder + kStoreFileName;
}

void CReadManeger::ParseLine(const QString& line, QString* id, qint64* time)
{
    const qsizetype blank = line.indexOf(u' ');
    *time = 0;
    if (blank < 0) {
        *id = line;
        return;
    }
    *id = line.left(blank);
    const QStringView timeText = QStringView(line).mid(blank + 1);
    for (QChar c : timeText) {
        if (c < u'0' || c > u'9')
            return;
    }
    bool ok = false;
    const qint64 value = timeText.toLongLong(&ok);
    // Digits beyond the 64-bit range are no time either.
    *time = ok ? value : 0;
}

int CReadManeger::Load(const CComInfo* job, QString* ids, qint64* times)
{
    const QString path = StorePath(job);
    if (path.isEmpty() || ids == nullptr || times == nullptr)
        return -1;
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) {
        const auto error = file.error();
        return (error == platform::FileError::NotFound || error == platform::FileError::BadPath) ? 0 : -1;
    }
    const qint64 length = file.length();
    if (length < 0 || length > kMaxStoreBytes)
        return -1;
    QByteArray bytes(length, Qt::Uninitialized);
    if (file.read(bytes.data(), length) != length)
        return -1;
    const QString text = FromUtf16Le(bytes);

    int count = 0;
    qsizetype start = 0;
    while (start < text.size() && count < kMaxEntries) {
        qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
        const qsizetype next = end < 0 ? text.size() : end + 2;
        if (end < 0)
            end = text.size();
        if (end > start) {
            ParseLine(text.mid(start, end - start), &ids[count], &times[count]);
            ++count;
        }
        start = next;
    }
    return count;
}

bool CReadManeger::Append(const CComInfo* job, const QString* ids, int count, bool append, bool stampNow)
{
    QString text;
    const QString stamp = stampNow ? u' ' + QString::number(QDateTime::currentSecsSinceEpoch()) : QString();
    for (int i = 0; ids != nullptr && i < count; ++i) {
        if (!ids[i].isEmpty())
            text += ids[i] + stamp + QStringLiteral("\r\n");
    }
    const QString path = StorePath(job);
    if (!append)
        return ReplaceStore(path, text);
    if (text.isEmpty())
        return true;
    return AppendToStore(path, text);
}

bool CReadManeger::Rewrite(const CComInfo* job, const QString* ids, const qint64* times, int count)
{
    QString text;
    for (int i = 0; ids != nullptr && i < count; ++i) {
        if (ids[i].isEmpty())
            continue;
        text += ids[i];
        if (times != nullptr && times[i] != 0)
            text += u' ' + QString::number(times[i]);
        text += QStringLiteral("\r\n");
    }
    return ReplaceStore(StorePath(job), text);
}

void CReadManeger::DeleteStore(int account)
{
    const QString folder = GetAccountFolderPath(account);
    if (!folder.isEmpty())
        DeleteFileQuietly(folder + kStoreFileName);
}
