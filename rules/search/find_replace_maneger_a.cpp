#include "rules/search/find_replace_maneger_a.h"

#include "editor/search/text_match.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/frame_settings.h"
#include "foundation/keyword_search.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_conversions.h"
#include "platform/code_page_932.h"
#include "platform/file.h"

#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the processor has AVX2 (asked at run time, the build assumes only SSE2), the line ends
// are counted sixteen units at a time.
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVI_FILE_SEARCH_AVX2 1
#include <immintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
// The code decision that searches files as they are stored.
constexpr int kSearchAsStored = 1;
// The files the code conversion takes at most.
constexpr qint64 kMaxConvertedFileBytes = 0xA00000;
// A file is read in blocks of this many units, several chunks each: the kernel copies a page of
// the page cache cheaper in fewer, larger reads, and a block still stays in the core's own cache
// while its chunks are searched.
constexpr qsizetype kReadUnits = 4 * CFindReplaceManegerA::kChunkUnits;

// Puts text at the front of a history: cut to the entry size, equal entries dropped, at most
// the capacity kept. An empty text changes nothing.
void AddToHistory(QStringList& history, QStringView text, qsizetype entryLength)
{
    const QString entry = text.left(entryLength).toString();
    if (entry.isEmpty())
        return;
    history.removeAll(entry);
    history.prepend(entry);
    while (history.size() > CFindReplaceManegerA::kHistoryCapacity)
        history.removeLast();
}

// A stored history cut to what the object keeps.
QStringList KeptHistory(QStringList entries, qsizetype entryLength)
{
    for (QString& entry : entries)
        entry.truncate(entryLength);
    entries.removeAll(QString());
    while (entries.size() > CFindReplaceManegerA::kHistoryCapacity)
        entries.removeLast();
    return entries;
}

#if defined(KORVI_FILE_SEARCH_AVX2)
// CountCrLfPairs's blocks sixteen units at a time, from *from while a block and the unit behind it
// lie before n; *from is left at the first unit not yet counted, *nuls gets any NUL seen.
__attribute__((target("avx2"))) int CountCrLfPairsAvx2(const char16_t* units, qsizetype n, qsizetype* from, bool* nuls)
{
    const __m256i cr = _mm256_set1_epi16(short(kCr));
    const __m256i lf = _mm256_set1_epi16(short(kLf));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    // A lane gains at most one per block: lanes are summed into 32 bits before they could wrap.
    constexpr qsizetype kBlocksPerSum = 0x7FFF;
    __m256i nulLanes = zero;
    qsizetype i = *from;
    int count = 0;
    while (i + 17 <= n) {
        __m256i lanes = zero;
        for (qsizetype blocks = 0; blocks < kBlocksPerSum && i + 17 <= n; ++blocks, i += 16) {
            const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + i));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + i + 1));
            lanes
                = _mm256_sub_epi16(lanes, _mm256_and_si256(_mm256_cmpeq_epi16(here, cr), _mm256_cmpeq_epi16(next, lf)));
            nulLanes = _mm256_or_si256(nulLanes, _mm256_cmpeq_epi16(here, zero));
        }
        const __m256i sums = _mm256_madd_epi16(lanes, ones);
        __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
        count += _mm_cvtsi128_si32(half);
    }
    *nuls = _mm256_movemask_epi8(nulLanes) != 0;
    *from = i;
    return count;
}
#endif

// How many i in [0, n - 1) have units[i] == CR and units[i + 1] == LF; *holdsNul (when given) is
// set when any of the n units is NUL. Every chunk is counted whole, so this pass costs as much as
// the search for the pattern itself: eight (or sixteen) units at a time, the pairs summed in the
// lanes and added up at the end of each run of blocks.
int CountCrLfPairs(const char16_t* units, qsizetype n, bool* holdsNul)
{
    qsizetype i = 0;
    int count = 0;
    bool nul = false;
#if defined(KORVI_FILE_SEARCH_AVX2)
    if (__builtin_cpu_supports("avx2"))
        count = CountCrLfPairsAvx2(units, n, &i, &nul);
#endif
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(short(kCr));
    const __m128i lf = _mm_set1_epi16(short(kLf));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    constexpr qsizetype kBlocksPerSum = 0x7FFF;
    __m128i nuls = zero;
    while (i + 9 <= n) {
        __m128i lanes = zero;
        for (qsizetype blocks = 0; blocks < kBlocksPerSum && i + 9 <= n; ++blocks, i += 8) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 1));
            lanes = _mm_sub_epi16(lanes, _mm_and_si128(_mm_cmpeq_epi16(here, cr), _mm_cmpeq_epi16(next, lf)));
            nuls = _mm_or_si128(nuls, _mm_cmpeq_epi16(here, zero));
        }
        __m128i sums = _mm_madd_epi16(lanes, ones);
        sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
        sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
        count += _mm_cvtsi128_si32(sums);
    }
    nul |= _mm_movemask_epi8(nuls) != 0;
