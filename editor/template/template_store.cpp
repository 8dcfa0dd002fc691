/*
 * Reads and writes the user's fixed texts as plain files in the template folder. One set of
 * helpers does the work for all six kinds, steered by a constant record with the kind's file names
 * and limits; the public methods only pair a record with its list or title. Index and content
 * files are handled apart: saving a list writes no content, and writing or deleting a content
 * leaves the list alone. Loading an index sets its unreadIndex flag, which the next save consults,
 * so the two must be given the same list.
 */
#include "editor/template/template_store.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/paths.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"

#include <QtEndian>

#include <cstring>
#include <span>

namespace {

// What differs between the kinds on disk. It is local to this file and distinct from the dialogs'
// struct of the same name; with template_dialog.h included here the unqualified name would be
// ambiguous.
struct TemplateKind {
    QStringView indexFile;
    QStringView extension;
    // Counted in bytes of the whole index file, while contentLimit counts UTF-16 units.
    qint64 indexReadLimit;
    qsizetype contentLimit;
};

constexpr TemplateKind kSubjectKind{kSubjectIndexFile, kSubjectExtension, kLargeIndexReadLimit, kSubjectContentLimit};
constexpr TemplateKind kBodyKind{kBodyIndexFile, kBodyExtension, kLargeIndexReadLimit, kBodyContentLimit};
constexpr TemplateKind kSignatureKind{kSignatureIndexFile, kSignatureExtension, kSmallIndexReadLimit,
                                      kSignatureContentLimit};
constexpr TemplateKind kReplyHeaderKind{kReplyHeaderIndexFile, kReplyHeaderExtension, kSmallIndexReadLimit,
                                        kReplyHeaderContentLimit};
constexpr TemplateKind kExtraHeaderKind{kExtraHeaderIndexFile, kExtraHeaderExtension, kSmallIndexReadLimit,
                                        kExtraHeaderContentLimit};
constexpr TemplateKind kForwardHeaderKind{kForwardHeaderIndexFile, kForwardHeaderExtension, kSmallIndexReadLimit,
                                          kForwardHeaderContentLimit};

// The size of the count that opens an index file; the first title starts right behind it.
constexpr qsizetype kCountBytes = 4;

// Folder and name are joined as they stand, so templateFolder has to end with a separator. The
// empty path returned for an unset folder is taken by load and save as "do nothing"; a bare file
// name would point into the current directory.
QString IndexPath(const TemplateKind& kind)
{
    if (DataFolders.templateFolder.isEmpty())
        return {};
    return DataFolders.templateFolder + kind.indexFile.toString();
}

// The content file of a title, or empty when the title does not name a file of the template
// folder. Titles come back from an index file that anyone may have written, so a separator, a
// ".." or a NUL in one must never reach a file elsewhere.
QString ContentPath(const TemplateKind& kind, const QString& title)
{
    // The name is checked before the extension is added, and FileInsideFolder then judges the
    // complete path. An empty result makes all three content operations stop.
    if (!IsValidFileName(title))
        return {};
    return FileInsideFolder(DataFolders.templateFolder, title + kind.extension.toString());
}

// Count and titles are touched only once the stored count has been accepted, so each earlier
// return leaves the list as it was. Example: a count of 3 followed by "a", NUL, "b", NUL, "c" is
// 14 bytes and gives 5 units; the third title has no NUL, so two titles are kept and one beep
// sounds.
void LoadIndex(const TemplateKind& kind, int& count, std::span<QString> titles, bool& unread)
{
    const QString path = IndexPath(kind);
    if (path.isEmpty())
        return;
    // An index that is there but gives no list (too large, cut before its count, a count over the
    // capacity) is remembered, so that saving an empty list cannot replace the user's titles.
    unread = FileExists(path);
    const ByteBuffer bytes = ReadWholeFileToBuffer(path, kind.indexReadLimit, false, false);
    if (!bytes)
        return;
    if (bytes.length() < kCountBytes) {
        platform::RefusalBeep();
        return;
    }
    // Compared as unsigned, so a count with its top bit set is over the capacity instead of
    // turning negative.
    const quint32 stored = qFromLittleEndian<quint32>(bytes.data());
    if (stored > quint32(titles.size())) {
        platform::RefusalBeep();
        return;
    }
    // From here on the index counts as read, even when titles are dropped below.
    unread = false;
    // Rounds down, so an odd byte at the end of the file is ignored.
    const qsizetype units = (bytes.length() - kCountBytes) / 2;
    QString text(units, Qt::Uninitialized);
    std::memcpy(text.data(), bytes.data() + kCountBytes, size_t(units) * 2);
    const QStringView data = QStringView(text);

    // Runs apart from i, so that the accepted titles close up over the dropped ones.
    int kept = 0;
    bool faulty = false;
    qsizetype start = 0;
    for (quint32 i = 0; i < stored; ++i) {
        // Also gives -1 when start has reached the end, which is how a count larger than the
        // titles present is noticed.
        const qsizetype end = data.indexOf(QChar(0), start);
        if (end < 0) {
            faulty = true;
            break;
        }
        const QString title = data.sliced(start, end - start).toString();
        // Moved on before the title is checked, so that a dropped title is stepped over and the
        // next one still read.
        start = end + 1;
        if (!IsValidFileName(title)) {
            faulty = true;
            continue;
        }
        titles[kept++] = title;
    }
    // Entries left from an earlier, longer list would otherwise stay behind the new count.
    for (size_t i = size_t(kept); i < titles.size(); ++i)
        titles[i].clear();
    count = kept;
    if (faulty)
        platform::RefusalBeep();
}

// The whole image is built and checked in memory first, so a refused list never touches the file.
// Titles "ab" and "c" make 4 + 6 + 4 = 14 bytes.
bool SaveIndex(const TemplateKind& kind, int count, std::span<const QString> titles, bool& unread)
{
    const QString path = IndexPath(kind);
    // The count has to be checked before first() below, which requires it to lie within the span.
    if (path.isEmpty() || count < 0 || size_t(count) > titles.size())
        return false;
    // An index that could not be read stays as it is until the user registers a title again.
    if (unread && count == 0)
        return false;
    QByteArray image(kCountBytes, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(count), image.data());
    for (const QString& title : titles.first(size_t(count))) {
        // A NUL ends a title in the file: "a", NUL, "b" would come back as two titles and push the
        // later ones out of step with the count.
        if (title.contains(QChar(0)))
            return false;
        image.append(reinterpret_cast<const char*>(title.utf16()), title.size() * 2);
        image.append(2, '\0');
    }
    if (image.size() > kind.indexReadLimit || !WriteBufferToFile(path, image, false))
        return false;
    // Cleared only after a successful write, so a failed save keeps the guard on the unread index.
    unread = false;
    return true;
}

// The kind's contentLimit is applied at reading, not here; the caller keeps the text within it.
bool WriteContent(const TemplateKind& kind, const QString& title, const QString& text)
{
    const QString path = ContentPath(kind, title);
    return !path.isEmpty() && WriteWideBufferToFile(path, text, false);
}

QString ReadContent(const TemplateKind& kind, const QString& title, bool expand)
{
    const QString path = ContentPath(kind, title);
    if (path.isEmpty())
        return {};
    const WideBuffer units = ReadWholeFileToWideBuffer(path, kind.contentLimit, false, false);
    if (!units || units.length() == 0)
        return {};
    // Built with an explicit length, as the file carries no terminator.
    QString text(reinterpret_cast<const QChar*>(units.data()), units.length());
    if (expand)
        text = TheMailManager().ExpandHeaderTemplate(text, {}, {}, {}, true, nullptr, nullptr);
    return text;
}

bool DeleteContent(const TemplateKind& kind, const QString& title)
{
    const QString path = ContentPath(kind, title);
    if (path.isEmpty())
        return false;
    // When the deletion reports failure, the file's absence still counts as success, so deleting
    // twice is harmless.
    return DeleteFileQuietly(path) || !FileExists(path);
}

}  // namespace

