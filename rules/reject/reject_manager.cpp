/*
 * Holds a list of header rules, tests the headers of mails on the server against it and keeps a
 * log of the headers that were caught. ReadSpamRuleFile and WriteSpamRuleFile move the list
 * between memory and a file of UTF-16 lines. FilterServerMessages takes the fields out of a
 * header, finds the first fitting entry and hands back text that AppendToLog can store;
 * ImportLogToTrash cuts the log into separate messages again. RejectListLock covers the filtering
 * as well as the log's rewriting and its reading for the import.
 */
#include "rules/reject/reject_manager.h"

#include "editor/search/text_match.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "foundation/system_helpers.h"
#include "mail/mail_manager.h"
#include "platform/desktop_opener.h"
#include "transport/account_table.h"

#include <QFile>
#include <QtDebug>

using namespace Qt::StringLiterals;

// ---- The list and its file

void SpamRuleList::Reset(int n)
{
    count = std::clamp(n, 0, kMaxListEntries);
    entries = count > 0 ? std::make_unique<SpamRule[]>(size_t(count)) : nullptr;
}

// Grows the array by one element and ignores the rule when the list is full. rule must not refer
// to an element of this list, because the old elements are moved out before it is copied.
void SpamRuleList::Append(const SpamRule& rule)
{
    if (count >= kMaxListEntries)
        return;
    auto grown = std::make_unique<SpamRule[]>(size_t(count + 1));
    for (int i = 0; i < count; ++i)
        grown[size_t(i)] = std::move(entries[size_t(i)]);
    grown[size_t(count)] = rule;
    entries = std::move(grown);
    ++count;
}

void SpamRuleList::RemoveAt(int index)
{
    if (index < 0 || index >= count)
        return;
    // The array keeps its size, so only elements below count are valid: removing index 0 of 3
    // moves two down and leaves the last slot unused.
    for (int i = index; i + 1 < count; ++i)
        entries[size_t(i)] = std::move(entries[size_t(i + 1)]);
    if (--count == 0)
        entries.reset();
}

namespace {

// One line in the written form: an item digit 0-4, a TAB, the text, a TAB, the decimal count.
// Anything else is not something the program wrote; read as the loose form would read it, a line
// of garbage turns into an empty "From:" entry, which would delete on the server every mail that
// lacks a From field.
bool ParseListLine(QStringView line, SpamRule* rule)
{
    if (line.size() < 3 || line[0] < u'0' || line[0] >= QChar(u'0' + SpamItemCount) || line[1] != u'\t')
        return false;
    const QStringView rest = line.mid(2);
    const qsizetype tab = rest.indexOf(u'\t');
    if (tab < 0)
        return false;
    bool countOk = false;
    const int hits = rest.mid(tab + 1).toInt(&countOk);
    rule->item = line[0].unicode() - u'0';
    rule->text = rest.first(tab).toString();
    // A count that is negative or no number becomes 0; the entry is kept all the same.
    rule->hitCount = countOk && hits > 0 ? hits : 0;
    return true;
}

}  // namespace

void ReadSpamRuleFile(const QString& path, SpamRuleList* list)
{
    list->Reset(0);
    qint64 fileSize = 0;
    const ByteBuffer bytes = ReadFileHeadToBuffer(path, kMaxListFileChars * 2, &fileSize, false, true);
    if (!bytes || bytes.length() == 0)
        return;
    const QString text(reinterpret_cast<const QChar*>(bytes.data()), bytes.length() / 2);
    const QStringList lines = text.split(u"\r\n"_s);
    std::vector<SpamRule> rules;
    int skipped = 0;
    // The limit counts lines, blank and unreadable ones included. A written file ends in a line
    // end, so split gives an empty last piece, which must not count as unreadable.
    for (qsizetype i = 0; i < lines.size() && i < kMaxListEntries; ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        SpamRule rule;
        if (ParseListLine(line, &rule))
            rules.push_back(std::move(rule));
        else
            ++skipped;
    }
    if (skipped > 0) {
        qWarning().noquote() << u"%1: %2 unreadable lines skipped; the file is kept as %1.bad"_s.arg(path).arg(skipped);
        // The next save writes only the rules that were read, so the copy keeps the skipped lines.
        // QFile::copy does not overwrite, hence the removal of an older copy first.
        QFile::remove(path + u".bad"_s);
        QFile::copy(path, path + u".bad"_s);
    }
    list->Reset(int(rules.size()));
    for (int i = 0; i < list->count; ++i)
        list->entries[size_t(i)] = std::move(rules[size_t(i)]);
}

