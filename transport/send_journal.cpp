#include "transport/send_journal.h"

#include "platform/file.h"

#include <QFile>

#include <cstdio>

namespace {

// identity TAB part LF, or identity TAB "C" LF for a stored copy; a removal is "!" TAB the
// positions TAB the identities LF, both lists separated by ",". Identities are hex digests with a
// "#" and a count, so they hold no tab, comma or line end.
constexpr char kCopyMark[] = "C";
constexpr char kRemovalMark[] = "!";

QByteArray LineOf(const QByteArray& identity, const QByteArray& what)
{
    return identity + '\t' + what + '\n';
}

}  // namespace

QByteArray SendJournalIdentity(const QByteArray& digest, QHash<QByteArray, int>& seen)
{
    if (digest.isEmpty())
        return {};
    return digest + '#' + QByteArray::number(++seen[digest]);
}

CSendJournal::CSendJournal() = default;
CSendJournal::~CSendJournal() = default;

void CSendJournal::ReadRemoval(const QByteArray& positions, const QByteArray& identities)
{
    QByteArray marks;
    for (const QByteArray& position : positions.split(',')) {
        bool ok = false;
        const int n = position.toInt(&ok);
        if (!ok || n < 0 || n >= kMaxRemovalPosition)
            return;  // a cut line
        if (marks.size() <= n)
            marks.resize(n + 1, '\0');
        marks[n] = 1;
    }
    pendingMarks_ = marks;
    pendingRemoved_.clear();
    for (const QByteArray& identity : identities.split(',')) {
        if (!identity.isEmpty())
            pendingRemoved_.insert(identity);
    }
}

void CSendJournal::Load(const QString& path)
{
    path_ = path;
    entries_.clear();
    pendingMarks_.clear();
    pendingRemoved_.clear();
    file_.reset();
    writeFailed_ = false;
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3 && fields[0] == kRemovalMark) {
            ReadRemoval(fields[1], fields[2]);
            continue;
        }
        if (fields.size() != 2 || fields[0].isEmpty() || fields[1].isEmpty())
            continue;  // the last line of a killed write may be cut
        Entry& entry = entries_[fields[0]];
        if (fields[1] == kCopyMark) {
            entry.copyStored = true;
            continue;
        }
        bool ok = false;
        const int part = fields[1].toInt(&ok);
        if (ok && part >= kSendJournalWhole)
            entry.parts.insert(part);
    }
}

bool CSendJournal::WasAccepted(const QByteArray& identity, int part) const
{
    const auto found = entries_.constFind(identity);
    return found != entries_.cend() && found->parts.contains(part);
}

bool CSendJournal::AnyAccepted(const QByteArray& identity) const
{
    const auto found = entries_.constFind(identity);
    return found != entries_.cend() && !found->parts.isEmpty();
}

bool CSendJournal::CopyStored(const QByteArray& identity) const
{
    const auto found = entries_.constFind(identity);
    return found != entries_.cend() && found->copyStored;
}

bool CSendJournal::NoteAccepted(const QByteArray& identity, int part)
{
    if (!Active() || identity.isEmpty() || !Append(LineOf(identity, QByteArray::number(part))))
        return false;
    entries_[identity].parts.insert(part);
    return true;
}

bool CSendJournal::NoteCopyStored(const QByteArray& identity)
{
    if (!Active() || identity.isEmpty() || !Append(LineOf(identity, kCopyMark)))
        return false;
    entries_[identity].copyStored = true;
    return true;
}

bool CSendJournal::Append(const QByteArray& line)
{
    if (writeFailed_)
        return false;
    if (!file_) {
        file_ = std::make_unique<platform::File>();
        if ((!file_->open(path_, platform::File::Mode::OpenReadWrite)
             && (file_->error() != platform::FileError::NotFound
                 || !file_->open(path_, platform::File::Mode::CreateReadWrite)))
            || file_->seekToEnd() < 0) {
            file_.reset();
            return false;
        }
    }
    // A write that failed half-way leaves a cut line, which the next read skips; nothing more is
    // written after it, so no later line can be glued to it.
    if (!file_->write(line.constData(), line.size())) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

bool CSendJournal::NoteRemoval(const QByteArray& marks, const QSet<QByteArray>& removed)
{
    if (!Active())
        return false;
    QByteArrayList positions;
    for (qsizetype n = 0; n < marks.size(); ++n) {
        if (marks[n] != 0)
            positions << QByteArray::number(n);
    }
    if (positions.isEmpty())
        return true;
    QByteArrayList identities(removed.cbegin(), removed.cend());
    identities.removeAll(QByteArray());
    // The journal is written only for identities; with none there is nothing to protect.
    if (entries_.isEmpty())
        return true;
    return Append(QByteArray(kRemovalMark) + '\t' + positions.join(',') + '\t' + identities.join(',') + '\n');
}

void CSendJournal::Finish(const QSet<QByteArray>& removed)
{
    if (!Active())
        return;
    file_.reset();
    for (const QByteArray& identity : removed)
        entries_.remove(identity);
    pendingMarks_.clear();
    pendingRemoved_.clear();
    if (entries_.isEmpty()) {
        QFile::remove(path_);
        return;
    }
    // The kept lines go into a new file that replaces the old one whole, so that a process killed
    // meanwhile leaves one or the other.
    QByteArray text;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        for (const int part : it->parts)
            text += LineOf(it.key(), QByteArray::number(part));
        if (it->copyStored)
            text += LineOf(it.key(), kCopyMark);
    }
    const QString fresh = path_ + QStringLiteral(".new");
    platform::File file;
    const bool written
        = file.open(fresh, platform::File::Mode::CreateReadWrite) && file.write(text.constData(), text.size());
    file.close();
    if (!written || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path_).constData()) != 0)
        QFile::remove(fresh);
}
