#pragma once
// The file object the program's file routines stand on: open with the program's share rule,
// seek, read, write, set length, and errors as results. Every open denies writing to others:
// readers may share a file with readers, while a file open for writing is open nowhere else in
// the process. Opens that break the rule fail with SharingViolation, as a locked file would.

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>

struct stat;

namespace platform {

class ParkedFile;

enum class FileOp { Open, Read, Write, Seek, SetLength, Flush, Rename };

enum class FileError {
    None,
    NotFound,          // the folder exists, the file does not
    BadPath,           // a folder on the way is missing or not a folder
    AccessDenied,      // no permission, read-only, or not a regular file
    SharingViolation,  // open elsewhere in the process in a conflicting way
    DiskFull,
    BadSeek,
    Io,
};

// Test hook: called before each operation with the path the caller named; returning true makes
// that operation fail as a full disk would (a write stores the first half of its bytes first).
// Returns the previous hook; an empty hook ends the faults. Files parked between uses (ParkedFile)
// are closed, so that the hook sees their next open.
using FileFaultHook = std::function<bool(FileOp op, const QString& path)>;
FileFaultHook SetFileFaultHook(FileFaultHook hook);

// Puts the entry of the named file in its folder (its creation or a rename) on the disk; true
// when that folder's changes are there.
bool FlushFolderOfFile(const QString& path);

// The folder whose contents are the user's alone: the data folder, which holds scrambled
// passwords and the user's mail. A file or folder that the program creates at its path or below
// it is made readable by the user only (files 0600, folders 0700, narrowed further by the umask);
// everything created elsewhere, such as an attachment saved where the user chose, gets what the
// umask leaves of 0666 or 0777. Files and folders that exist keep their modes. Empty (the start)
// makes nothing private.
void SetPrivateFolder(const QString& folder);
// Creates one folder, whose parent must exist; true when it was made.
bool CreateFolder(const QString& path);
// Closes the parked files at path or under it (a folder), so that their owners open them by name
// at their next use: the program calls it before it moves a file or folder away, since a parked
// open would otherwise follow the file to its new name.
void ParkedFilesStepAside(const QString& path);

class File {
public:
    enum class Mode {
        Read,             // an existing file, read access
        CreateReadWrite,  // created, or an existing file truncated; read and write access
        OpenReadWrite,    // an existing file, not truncated; read and write access
    };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool open(const QString& path, Mode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const QString& path() const { return path_; }
    // The cause of the last failed call.
    FileError error() const { return error_; }

    qint64 length();  // -1 on failure
    bool seek(qint64 position);
    qint64 seekToEnd();  // the new position (the length), -1 on failure
    // Reads until n bytes or the end of the file; returns the count, -1 on failure.
    qint64 read(void* buffer, qint64 n);
    // The same from the given position, without moving the file's own position.
    qint64 readAt(qint64 position, void* buffer, qint64 n);
    // Writes all n bytes; a short write is a failure.
    bool write(const void* data, qint64 n);
    // The same at the given position, without moving the file's own position.
    bool writeAt(qint64 position, const void* data, qint64 n);
    bool setLength(qint64 n);
    // Waits until the data written so far is on the disk.
    bool flushToDisk();
    // Starts putting the data written so far on the disk without waiting for it, so that a
    // later flushToDisk of a large file waits for little.
    void startWriteBack();

    // The file's device and inode numbers, 0 when not open.
    quint64 device() const { return fd_ >= 0 ? device_ : 0; }
    quint64 inode() const { return fd_ >= 0 ? inode_ : 0; }

private:
    friend class FileReplacement;
    friend class ParkedFile;
    friend bool StepAside(ParkedFile* parked);
    bool fail(FileError error);
    bool faulted(FileOp op);
    bool ready(FileOp op);  // open and not faulted
    bool openAs(const QString& path, Mode mode, const QString& reportedPath);

    int fd_ = -1;
    bool writer_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    QString path_;
    QString reportedPath_;  // the name faults are reported under
    FileError error_ = FileError::None;
};

// A file open for reading and writing that one owner keeps between its uses, to save the open and
// close of each use in a series of appends. Between uses the file is parked: any other open of it
// in the process (whatever its name) closes it first, so the share rule and every other opener
// see the file as closed between the uses, as though the owner had closed it each time. The
// owner learns of that at its next take() and opens the file again. Taken (in use) it is an
// ordinary open file.
class ParkedFile {
public:
    ParkedFile() = default;
    ~ParkedFile();
    ParkedFile(const ParkedFile&) = delete;
    ParkedFile& operator=(const ParkedFile&) = delete;

    // Takes the file at path for one use, created when missing: the parked open when it is still
    // there, names that path and is the file with the given device and inode numbers (as a stat
    // of the path just told; 0 and 0 for a path that did not exist), else a new open. Null when
    // it cannot be opened; error() says why.
    File* take(const QString& path, quint64 device, quint64 inode);
    // The same for the file at path now: the parked open while it still has that name and a link,
    // else the file the path leads to.
    File* take(const QString& path);
    // Whether the last take() found the parked open still there.
    bool tookParked() const { return tookParked_; }
    // Parks the file taken last.
    void park();
    // The length and the device and inode numbers of the parked file, read through its open
    // without naming the path: true only while it is parked untouched under that path and still
    // has a name (a file removed, or renamed over, has none and must be looked up by its path).
    bool statParked(const QString& path, qint64* length, quint64* device, quint64* inode);
    // Whether the file is parked and nobody opened it since it was parked.
    bool parkedUntouched() const { return state_.load() == kParked; }
    void close();
    FileError error() const { return error_; }

private:
    friend bool StepAside(ParkedFile* parked);
    friend void ParkedFilesStepAside(const QString& path);
    enum State { kClosed, kTaken, kParked, kSteppedAside };
    void forgetIfSteppedAside();
    bool stillNamed(const QString& path, struct stat* info) const;
    // stillNamed for a parked file, without taking it.
    bool statParkedLocked(const QString& path, struct stat* info) const;

    File file_;
    std::atomic<int> state_{kClosed};
    bool tookParked_ = false;
    FileError error_ = FileError::None;
};

// New content for a file, written beside it and put in its place by one rename, so that a crash
// leaves the old content or the new one, never a mixture. While it lasts the file itself is held
// open for writing (nobody else in the process may open it); the new file keeps the old one's
// permissions. Without commit() the file is left as it was.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Claims the file (which need not exist yet) and creates the temporary beside it.
    bool begin(const QString& path);
    // The file being replaced, when it existed (open for read and write); else not open.
    File& original() { return original_; }
    // The new content, open for read and write.
    File& content() { return content_; }
    // Flushes the new content to disk and renames it over the file. Without the flush the file is
    // still replaced whole, but reaches the disk when the system writes it back: for a file whose
    // loss in a crash costs nothing that cannot be made again.
    enum class Flush { Each, Later };
    bool commit(Flush flush = Flush::Each);
    FileError error() const { return error_; }

private:
    bool fail(FileError error);
    void discard();

    File original_;
    File content_;
    QString target_;  // the file renamed over: the path named, or the file its link points to
    QString reportedPath_;
    QString temporaryPath_;
    FileError error_ = FileError::None;
};

}  // namespace platform