bool WriteSpamRuleFile(const QString& path, const SpamRuleList& list)
{
    // An empty list is stored as no file, and a file already gone counts as success.
    if (list.count == 0)
        return !QFile::exists(path) || QFile::remove(path);
    QString text;
    for (int i = 0; i < list.count; ++i) {
        const SpamRule& rule = list.entries[size_t(i)];
        // The text must hold no tab or line end, because the reader takes them as separators.
        text += QString::number(rule.item) + u'\t' + rule.text + u'\t' + QString::number(rule.hitCount) + u"\r\n"_s;
    }
    return WriteWideBufferToFile(path, text, false);
}

int MatchFirstEntry(SpamRuleList& list, const std::array<QString, SpamItemCount>& values)
{
    for (int i = 0; i < list.count; ++i) {
        SpamRule& rule = list.entries[size_t(i)];
        if (CRejectManager::MatchEntry(rule.item, rule.text, values)) {
            ++rule.hitCount;
            return i;
        }
    }
    return -1;
}

// ---- The reject list

CRejectManager& TheRejectManager()
{
    static CRejectManager manager;
    return manager;
}

QString CRejectManager::ListPath() const
{
    return DataFolders.templateFolder + QString::fromUtf16(kRejectListFileName);
}

QString CRejectManager::LogPath()
{
    return DataFolders.filterLogFolder + QString::fromUtf16(kRejectLogFileName);
}

void CRejectManager::LoadList()
{
    ReadSpamRuleFile(ListPath(), &list);
}

bool CRejectManager::SaveList()
{
    return WriteSpamRuleFile(ListPath(), list);
}

void CRejectManager::ResetEntries(int n)
{
    list.Reset(n);
}

bool CRejectManager::MatchEntry(int item, const QString& text, const std::array<QString, SpamItemCount>& values)
{
    if (item < 0 || item >= SpamItemCount)
        return false;
    const QString& value = values[size_t(item)];
    // An absent field fits only an entry with empty text, and a present field never does. So an
    // empty entry for the subject catches mail without a subject and no other.
    if (value.isEmpty())
        return text.isEmpty() && item <= SpamItemSubject;  // an empty entry catches a missing field
    if (text.isEmpty())
        return false;
    QString copy = value;
    if (ViewByEuc != 0)
        ConvertEucLikeText(copy);
    // The options travel with the call: receive threads test entries side by side.
    const FindOptions plainNoCase;
    return FindWithOptions(copy, text, plainNoCase, true) != nullptr;
}

bool CRejectManager::FilterServerMessages(const QString& headerText, QString* logText)
{
    // Held to the end because matching raises hit counts in the shared list.
    CCriticSec lock(RejectListLock);
    if (list.count == 0 || headerText.isEmpty())
        return false;
    CMailManeger& mail = TheMailManager();
    QString header = mail.GetHeaderPart(headerText, true);
    if (header.isEmpty())
        header = headerText;  // a head without its blank line is all header
    std::array<QString, SpamItemCount> values;
    mail.GetFilterFields(header + u"\r\n"_s, &values);
    if (MatchFirstEntry(list, values) < 0)
        return false;
    if (logText != nullptr)
        *logText = header + QString::fromUtf16(kRejectLogEntryEnd);
    return true;
}