#endif
    for (qsizetype k = i; k < n; ++k)
        nul |= units[k] == u'\0';
    for (; i + 1 < n; ++i)
        count += int(units[i] == kCr) & int(units[i + 1] == kLf);
    if (holdsNul)
        *holdsNul = nul;
    return count;
}

// The file decoded to UTF-16LE in a temporary file, for a code decision other than "as stored":
// Japanese byte texts (Shift_JIS, ISO-2022-JP, EUC-JP, found out or as the decision names it) are
// read as UTF-16 by the chunk reader only after this. Null when the file needs no conversion (it
// is UTF-16 already), is larger than the conversion takes, or cannot be read or written.
std::unique_ptr<QTemporaryFile> ConvertFileForSearch(const QString& path, int decision)
{
    qint64 size = 0;
    {
        platform::File file;
        if (!file.open(path, platform::File::Mode::Read))
            return {};
        int lineEnd = LineEndCrLf;
        if (DetectFileTextKind(file, &lineEnd, false) == TextKindUtf16)
            return {};
        if (!IsFileSizeConvertible(file, &size) || size > kMaxConvertedFileBytes)
            return {};
    }
    const int requestedKind = decision >= TextKindIso2022Jp && decision <= TextKindEucJp ? decision : 0;
    qsizetype length = 0;
    int kind = 0;
    int lineEnd = 0;
    QString text;
    if (const ByteBuffer converted = ReadTextFileConverted(path, requestedKind, &length, &kind, &lineEnd))
        text = platform::Cp932BytesToString(QByteArrayView(converted.data(), length));
    else {
        // Shift_JIS with CR LF already: nothing for the converter to do, but still bytes.
        QFile raw(path);
        if (!raw.open(QIODevice::ReadOnly))
            return {};
        text = platform::Cp932BytesToString(raw.readAll());
    }
    const QString folder = DataFolders.workFolder.isEmpty() ? QDir::tempPath() : DataFolders.workFolder;
    auto copy = std::make_unique<QTemporaryFile>(folder + u"/quickfind-XXXXXX.tmp"_s);
    if (!copy->open())
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    if (copy->write(bytes) != bytes.size() || !copy->flush())
        return {};
    copy->close();
    return copy;
}

}  // namespace

CFindReplaceManegerA::CFindReplaceManegerA() = default;

CFindReplaceManegerA::~CFindReplaceManegerA() = default;

// ---- Histories

void CFindReplaceManegerA::AddSearchHistory(QStringView text)
{
    AddToHistory(searchHistory, text, kSearchEntryLength);
    if (ThrowFindStr && searchHistory.size() > 1)
        searchHistory = QStringList{searchHistory.first()};
}

void CFindReplaceManegerA::AddReplaceHistory(QStringView text)
{
    AddToHistory(replaceHistory, text, kReplaceEntryLength);
}

void CFindReplaceManegerA::AddPathHistory(QStringView path)
{
    AddToHistory(pathHistory, path, kPathEntryLength);
}

FindHistories CFindReplaceManegerA::Histories() const
{
    FindHistories histories;
    histories.entries = {searchHistory, replaceHistory, pathHistory};
    histories.firstOption = matchCase != 0;
    histories.secondOption = widthsDistinct != 0;
    histories.thirdOption = regularExpression != 0;
    histories.fourthOption = searchSubFolders;
    histories.fifthOption = direction;
    return histories;
}

