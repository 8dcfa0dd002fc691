#pragma once
// CFindReplaceManegerA: the program's one find engine object. It keeps the user's find options
// and the three histories that the editor's find, the query and the main tool bar's find box
// share, matches a text under those options, and searches whole files for the quick search, one
// hit line at a time.
//
// The object belongs to the interface thread. The rule matchers on the receive and send workers
// never read it: they build a FindOptions of their own and call FindWithOptions, so every match
// here copies the options into a FindOptions for that one call and nothing is shared with a
// worker.

#include "foundation/second_data_file.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <memory>
#include <vector>

struct FindOptions;
class QTemporaryFile;

class CFindReplaceManegerA : public FindHistoryOwner {
public:
    // Entry lengths and the capacity of the histories.
    static constexpr qsizetype kSearchEntryLength = 80;
    static constexpr qsizetype kReplaceEntryLength = 80;
    static constexpr qsizetype kPathEntryLength = 260;
    static constexpr qsizetype kHistoryCapacity = 20;
    // A file is read in chunks of this many UTF-16 units, cut after their last line end.
    static constexpr qsizetype kChunkUnits = 30720;
    // The longest hit line, its CR LF included.
    static constexpr qsizetype kHitLineUnits = 512;
    // A hit that ends further than this after the start of its line shows its context from the
    // hit itself, so that the hit is not cut off the end of the hit line.
    static constexpr qsizetype kContextReach = 239;
    // The search text may hold at most this many characters.
    static constexpr qsizetype kMaxSearchTextLength = kSearchEntryLength;
    // direction values
    static constexpr int kForward = 1;
    static constexpr int kBackward = 0;

    CFindReplaceManegerA();
    virtual ~CFindReplaceManegerA();
    CFindReplaceManegerA(const CFindReplaceManegerA&) = delete;
    CFindReplaceManegerA& operator=(const CFindReplaceManegerA&) = delete;

    // ---- Histories (entry 0 the newest)
    void AddSearchHistory(QStringView text);
    void AddReplaceHistory(QStringView text);
    void AddPathHistory(QStringView path);
    QStringList searchHistory;
    QStringList replaceHistory;
    QStringList pathHistory;

    // ---- Find options
    int matchCase = 0;
    int searchSubFolders = 1;
    quint16 regularExpression = 0;
    int widthsDistinct = 1;
    int direction = kForward;

    // The find options of this object with [Settings] WholeWord and MultiText, for one match.
    FindOptions CurrentFindOptions(bool caseSensitive) const;

    // The first (forward) or last match of the pattern in the first length units of the text
    // (length < 0: the whole text), or nullptr. *wholeValue (when given) is set when the match
    // covers the whole text. MatchText is the same without the whole-value flag.
    const QChar* MatchWithOptions(QStringView text, QStringView pattern, bool forward, bool caseSensitive,
                                  qsizetype length = -1, bool* wholeValue = nullptr) const;
    const QChar* MatchText(QStringView text, QStringView pattern, bool forward, bool caseSensitive,
                           qsizetype length = -1) const;

    // ---- The histories and options in the second data file
    FindHistories Histories() const override;
    void TakeHistories(FindHistories histories) override;

    // ---- File search
    // The first hit line of the file ("path(line): text" and CR LF), or a null string. With
    // aborted given, a stop request (RequestStop) seen between chunks sets it and ends the file
    // with no hit. FindNextInFile gives the next hit line of the open file, or null at its end
    // (the file is then closed). CloseFile ends the file early.
    QString FindFirstInFile(const QString& path, QStringView pattern, bool* aborted = nullptr);
    QString FindNextInFile(QStringView pattern);
    void CloseFile();
    bool IsFileOpen() const { return file_ != nullptr; }

    // The same in bounded steps, for a caller that must not block: BeginFileSearch opens the
    // file (false: it cannot hold a hit, nothing is open); SearchFileStep then searches at most
    // maxChunks further chunks.
    enum class StepResult { Hit, MoreToRead, Finished };
    bool BeginFileSearch(const QString& path, QStringView pattern);
    StepResult SearchFileStep(QStringView pattern, int maxChunks, QString* hitLine);

    // Asks the file search in progress to end; cleared by FindFirstInFile and BeginFileSearch's
    // callers through ClearStop. Safe from any thread.
    void RequestStop() { stopRequested_.store(true); }
    void ClearStop() { stopRequested_.store(false); }
    bool StopRequested() const { return stopRequested_.load(); }

    // Reads the next chunk of the open file into the chunk buffer; false when nothing was left.
    bool ReadNextChunk();
    // The chunk as read (line ends included), and how many CR LF pairs it holds.
    QStringView Chunk() const { return QStringView(chunk_, chunkLength_); }
    int ChunkLineEnds() const { return chunkLineEnds_; }
    // The first match in the chunk at or after from under the current options, or -1; *length
    // gets its length.
    qsizetype FindInText(QStringView pattern, qsizetype from, qsizetype* length) const;

private:
    struct OpenFile;
    bool PatternNeedsOneUnit() const;
    // Makes at least wanted units from chunkStart_ on lie in the buffer, reading when they do
    // not and the file has more; false when none are left.
    bool FillBuffer(qsizetype wanted);
    QString MakeHitLine(qsizetype hit, qsizetype length, int line) const;
    // CR LF pairs that start in [from, to), and a CR at to - 1 that ends the chunk; *holdsNul
    // (when given) tells whether any unit in between is NUL.
    int LineEndsBetween(qsizetype from, qsizetype to, bool* holdsNul = nullptr) const;

    // The open file's state: what the chunk reader and the hit lines need.
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QTemporaryFile> converted_;
    QString hitFileName_;
    qint64 filePosition_ = 0;  // in UTF-16 units; -1 once the whole file is read
    // The file is read in blocks into buffer_, up to bufferEnd_; the chunk is a part of it from
    // chunkStart_ on, cut at chunkEnd_ and ended by a NUL that covers the unit behind it
    // (unitBehindChunk_) until the next chunk begins there.
    std::vector<char16_t> buffer_;
    char16_t* chunk_ = nullptr;
    qsizetype chunkStart_ = 0;
    qsizetype chunkEnd_ = 0;
    qsizetype bufferEnd_ = 0;
    char16_t unitBehindChunk_ = 0;
    bool fileEnded_ = false;
    bool skipLeadingLineFeed_ = false;
    qsizetype chunkLength_ = 0;   // units of the chunk
    qsizetype searchLength_ = 0;  // units a match may lie in (up to a NUL unless NULs are kept)
    int chunkLineEnds_ = 0;
    int linesBeforeChunk_ = 0;  // lines of the file before the chunk
    qsizetype position_ = 0;    // where the next search in the chunk starts
    int positionLine_ = 0;      // the line (from 0) of position_
    bool chunkLoaded_ = false;
    std::atomic<bool> stopRequested_{false};
};

// The program's one engine object, installed as the owner of the histories in the second data
// file when first asked for.
CFindReplaceManegerA& TheFindReplaceManegerA();
// Makes the object and installs it as the histories' owner; the start-up calls it before the
// second data file is read.
void InstallFindReplaceManegerA();