// One KB counts as 1024 characters, not bytes, so a limit of 64 allows 65536 characters, or 131072
// bytes. Widening before the multiplication avoids an int overflow.
qsizetype RejectLogMaxChars(int maxKb)
{
    return qsizetype(maxKb) * 1024;
}

void CRejectManager::AppendToLog(const QString& text)
{
    CCriticSec lock(RejectListLock);
    const QString path = LogPath();
    const qsizetype limit = RejectLogMaxChars(RejectLogFileMaxKb);
    // The new text goes in front, so the log runs from newest to oldest and the cut below takes
    // the oldest.
    QString whole = text;
    qint64 size = 0;
    const ByteBuffer old = ReadFileHeadToBuffer(path, qint64(limit) * 2 * 2, &size, false, true);
    if (old && old.length() > 0)
        whole += QStringView(reinterpret_cast<const QChar*>(old.data()), old.length() / 2);
    if (whole.size() > limit) {
        // Cut behind the last line end inside the limit, so the oldest entry falls off whole.
        const qsizetype lineEnd = QStringView(whole).first(limit).lastIndexOf(u"\r\n");
        // With a limit of 1024 and the last line end at 1000, 1002 characters remain, line end
        // included; with no line end the cut falls at the limit itself.
        whole.truncate(lineEnd >= 0 ? lineEnd + 2 : limit);
    }
    WriteWideBufferToFile(path, whole, false);
}

namespace {
QString rejectLogViewer;
}

QString SetRejectLogViewer(const QString& program)
{
    return std::exchange(rejectLogViewer, program);
}

bool CRejectManager::ShowLog()
{
    const QString path = LogPath();
    // The log holds headers from outside: it goes to a text viewer, never to the desktop's opener,
    // which would pick a program by the file's name or content (or run it).
    QString viewer;
    if (QFile::exists(path))
        viewer = !rejectLogViewer.isEmpty() ? rejectLogViewer : platform::DefaultProgramForMimeType(u"text/plain"_s);
    // viewer is still empty when there is no log, so a missing log, a missing viewer and a failed
    // start all end in the beep.
    if (viewer.isEmpty() || !platform::OpenFileWithProgram(viewer, path)) {
        MessageBeep();
        return false;
    }
    return true;
}

// Returns the number of messages stored, or -1 when the log is empty or unreadable. The log is not
// emptied here, so a second call stores the same headers again.
int CRejectManager::ImportLogToTrash()
{
    QString log;
    {
        // Released before the messages are stored, so filtering does not wait for the writes to
        // the mail folder.
        CCriticSec lock(RejectListLock);
        qint64 size = 0;
        const ByteBuffer bytes
            = ReadFileHeadToBuffer(LogPath(), qint64(RejectLogMaxChars(2048)) * 4, &size, false, false);
        if (bytes)
            log = QString(reinterpret_cast<const QChar*>(bytes.data()), bytes.length() / 2);
    }
    if (log.isEmpty()) {
        MessageBeep();
        return -1;
    }
    int stored = 0;
    CMailManeger& mail = TheMailManager();
    for (const QString& part : log.split(QString::fromUtf16(kRejectLogSeparator), Qt::SkipEmptyParts)) {
        const QString message = part.trimmed().isEmpty() ? QString() : part + u"\r\n"_s;
        if (!message.isEmpty() && mail.SaveMessageToFolder(nullptr, message, CurrentFolderSet.trash, 0, nullptr) > 0)
            ++stored;
    }
    return stored;
}

bool IsRejectActive(bool filterScheduledNow)
{
    // Mode 0 allows rejecting at all times, mode 1 only while filterScheduledNow is true, and
    // other modes not at all; the list must be in use as well.
    const bool modeAllows = RejectMode == 0 || (RejectMode == 1 && filterScheduledNow);
    return modeAllows && TheRejectManager().list.InUse();
}
