#include "platform/file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Open files of the process by device and inode, so that the share rule holds however a file
// is named.
struct OpenCounts {
    int readers = 0;
    int writers = 0;
    ParkedFile* parked = nullptr;  // one of the writers, parked between its owner's uses
};

// Never destroyed: a file kept open by a static owner closes after other statics are gone.
std::mutex& RegistryMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<std::pair<quint64, quint64>, OpenCounts>& Registry()
{
    static auto* registry = new std::map<std::pair<quint64, quint64>, OpenCounts>;
    return *registry;
}

}  // namespace

// With the registry's mutex held: closes a parked file for an open that needs it gone; false
// when its owner is using it.
bool StepAside(ParkedFile* parked)
{
    int expected = ParkedFile::kParked;
    if (!parked->state_.compare_exchange_strong(expected, ParkedFile::kSteppedAside))
        return false;
    ::close(parked->file_.fd_);
    return true;
}

namespace {

void StepAsideLocked(OpenCounts& counts)
{
    if (counts.parked != nullptr && StepAside(counts.parked)) {
        --counts.writers;
        counts.parked = nullptr;
    }
}

bool RegisterOpen(quint64 device, quint64 inode, bool writer)
{
    std::lock_guard lock(RegistryMutex());
    OpenCounts& counts = Registry()[{device, inode}];
    StepAsideLocked(counts);
    const bool refused = writer ? (counts.readers > 0 || counts.writers > 0) : counts.writers > 0;
    if (refused)
        return false;
    ++(writer ? counts.writers : counts.readers);
    return true;
}

void UnregisterOpen(quint64 device, quint64 inode, bool writer)
{
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find({device, inode});
    if (it == Registry().end())
        return;
    --(writer ? it->second.writers : it->second.readers);
    if (it->second.readers <= 0 && it->second.writers <= 0)
        Registry().erase(it);
}

// Steps aside the parked files that pick chooses, forgetting entries nobody has open any more.
template <typename Pick>
void StepAsideWhere(Pick pick)
{
    std::lock_guard lock(RegistryMutex());
    for (auto it = Registry().begin(); it != Registry().end();) {
        if (pick(it->second))
            StepAsideLocked(it->second);
        if (it->second.readers <= 0 && it->second.writers <= 0)
            it = Registry().erase(it);
        else
            ++it;
    }
}

void StepAsideEverywhere()
{
    StepAsideWhere([](const OpenCounts&) { return true; });
}

}  // namespace

void ParkedFilesStepAside(const QString& path)
{
    const QString folder = path.endsWith(u'/') ? path : path + u'/';
    StepAsideWhere([&](const OpenCounts& counts) {
        return counts.parked != nullptr
               && (counts.parked->file_.path() == path || counts.parked->file_.path().startsWith(folder));
    });
}

