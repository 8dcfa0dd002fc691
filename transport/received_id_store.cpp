#include "transport/received_id_store.h"

#include "foundation/account_paths.h"
#include "foundation/global_locks.h"
#include "foundation/paths.h"
#include "platform/file.h"
#include "transport/com_info.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

const QString kStoreFileName = u"readuidl.dat"_s;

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
        // A link to nothing stands for a store that is lost, not for a new one.
        if (file.error() != platform::FileError::NotFound || QFileInfo(path).isSymLink()
            || !file.open(path, platform::File::Mode::CreateReadWrite))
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
        const bool endsInCrLf
            = tail == 4 && qFromLittleEndian<quint16>(last) == u'\r' && qFromLittleEndian<quint16>(last + 2) == u'\n';
        if (!endsInCrLf)
            lines.prepend(u"\r\n"_s);
    }
    const QByteArray bytes = ToUtf16Le(lines);
    return file.seek(length) && file.write(bytes.constData(), bytes.size());
}

// A character of the text after an id's blank: the time, or what counts as no time. The
// program writes only digits there; a letter is tolerated, a control character is no text.
bool IsRestCharacter(QChar c)
{
    return c >= u' ' && c.unicode() <= 0xFF;
}

// The entries of the store's text; false when a line is not an id line. Empty lines are
// skipped, and a CR left at a line's end by an append that was cut short is no part of it.
bool SplitEntries(const QString& text, std::vector<QString>* ids, std::vector<qint64>* times)
{
    ids->clear();
    times->clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u"\r\n"_s, start);
        const qsizetype next = end < 0 ? text.size() : end + 2;
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        start = next;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype blank = line.indexOf(u' ');
        if (!CReadManeger::IsStorableId(blank < 0 ? line : line.first(blank)))
            return false;
        for (QChar c : line.sliced(blank < 0 ? line.size() : blank)) {
            if (!IsRestCharacter(c))
                return false;
        }
        QString id;
        qint64 time = 0;
        CReadManeger::ParseLine(line.toString(), &id, &time);
        ids->push_back(id);
        times->push_back(time);
    }
    return true;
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

bool CReadManeger::IsStorableId(QStringView id)
{
    if (id.isEmpty())
        return false;
    for (QChar c : id) {
        if (c <= u' ' || c.unicode() > 0xFF)
            return false;
    }
    return true;
}

int CReadManeger::Load(const CComInfo* job, std::vector<QString>* ids, std::vector<qint64>* times)
{
    const QString path = StorePath(job);
    if (path.isEmpty() || ids == nullptr || times == nullptr)
        return -1;
    std::lock_guard lock(ReceivedIdStoreLock);
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) {
        const auto error = file.error();
        const bool missing = error == platform::FileError::NotFound || error == platform::FileError::BadPath;
        return missing && !QFileInfo(path).isSymLink() ? 0 : -1;
    }
    const qint64 length = file.length();
    if (length < 0 || length > kMaxStoreBytes)
        return -1;
    QByteArray bytes(length, Qt::Uninitialized);
    if (file.read(bytes.data(), length) != length)
        return -1;
    if (!SplitEntries(FromUtf16Le(bytes), ids, times))
        return -1;
    return int(ids->size());
}

bool CReadManeger::Append(const CComInfo* job, const QString* ids, int count, bool append, bool stampNow)
{
    QString text;
    const QString stamp = stampNow ? u' ' + QString::number(QDateTime::currentSecsSinceEpoch()) : QString();
    for (int i = 0; ids != nullptr && i < count; ++i) {
        if (IsStorableId(ids[i]))
            text += ids[i] + stamp + u"\r\n"_s;
    }
    const QString path = StorePath(job);
    std::lock_guard lock(ReceivedIdStoreLock);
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
        if (!IsStorableId(ids[i]))
            continue;
        text += ids[i];
        if (times != nullptr && times[i] != 0)
            text += u' ' + QString::number(times[i]);
        text += u"\r\n"_s;
    }
    std::lock_guard lock(ReceivedIdStoreLock);
    return ReplaceStore(StorePath(job), text);
}

bool CReadManeger::Forget(const CComInfo* job, const QSet<QString>& gone)
{
    if (gone.isEmpty())
        return true;
    // Held from the read to the rename, so that no append of another job falls in between.
    std::lock_guard lock(ReceivedIdStoreLock);
    std::vector<QString> ids;
    std::vector<qint64> times;
    const int count = Load(job, &ids, &times);
    if (count < 0)
        return false;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (gone.contains(ids[size_t(i)]))
            continue;
        ids[size_t(kept)] = std::move(ids[size_t(i)]);
        times[size_t(kept)] = times[size_t(i)];
        ++kept;
    }
    return kept == count || Rewrite(job, ids.data(), times.data(), kept);
}

void CReadManeger::DeleteStore(int account)
{
    const QString folder = GetAccountFolderPath(account);
    if (folder.isEmpty())
        return;
    std::lock_guard lock(ReceivedIdStoreLock);
    DeleteFileQuietly(folder + kStoreFileName);
}