// In each of these pairs the record and the list must belong to the same kind. The capacity is not
// passed along: the span takes it from the list's array.
void CTemplateManeger::LoadSubjectIndex()
{
    LoadIndex(kSubjectKind, subjects.count, subjects.titles, subjects.unreadIndex);
}
bool CTemplateManeger::SaveSubjectIndex()
{
    return SaveIndex(kSubjectKind, subjects.count, subjects.titles, subjects.unreadIndex);
}
void CTemplateManeger::LoadBodyIndex()
{
    LoadIndex(kBodyKind, bodies.count, bodies.titles, bodies.unreadIndex);
}
bool CTemplateManeger::SaveBodyIndex()
{
    return SaveIndex(kBodyKind, bodies.count, bodies.titles, bodies.unreadIndex);
}
void CTemplateManeger::LoadSignatureIndex()
{
    LoadIndex(kSignatureKind, signatures.count, signatures.titles, signatures.unreadIndex);
}
bool CTemplateManeger::SaveSignatureIndex()
{
    return SaveIndex(kSignatureKind, signatures.count, signatures.titles, signatures.unreadIndex);
}
void CTemplateManeger::LoadReplyHeaderIndex()
{
    LoadIndex(kReplyHeaderKind, replyHeaders.count, replyHeaders.titles, replyHeaders.unreadIndex);
}
bool CTemplateManeger::SaveReplyHeaderIndex()
{
    return SaveIndex(kReplyHeaderKind, replyHeaders.count, replyHeaders.titles, replyHeaders.unreadIndex);
}
void CTemplateManeger::LoadExtraHeaderIndex()
{
    LoadIndex(kExtraHeaderKind, extraHeaders.count, extraHeaders.titles, extraHeaders.unreadIndex);
}
bool CTemplateManeger::SaveExtraHeaderIndex()
{
    return SaveIndex(kExtraHeaderKind, extraHeaders.count, extraHeaders.titles, extraHeaders.unreadIndex);
}
void CTemplateManeger::LoadForwardHeaderIndex()
{
    LoadIndex(kForwardHeaderKind, forwardHeaders.count, forwardHeaders.titles, forwardHeaders.unreadIndex);
}
bool CTemplateManeger::SaveForwardHeaderIndex()
{
    return SaveIndex(kForwardHeaderKind, forwardHeaders.count, forwardHeaders.titles, forwardHeaders.unreadIndex);
}