namespace {

std::mutex& HookMutex()
{
    static std::mutex mutex;
    return mutex;
}

FileFaultHook& Hook()
{
    static FileFaultHook hook;
    return hook;
}

std::atomic<bool> hookInstalled{false};

bool FaultInjected(FileOp op, const QString& path)
{
    if (!hookInstalled.load(std::memory_order_acquire))
        return false;
    FileFaultHook hook;
    {
        std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    return hook && hook(op, path);
}

FileError InjectedError(FileOp op)
{
    return op == FileOp::Read || op == FileOp::Seek ? FileError::Io : FileError::DiskFull;
}

bool IsFolder(const QByteArray& path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileError ErrorFromErrno(int error, const QString& path)
{
    switch (error) {
    case ENOENT:
        // A missing file in an existing folder is "not found"; a missing folder is a bad path.
        return IsFolder(QFile::encodeName(QFileInfo(path).absolutePath())) ? FileError::NotFound : FileError::BadPath;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileError::BadPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return FileError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileError::DiskFull;
    case EINVAL:
    case ESPIPE:
        return FileError::BadSeek;
    default:
        return FileError::Io;
    }
}

std::mutex& PrivateFolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& PrivateFolderPath()
{
    static QString folder;
    return folder;
}

// The absolute path without "." and ".." levels and without a final '/'.
QString CleanAbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool IsPrivatePath(const QString& path)
{
    QString folder;
    {
        std::lock_guard lock(PrivateFolderMutex());
        folder = PrivateFolderPath();
    }
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString clean = CleanAbsolutePath(path);
    return clean == folder || clean.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

mode_t FileCreationMode(const QString& path)
{
    return IsPrivatePath(path) ? 0600 : 0666;
}

// Writes at position, or at the file's own position when it is negative.
bool WriteAll(int fd, const char* data, qint64 n, qint64 position = -1)
{
    while (n > 0) {
        const ssize_t written
            = position < 0 ? ::write(fd, data, size_t(n)) : ::pwrite(fd, data, size_t(n), off_t(position));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        n -= written;
        if (position >= 0)
            position += written;
    }
    return true;
}

// Reads until n bytes or the end of the file, at position or at the file's own position when it
// is negative; the count read, -1 on failure (errno tells why).
qint64 ReadAll(int fd, char* out, qint64 n, qint64 position = -1)
{
    qint64 total = 0;
    while (total < n) {
        const ssize_t got = position < 0 ? ::read(fd, out + total, size_t(n - total))
                                         : ::pread(fd, out + total, size_t(n - total), off_t(position + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

void SyncFolderOf(const QString& path)
{
    const int fd
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool FlushFolderOfFile(const QString& path)
{
    if (FaultInjected(FileOp::Flush, path))
        return false;
    const int fd
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void SetPrivateFolder(const QString& folder)
{
    const QString clean = folder.isEmpty() ? QString() : CleanAbsolutePath(folder);
    std::lock_guard lock(PrivateFolderMutex());
    PrivateFolderPath() = clean;
}

bool CreateFolder(const QString& path)
{
    const mode_t mode = IsPrivatePath(path) ? 0700 : 0777;
    return ::mkdir(QFile::encodeName(path).constData(), mode) == 0;
}

FileFaultHook SetFileFaultHook(FileFaultHook hook)
{
    std::lock_guard lock(HookMutex());
    FileFaultHook previous = std::exchange(Hook(), std::move(hook));
    hookInstalled.store(bool(Hook()), std::memory_order_release);
    StepAsideEverywhere();
    return previous;
}

File::~File()
{
    close();
}

File::File(File&& other) noexcept
{
    *this = std::move(other);
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        writer_ = other.writer_;
        device_ = other.device_;
        inode_ = other.inode_;
        path_ = std::move(other.path_);
        reportedPath_ = std::move(other.reportedPath_);
        error_ = other.error_;
    }
    return *this;
}

bool File::fail(FileError error)
{
    error_ = error;
    return false;
}

bool File::faulted(FileOp op)
{
    if (!FaultInjected(op, reportedPath_))
        return false;
    error_ = InjectedError(op);
    return true;
}

bool File::open(const QString& path, Mode mode)
{
    return openAs(path, mode, path);
}

bool File::openAs(const QString& path, Mode mode, const QString& reportedPath)
{
    close();
    error_ = FileError::None;
    path_ = path;
    reportedPath_ = reportedPath;
    if (faulted(FileOp::Open))
        return false;

    // O_NONBLOCK keeps a named pipe from blocking the open; it is cleared once the path is known
    // to be a regular file.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::CreateReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    case Mode::OpenReadWrite:
        flags |= O_RDWR;
        break;
    }
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags,
                    mode == Mode::CreateReadWrite ? FileCreationMode(path) : 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(ErrorFromErrno(errno, path));

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(FileError::AccessDenied);
    }
    // Clears O_NONBLOCK; none of the other status flags that F_SETFL sets is used here.
    ::fcntl(fd, F_SETFL, 0);

    const bool writer = mode != Mode::Read;
    if (!RegisterOpen(info.st_dev, info.st_ino, writer)) {
        ::close(fd);
        return fail(FileError::SharingViolation);
    }
    fd_ = fd;
    writer_ = writer;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    // Truncated only once the share rule allowed the open, so a refused open changes nothing.
    if (mode == Mode::CreateReadWrite && info.st_size > 0 && ::ftruncate(fd_, 0) != 0) {
        const FileError error = ErrorFromErrno(errno, path);
        close();
        return fail(error);
    }
    return true;
}

void File::close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    UnregisterOpen(device_, inode_, writer_);
    fd_ = -1;
}

ParkedFile::~ParkedFile()
{
    close();
}

void ParkedFile::forgetIfSteppedAside()
{
    // The open that made it step aside closed the descriptor and took it off the registry. It read
    // the descriptor under the registry's lock after it set the state, so the descriptor is
    // forgotten under that lock too: unlocked, a new open could reuse it before that close.
    std::lock_guard lock(RegistryMutex());
    if (state_.load() == kSteppedAside) {
        file_.fd_ = -1;
        state_.store(kClosed);
    }
}

File* ParkedFile::take(const QString& path, quint64 device, quint64 inode)
{
    int expected = kParked;
    tookParked_ = false;
    if (state_.compare_exchange_strong(expected, kTaken)) {
        if (file_.path() == path && file_.device_ == device && file_.inode_ == inode) {
            tookParked_ = true;
            return &file_;
        }
        close();
    }
    forgetIfSteppedAside();
    error_ = FileError::None;
    if (!file_.open(path, File::Mode::OpenReadWrite)
        && (file_.error() != FileError::NotFound || !file_.open(path, File::Mode::CreateReadWrite))) {
        error_ = file_.error();
        return nullptr;
    }
    std::lock_guard lock(RegistryMutex());
    Registry()[{file_.device_, file_.inode_}].parked = this;
    state_.store(kTaken);
    return &file_;
}

bool ParkedFile::stillNamed(const QString& path, struct stat* info) const
{
    // The program steps parked files aside before it moves a file away (ParkedFilesStepAside), so
    // an open that has its name and a link left is still the file that name leads to.
    return file_.path() == path && ::fstat(file_.fd_, info) == 0 && info->st_nlink > 0;
}

File* ParkedFile::take(const QString& path)
{
    struct stat info {};
    if (!statParkedLocked(path, &info) && ::stat(QFile::encodeName(path).constData(), &info) != 0)
        info = {};
    return take(path, info.st_dev, info.st_ino);
}

bool ParkedFile::statParkedLocked(const QString& path, struct stat* info) const
{
    // Under the registry's lock, which an open that makes the file step aside holds too, so the
    // descriptor stays open for the fstat; the file stays parked, so such an open is never
    // refused for it.
    std::lock_guard lock(RegistryMutex());
    return state_.load() == kParked && stillNamed(path, info);
}

void ParkedFile::park()
{
    int expected = kTaken;
    state_.compare_exchange_strong(expected, kParked);
}

bool ParkedFile::statParked(const QString& path, qint64* length, quint64* device, quint64* inode)
{
    struct stat info {};
    if (!statParkedLocked(path, &info))
        return false;
    *length = info.st_size;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

void ParkedFile::close()
{
    {
        std::lock_guard lock(RegistryMutex());
        if (state_.load() == kSteppedAside) {
            file_.fd_ = -1;
        } else if (file_.fd_ >= 0) {
            auto it = Registry().find({file_.device_, file_.inode_});
            if (it != Registry().end() && it->second.parked == this)
                it->second.parked = nullptr;
        }
        state_.store(kClosed);
    }
    file_.close();
}

bool File::ready(FileOp op)
{
    if (fd_ < 0)
        return fail(FileError::Io);
    return !faulted(op);
}

qint64 File::length()
{
    struct stat info {};
    if (fd_ < 0) {
        fail(FileError::Io);
        return -1;
    }
    if (::fstat(fd_, &info) != 0) {
        fail(ErrorFromErrno(errno, path_));
        return -1;
    }
    return info.st_size;
}

bool File::seek(qint64 position)
{
    if (!ready(FileOp::Seek))
        return false;
    if (position < 0)
        return fail(FileError::BadSeek);
    if (::lseek(fd_, off_t(position), SEEK_SET) < 0)
        return fail(ErrorFromErrno(errno, path_));
    return true;
}

qint64 File::seekToEnd()
{
    if (!ready(FileOp::Seek))
        return -1;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        fail(ErrorFromErrno(errno, path_));
        return -1;
    }
    return end;
}

qint64 File::read(void* buffer, qint64 n)
{
    if (!ready(FileOp::Read))
        return -1;
    const qint64 total = ReadAll(fd_, static_cast<char*>(buffer), n);
    if (total < 0)
        fail(ErrorFromErrno(errno, path_));
    return total;
}

qint64 File::readAt(qint64 position, void* buffer, qint64 n)
{
    if (!ready(FileOp::Read))
        return -1;
    if (position < 0) {
        fail(FileError::BadSeek);
        return -1;
    }
    const qint64 total = ReadAll(fd_, static_cast<char*>(buffer), n, position);
    if (total < 0)
        fail(ErrorFromErrno(errno, path_));
    return total;
}

bool File::write(const void* data, qint64 n)
{
    return writeAt(-1, data, n);
}

bool File::writeAt(qint64 position, const void* data, qint64 n)
{
    if (fd_ < 0)
        return fail(FileError::Io);
    const char* bytes = static_cast<const char*>(data);
    if (faulted(FileOp::Write)) {
        // A full disk takes what fits before it refuses.
        WriteAll(fd_, bytes, n / 2, position);
        return false;
    }
    if (n < 0)
        return fail(FileError::Io);
    if (!WriteAll(fd_, bytes, n, position))
        return fail(ErrorFromErrno(errno, path_));
    return true;
}

bool File::setLength(qint64 n)
{
    if (!ready(FileOp::SetLength))
        return false;
    if (n < 0)
        return fail(FileError::BadSeek);
    if (::ftruncate(fd_, off_t(n)) != 0)
        return fail(ErrorFromErrno(errno, path_));
    return true;
}

bool File::flushToDisk()
{
    if (!ready(FileOp::Flush))
        return false;
    if (::fsync(fd_) != 0)
        return fail(ErrorFromErrno(errno, path_));
    return true;
}

void File::startWriteBack()
{
    // Only a hint: where the system cannot start the writing early, flushToDisk does it all.
    if (fd_ >= 0)
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::fail(FileError error)
{
    error_ = error;
    discard();
    return false;
}

void FileReplacement::discard()
{
    content_.close();
    if (!temporaryPath_.isEmpty())
        ::unlink(QFile::encodeName(temporaryPath_).constData());
    temporaryPath_.clear();
    original_.close();
}

bool FileReplacement::begin(const QString& path)
{
    discard();
    error_ = FileError::None;
    reportedPath_ = path;
    // Writing through a symbolic link replaces the file it points to, as writing in place would.
    const QFileInfo info(path);
    target_ = info.isSymLink() ? info.symLinkTarget() : path;

    if (!original_.openAs(target_, File::Mode::OpenReadWrite, path) && original_.error() != FileError::NotFound)
        return fail(original_.error());

    if (FaultInjected(FileOp::Open, path))
        return fail(InjectedError(FileOp::Open));
    const QFileInfo targetInfo(target_);
    const QString prefix = targetInfo.absolutePath() + "/." + targetInfo.fileName() + ".new-";
    const mode_t mode = FileCreationMode(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        int fd = -1;
        do {
            fd = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                        mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(ErrorFromErrno(errno, candidate));
        struct stat created {};
        ::fstat(fd, &created);
        RegisterOpen(created.st_dev, created.st_ino, true);
        content_.fd_ = fd;
        content_.writer_ = true;
        content_.device_ = created.st_dev;
        content_.inode_ = created.st_ino;
        content_.path_ = candidate;
        content_.reportedPath_ = path;
        content_.error_ = FileError::None;
        temporaryPath_ = candidate;
        return true;
    }
    return fail(FileError::Io);
}

bool FileReplacement::commit(Flush flush)
{
    if (!content_.isOpen())
        return fail(FileError::Io);
    if (flush == Flush::Each && !content_.flushToDisk())
        return fail(content_.error());
    if (original_.isOpen()) {
        struct stat old {};
        if (::fstat(original_.fd_, &old) == 0)
            ::fchmod(content_.fd_, old.st_mode & 07777);
    }
    content_.close();
    if (FaultInjected(FileOp::Rename, reportedPath_))
        return fail(InjectedError(FileOp::Rename));
    if (::rename(QFile::encodeName(temporaryPath_).constData(), QFile::encodeName(target_).constData()) != 0)
        return fail(ErrorFromErrno(errno, target_));
    temporaryPath_.clear();
    if (flush == Flush::Each)
        SyncFolderOf(target_);
    original_.close();
    return true;
}

}  // namespace platform