void CFindReplaceManegerA::TakeHistories(FindHistories histories)
{
    searchHistory = KeptHistory(std::move(histories.entries[0]), kSearchEntryLength);
    replaceHistory = KeptHistory(std::move(histories.entries[1]), kReplaceEntryLength);
    pathHistory = KeptHistory(std::move(histories.entries[2]), kPathEntryLength);
    matchCase = histories.firstOption ? 1 : 0;
    widthsDistinct = histories.secondOption ? 1 : 0;
    regularExpression = histories.thirdOption ? 1 : 0;
    searchSubFolders = histories.fourthOption;
    direction = histories.fifthOption;
}

// ---- Matching

FindOptions CFindReplaceManegerA::CurrentFindOptions(bool caseSensitive) const
{
    FindOptions options;
    options.matchCase = caseSensitive;
    options.widthsDistinct = widthsDistinct != 0;
    options.regularExpression = regularExpression != 0;
    options.wholeWord = WholeWord != 0;
    options.multiText = MultiText != 0;
    return options;
}

bool CFindReplaceManegerA::PatternNeedsOneUnit() const
{
    return regularExpression != 0 || widthsDistinct == 0 || MultiText != 0;
}

const QChar* CFindReplaceManegerA::MatchWithOptions(QStringView text, QStringView pattern, bool forward,
                                                    bool caseSensitive, qsizetype length, bool* wholeValue) const
{
    if (wholeValue)
        *wholeValue = false;
    if (length >= 0)
        text = text.left(length);
    // A plain search cannot match a text shorter than its pattern; the others may match less.
    const qsizetype minimum = PatternNeedsOneUnit() ? 1 : pattern.size();
    if (pattern.isEmpty() || text.size() < minimum)
        return nullptr;
    return FindWithOptions(text, pattern, CurrentFindOptions(caseSensitive), forward, nullptr, wholeValue);
}

const QChar* CFindReplaceManegerA::MatchText(QStringView text, QStringView pattern, bool forward, bool caseSensitive,
                                             qsizetype length) const
{
    return MatchWithOptions(text, pattern, forward, caseSensitive, length, nullptr);
}

// ---- File search

bool CFindReplaceManegerA::BeginFileSearch(const QString& path, QStringView pattern)
{
    CloseFile();
    if (pattern.isEmpty() || path.isEmpty())
        return false;
    QString searched = path;
    if (GlobalFindCodeDecision != kSearchAsStored) {
        converted_ = ConvertFileForSearch(path, GlobalFindCodeDecision);
        if (converted_)
            searched = converted_->fileName();
    }
    // A file that cannot satisfy the keyword expression is not read in chunks at all.
    if (regularExpression == 0 && widthsDistinct != 0 && MultiText != 0
        && !MatchKeywordExpressionInFile(searched, pattern, matchCase != 0, WholeWord != 0)) {
        converted_.reset();
        return false;
    }
    auto file = std::make_unique<QFile>(searched);
    // Read straight into the chunk: a chunk is larger than any buffer the file object would keep.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file->size() < qint64(sizeof(char16_t))) {
        converted_.reset();
        return false;
    }
    file_ = std::move(file);
    hitFileName_ = path;
    filePosition_ = 0;
    skipLeadingLineFeed_ = false;
    buffer_.assign(kReadUnits + 1, u'\0');
    chunk_ = nullptr;
    chunkStart_ = chunkEnd_ = bufferEnd_ = 0;
    fileEnded_ = false;
    chunkLength_ = searchLength_ = 0;
    chunkLineEnds_ = linesBeforeChunk_ = 0;
    position_ = 0;
    positionLine_ = 0;
    chunkLoaded_ = false;
    return true;
}

void CFindReplaceManegerA::CloseFile()
{
    file_.reset();
    converted_.reset();
    // The buffers exist only while a file is open.
    std::vector<char16_t>().swap(buffer_);
    chunk_ = nullptr;
    chunkStart_ = chunkEnd_ = bufferEnd_ = 0;
    chunkLength_ = searchLength_ = 0;
    chunkLoaded_ = false;
}

