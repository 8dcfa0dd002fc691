#pragma once
// One run of the quick search: every file of the chosen target searched for a text, each hit
// made one line of the result document. The run goes in small steps (Step), each searching at
// most a few chunks, files or hits, so the caller can keep the window answering between them; a
// stop request ends it after the current step with the hits found so far kept.
//
// What the run shows goes through QuickSearchNeighbours, which the application installs (the
// result document, the progress dialog or the status bar); tests give a recording one.

#include <QString>
#include <QStringList>

#include <deque>

class CFindReplaceManegerA;

// The targets of the quick search (the dialog's combo, the setting QuickFindTarget).
enum QuickFindTargetIndex {
    QuickFindCurrentFolder = 0,
    QuickFindFolderAndBelow = 1,
    QuickFindCurrentAccount = 2,
    QuickFindAllAccounts = 3,
    QuickFindAddressBooks = 4,
    QuickFindAttachments = 5,
    QuickFindLogFolder = 6,
    QuickFindSupportFolder = 7,
    QuickFindTemplateFolder = 8,
};
inline constexpr int kQuickFindTargetCount = 9;
// The combo's texts, in target order.
QStringList QuickFindTargetTexts();

// The files of a message target and of the address books.
inline constexpr QStringView kMailboxFilePart = u"*.mbx";
inline constexpr QStringView kAddressBookFilePart = u"*.adr";
inline constexpr QStringView kAllFilesPart = u"*.*";
// What begins a result line: a hit in a mail folder, a hit in another file.
inline constexpr QStringView kMessageHitPrefix = u"0:";
inline constexpr QStringView kFileHitPrefix = u"1:";

// Where the message targets start: the folder shown in the message list (its ".ctx" path; empty
// without a list or a folder) and the current account's folder.
struct QuickFindPlaces {
    QString listFolder;
    QString accountFolder;
};

// The target's file pattern: a folder (ending in '/') and a file part; empty when the target has
// no folder now (no folder in the list, no account) or is out of range.
QString MakeQuickFindTargetPath(int target, const QuickFindPlaces& places);
// Targets whose folders are searched with every folder below them.
bool IsSubFolderTarget(int target);
// Targets that search mail folders (their hit lines name the folder's display path).
bool IsMessageTarget(int target);

// The names in the folder that the file part ("*.mbx", "*.*") matches, in name order; "*.*"
// takes every file, with or without an extension.
QStringList StartSharedFind(const QString& folder, const QString& filePart);

// Message 59416: the files searched and the hits found, titled クイック検索.
void ShowQuickFindSummary(int files, int hits);

// A tag line "path(line):text" cut at its first "):" and the last "(" before it; false when the
// line has no such pair or the number is not one.
struct TagLineParts {
    QString path;
    qint64 line = 0;
    QString text;
};
bool SplitTagLine(const QString& tagLine, TagLineParts* parts);

// The result line of one hit: the engine's hit text is the file's path, "(" line "):" and the
// line's text. Message targets name the mail folder by its display path after "0:" (the hit text
// unchanged when the folder has none); other targets name the file after "1:" by its path below
// the data folder.
QString MakeQuickFindResultLine(int target, const QString& filePath, const QString& hitText);

// The file a result line's path part names: "1:" + a path below the data folder, "0:" + a mail
// folder's display path (its message file). A text without either prefix is returned unchanged.
// Either prefix leads only below the data folder: a path that climbs out of it, or a display path
// of no folder, gives empty.
QString ResolveQuickFindPath(const QString& pathPart);

// The text the run searches for: the newest search-history entry, with backslash sequences
// turned into their characters when EnableEscapeSequence is on.
QString QuickSearchText(const CFindReplaceManegerA& engine);

class QuickSearchNeighbours {
public:
    virtual ~QuickSearchNeighbours() = default;
    // One result line (CR LF at its end) appended to the result document.
    virtual void AppendResultLine(const QString& line) = 0;
    // The run found nothing: the result document goes.
    virtual void CloseResultDocument() = 0;
    // The file being searched (name and extension) and the hits so far, in the progress dialog
    // or the status bar.
    virtual void ShowSearchingFile(const QString& fileName) = 0;
    virtual void ShowFoundCount(int hits) = 0;
    // The stop button, Esc or the end of the program asked the run to end.
    virtual bool StopRequested() = 0;
    // The run ended; the progress dialog (if any) goes.
    virtual void SearchEnded() = 0;
};

class QuickSearch {
public:
    struct Request {
        int target = QuickFindCurrentFolder;
        QString pattern;           // MakeQuickFindTargetPath's
        bool subFolders = false;   // every folder below the pattern's folder too
        QString text;              // QuickSearchText's
        bool showSummary = false;  // DispQuickFindResult
    };

    QuickSearch(CFindReplaceManegerA& engine, QuickSearchNeighbours& neighbours, Request request);
    ~QuickSearch();
    QuickSearch(const QuickSearch&) = delete;
    QuickSearch& operator=(const QuickSearch&) = delete;

    // Searches a little further; false once the run has ended (and its end was carried out).
    bool Step();
    // Steps until the end.
    void RunToEnd();
    // Ends the run at its next step; safe to call from the neighbours while a step runs.
    void RequestStop() { stopRequested_ = true; }
    bool Ended() const { return ended_; }

    int FilesSearched() const { return files_; }
    int Hits() const { return hits_; }

    // A step searches at most this much before it gives the window back.
    static constexpr int kChunksPerStep = 4;
    static constexpr int kHitsPerStep = 64;
    static constexpr int kFilesPerStep = 16;

private:
    // The next file of the walk: the pattern's matches folder by folder, breadth first.
    bool FindNextOfPatterns(QString* path);
    // One engine step in the open file: a hit appended, or a chunk read (the file closed at its end).
    void QuickFindInFile(int* chunks, int* hits);
    QString ResultLine(const QString& hitLine) const;
    void End();

    CFindReplaceManegerA& engine_;
    QuickSearchNeighbours& neighbours_;
    Request request_;
    QString filePart_;
    std::deque<QString> folders_;  // folders still to list, breadth first
    QStringList folderFiles_;      // files of the folder being searched
    QString currentFile_;
    QString currentDisplayPath_;
    bool fileOpen_ = false;
    bool stopRequested_ = false;
    bool ended_ = false;
    int files_ = 0;
    int hits_ = 0;
};