// The content methods are static: they work from the title alone and do not ask whether it is in
// the list.
bool CTemplateManeger::WriteSubjectContent(QString title, const QString& text)
{
    return WriteContent(kSubjectKind, title, text);
}
QString CTemplateManeger::ReadSubjectContent(QString title, int expand)
{
    return ReadContent(kSubjectKind, title, expand != 0);
}
bool CTemplateManeger::DeleteSubjectContent(QString title)
{
    return DeleteContent(kSubjectKind, title);
}

bool CTemplateManeger::WriteBodyContent(QString title, const QString& text)
{
    return WriteContent(kBodyKind, title, text);
}
QString CTemplateManeger::ReadBodyContent(QString title, int expand)
{
    return ReadContent(kBodyKind, title, expand != 0);
}
bool CTemplateManeger::DeleteBodyContent(QString title)
{
    return DeleteContent(kBodyKind, title);
}

bool CTemplateManeger::WriteSignatureContent(QString title, const QString& text)
{
    return WriteContent(kSignatureKind, title, text);
}
QString CTemplateManeger::ReadSignatureContent(QString title, int expand)
{
    return ReadContent(kSignatureKind, title, expand != 0);
}
bool CTemplateManeger::DeleteSignatureContent(QString title)
{
    return DeleteContent(kSignatureKind, title);
}

bool CTemplateManeger::WriteReplyHeaderContent(QString title, const QString& text)
{
    return WriteContent(kReplyHeaderKind, title, text);
}
// The three header kinds offer no expansion; their text comes back exactly as stored.
QString CTemplateManeger::ReadReplyHeaderContent(QString title)
{
    return ReadContent(kReplyHeaderKind, title, false);
}
bool CTemplateManeger::DeleteReplyHeaderContent(QString title)
{
    return DeleteContent(kReplyHeaderKind, title);
}

bool CTemplateManeger::WriteExtraHeaderContent(QString title, const QString& text)
{
    return WriteContent(kExtraHeaderKind, title, text);
}
QString CTemplateManeger::ReadExtraHeaderContent(QString title)
{
    return ReadContent(kExtraHeaderKind, title, false);
}
bool CTemplateManeger::DeleteExtraHeaderContent(QString title)
{
    return DeleteContent(kExtraHeaderKind, title);
}

bool CTemplateManeger::WriteForwardHeaderContent(QString title, const QString& text)
{
    return WriteContent(kForwardHeaderKind, title, text);
}
QString CTemplateManeger::ReadForwardHeaderContent(QString title)
{
    return ReadContent(kForwardHeaderKind, title, false);
}
bool CTemplateManeger::DeleteForwardHeaderContent(QString title)
{
    return DeleteContent(kForwardHeaderKind, title);
}

QString CTemplateManeger::FindExtraHeaderTitle(const QString& content) const
{
    // An unreadable content also reads as empty, so without this return an empty text would match
    // the first title whose file is missing.
    if (content.isEmpty())
        return {};
    for (int i = 0; i < extraHeaders.count; ++i) {
        // Reads the content files anew at each call, one per title until a match.
        if (ReadExtraHeaderContent(extraHeaders.titles[i]) == content)
            return extraHeaders.titles[i];
    }
    return {};
}

CTemplateManeger& TheTemplateManager()
{
    static CTemplateManeger manager;
    return manager;
}