bool CFindReplaceManegerA::FillBuffer(qsizetype wanted)
{
    if (bufferEnd_ - chunkStart_ >= wanted || fileEnded_)
        return bufferEnd_ > chunkStart_;
    // What is left of the last read moves to the front, and one read fills the rest.
    const qsizetype kept = bufferEnd_ - chunkStart_;
    std::memmove(buffer_.data(), buffer_.data() + chunkStart_, size_t(kept) * sizeof(char16_t));
    chunkStart_ = 0;
    bufferEnd_ = kept;
    const qint64 room = qint64(buffer_.size() - 1 - kept) * 2;
    const qint64 bytes = file_->read(reinterpret_cast<char*>(buffer_.data() + kept), room);
    const qsizetype fresh = bytes > 0 ? qsizetype(bytes / 2) : 0;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (qsizetype i = kept; i < kept + fresh; ++i)
            buffer_[i] = qFromLittleEndian(buffer_[i]);
    }
    bufferEnd_ += fresh;
    // A file read returns less than asked only at its end (an odd last byte is left out).
    if (bytes < room)
        fileEnded_ = true;
    return bufferEnd_ > chunkStart_;
}

bool CFindReplaceManegerA::ReadNextChunk()
{
    linesBeforeChunk_ += chunkLineEnds_;
    chunkLineEnds_ = 0;
    chunkLength_ = searchLength_ = 0;
    position_ = 0;
    positionLine_ = linesBeforeChunk_;
    chunkLoaded_ = false;
    if (!file_ || filePosition_ < 0)
        return false;
    // The next chunk starts behind the last one's cut, in the buffer.
    if (chunk_) {
        chunk_[chunkEnd_] = unitBehindChunk_;
        chunkStart_ += chunkEnd_;
        chunk_ = nullptr;
    }
    if (skipLeadingLineFeed_) {
        // The last chunk ended on a CR: its LF belongs to that line end, not to the next line.
        skipLeadingLineFeed_ = false;
        if (FillBuffer(1) && buffer_[chunkStart_] == kLf) {
            ++chunkStart_;
            ++filePosition_;
        }
    }
    FillBuffer(kChunkUnits);
    const qsizetype units = std::min(bufferEnd_ - chunkStart_, kChunkUnits);
    chunk_ = buffer_.data() + chunkStart_;
    qsizetype used = units;
    if (units < kChunkUnits) {
        filePosition_ = -1;
    } else {
        // Cut after the last CR LF, or after a CR that ends the chunk; a lone CR is no line end.
        for (qsizetype i = units - 1; i >= 0; --i) {
            if (chunk_[i] != kCr)
                continue;
            if (i == units - 1) {
                skipLeadingLineFeed_ = true;
                used = units;
                break;
            }
            if (chunk_[i + 1] == kLf) {
                used = i + 2;
                break;
            }
        }
        filePosition_ += used;
    }
    chunkEnd_ = used;
    if (used == 0) {
        chunk_ = nullptr;
        return false;
    }
    chunkLength_ = used;
    unitBehindChunk_ = chunk_[used];
    chunk_[used] = u'\0';
    searchLength_ = used;
    // One pass counts the line ends and says whether a NUL needs looking for: text files hold none.
    bool holdsNul = false;
    chunkLineEnds_ = LineEndsBetween(0, used, &holdsNul);
    if (holdsNul && FindNoneTextFile) {
        std::replace(chunk_, chunk_ + used, u'\0', char16_t(0x00FF));
    } else if (holdsNul) {
        // Without the switch a NUL ends what can be searched of the chunk, as at the end of a text.
        searchLength_ = std::find(chunk_, chunk_ + used, u'\0') - chunk_;
    }
    chunkLoaded_ = true;
    return true;
}

int CFindReplaceManegerA::LineEndsBetween(qsizetype from, qsizetype to, bool* holdsNul) const
{
    if (from >= to)
        return 0;
    const char16_t* units = chunk_;
    int count = CountCrLfPairs(units + from, to - from, holdsNul);
    const qsizetype last = to - 1;
    if (units[last] == kCr && (last + 1 == chunkLength_ || units[last + 1] == kLf))
        ++count;
    return count;
}

