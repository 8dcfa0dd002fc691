/*
 * Keeps a message's source as a file of its own and hands back the header line that names it. Both
 * save functions prepare their text or bytes, then share one template that reserves a file, fills
 * it and builds the line. Every failure comes back as an empty string, so a caller can append the
 * result to a header unchecked.
 */
#include "mail/source_copies.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/global_locks.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_dates.h"
#include "platform/clock.h"

#include <QFile>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The counters the digit alphabet writes as one character.
constexpr int kDigitAlphabetSize = 36;

// The copy's bytes as one header line naming it.
QString SourceHeaderLine(const QString& relative)
{
    return QStringView(kSourceHeader).toString() + relative + u"\r\n"_s;
}

template <typename Text, typename Write>
QString SaveSourceCopy(const Text& text, Write write)
{
    // MakeSourceCopyPath takes this lock again on the same thread, so it has to be a recursive
    // one.
    std::lock_guard lock(SourceCopyLock);
    QString relative;
    const QString path = MakeSourceCopyPath(relative);
    if (path.isEmpty())
        return {};
    if (!write(path, text)) {
        // The file already exists, created empty when its name was chosen; removing it leaves no
        // partial copy behind.
        QFile::remove(path);
        return {};
    }
    return SourceHeaderLine(relative);
}

}  // namespace

QChar DigitAlphabetChar(int number)
{
    if (number >= 0 && number <= 9)
        return QChar(u'0' + number);
    if (number >= 10 && number < kDigitAlphabetSize)
        return QChar(u'a' + (number - 10));
    return u'$';
}

QString MakeSourceCopyPath(QString& relative)
{
    std::lock_guard lock(SourceCopyLock);
    const QString& root = DataFolders.sourceFolder;
    if (root.isEmpty())
        return {};
    const QDateTime now = platform::CurrentLocalDateTime();
    const QString monthFolder = now.toString(u"yyyyMM"_s) + u'/';
    if (!CreateFolderPath(root + monthFolder))
        return {};
    // Day 15 at 09:30:05 gives "f093005" after the month folder; day 31 gives 'v', so each day
    // fits one character.
    const QString stem = monthFolder + DigitAlphabetChar(now.date().day()) + now.toString(u"HHmmss"_s);
    for (int n = 0; n < kMaxSourceCopiesPerSecond; ++n) {
        // Counter 35 is "z" and 36 is "36", so no two counters share a name.
        const QString counter = n < kDigitAlphabetSize ? QString(DigitAlphabetChar(n)) : QString::number(n);
        const QString name = stem + counter + u".eml"_s;
        // NewOnly makes the test for a free name and its creation one step, also against another
        // process on the same data folder.
        QFile file(root + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            relative = name;
            return root + name;
        }
        // With no file of that name there, the open failed for another reason, which further
        // counters would not cure.
        if (!file.exists())
            return {};
    }
    return {};
}

QString SaveSourceCopyW(QStringView text, bool undoDots)
{
    const QString body = undoDots ? UndoDotStuffing(text.toString(), true) : text.toString();
    return SaveSourceCopy(body,
                          [](const QString& path, const QString& t) { return WriteWideBufferToFile(path, t, false); });
}

QString SaveSourceCopyA(QByteArrayView bytes, bool undoDots)
{
    const QByteArray body = undoDots ? UndoDotStuffingA(bytes.toByteArray(), true) : bytes.toByteArray();
    return SaveSourceCopy(body,
                          [](const QString& path, const QByteArray& b) { return WriteBufferToFile(path, b, false); });
}