qsizetype CFindReplaceManegerA::FindInText(QStringView pattern, qsizetype from, qsizetype* length) const
{
    if (from >= searchLength_)
        return -1;
    const QStringView text(chunk_ + from, searchLength_ - from);
    const qsizetype minimum = PatternNeedsOneUnit() ? 1 : pattern.size();
    if (pattern.isEmpty() || text.size() < minimum)
        return -1;
    qsizetype matchLength = 0;
    const QChar* match = FindWithOptions(text, pattern, CurrentFindOptions(matchCase != 0), true, &matchLength);
    if (!match)
        return -1;
    if (length)
        *length = matchLength;
    return from + (match - text.data());
}

QString CFindReplaceManegerA::MakeHitLine(qsizetype hit, qsizetype length, int line) const
{
    qsizetype lineStart = hit;
    while (lineStart >= 2 && !(chunk_[lineStart - 2] == kCr && chunk_[lineStart - 1] == kLf))
        --lineStart;
    if (lineStart < 2)
        lineStart = 0;
    const qsizetype contextStart = hit + length - lineStart > kContextReach ? hit : lineStart;
    qsizetype contextEnd = contextStart;
    while (contextEnd < chunkLength_ && chunk_[contextEnd] != kCr && chunk_[contextEnd] != u'\0')
        ++contextEnd;

    QString hitLine = hitFileName_ + u'(' + QString::number(line + 1) + u"): "_s;
    const qsizetype room = std::max<qsizetype>(0, kHitLineUnits - 2 - hitLine.size());
    qsizetype contextLength = std::min(contextEnd - contextStart, room);
    // A cut never leaves half of a surrogate pair behind.
    if (contextLength > 0 && contextLength < contextEnd - contextStart
        && QChar::isHighSurrogate(chunk_[contextStart + contextLength - 1]))
        --contextLength;
    hitLine.append(QStringView(chunk_ + contextStart, contextLength));
    hitLine.append(u"\r\n"_s);
    return hitLine;
}

CFindReplaceManegerA::StepResult CFindReplaceManegerA::SearchFileStep(QStringView pattern, int maxChunks,
                                                                      QString* hitLine)
{
    int chunksRead = 0;
    while (file_) {
        if (chunkLoaded_) {
            qsizetype length = 0;
            const qsizetype hit = FindInText(pattern, position_, &length);
            if (hit >= 0) {
                const int line = positionLine_ + LineEndsBetween(position_, hit);
                if (hitLine)
                    *hitLine = MakeHitLine(hit, length, line);
                // A plain search goes on behind the hit, so hits never overlap; the others may
                // find the next one a unit later.
                const qsizetype next = std::min(chunkLength_, hit + (PatternNeedsOneUnit() ? 1 : pattern.size()));
                positionLine_ = line + LineEndsBetween(hit, next);
                position_ = next;
                return StepResult::Hit;
            }
            chunkLoaded_ = false;
        }
        if (filePosition_ < 0)
            break;
        if (maxChunks > 0 && chunksRead == maxChunks)
            return StepResult::MoreToRead;
        if (!ReadNextChunk())
            break;
        ++chunksRead;
    }
    CloseFile();
    return StepResult::Finished;
}

QString CFindReplaceManegerA::FindFirstInFile(const QString& path, QStringView pattern, bool* aborted)
{
    if (aborted)
        *aborted = false;
    if (!BeginFileSearch(path, pattern))
        return {};
    QString hitLine;
    for (;;) {
        switch (SearchFileStep(pattern, 1, &hitLine)) {
        case StepResult::Hit:
            return hitLine;
        case StepResult::Finished:
            return {};
        case StepResult::MoreToRead:
            if (aborted && StopRequested()) {
                *aborted = true;
                CloseFile();
                return {};
            }
            break;
        }
    }
}

QString CFindReplaceManegerA::FindNextInFile(QStringView pattern)
{
    QString hitLine;
    return SearchFileStep(pattern, 0, &hitLine) == StepResult::Hit ? hitLine : QString();
}

// ---- The program's one object

CFindReplaceManegerA& TheFindReplaceManegerA()
{
    static CFindReplaceManegerA manager;
    return manager;
}

void InstallFindReplaceManegerA()
{
    InstallFindHistoryOwner(&TheFindReplaceManegerA());
}
