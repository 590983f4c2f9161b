#include "AtomicFile.h"

#include "tables/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace punctilla::docs {
namespace {

FileResult Failure(int err)
{
    return FileResult{false, FileErrorText(err), err};
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names: symbolic links are followed one by one, a
// relative target counting from the link's folder, until a path that is no
// link or names nothing yet (the target of a dangling link).
bool FollowLinks(std::string& path, int& err)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            err = errno;
            return false;
        }
        if (std::size_t(n) == target.size()) {
            err = ENAMETOOLONG;
            return false;
        }
        target.resize(std::size_t(n));
        path = (!target.empty() && target[0] == '/') ? target : FolderOf(path) + target;
    }
    err = ELOOP;
    return false;
}

// Temporary names of this writer: "." + name + ".punctilla-" + up to six
// digits + ".tmp"; the program's name in it keeps other programs' files out.
constexpr std::string_view kTempMark = ".punctilla-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string TempPrefix(const std::string& path) { return "." + NameOf(path) + std::string(kTempMark); }

// Whether `entry` is a temporary of this writer: of the file named `name`, or
// of any file when `name` is empty.
bool IsOurTempName(std::string_view entry, std::string_view name)
{
    if (entry.size() < 2 + kTempMark.size() + 1 + kTempSuffix.size() || entry[0] != '.' ||
        entry.substr(entry.size() - kTempSuffix.size()) != kTempSuffix)
        return false;
    std::string_view rest = entry.substr(1, entry.size() - 1 - kTempSuffix.size());  // name.punctilla-digits
    const std::size_t mark = rest.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    if (!name.empty() && rest.substr(0, mark) != name) return false;
    const std::string_view digits = rest.substr(mark + kTempMark.size());
    if (digits.empty() || digits.size() > 6) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the temporaries in `folder` (empty: the working folder) of the file
// named `name` (empty: of any file) whose writer is gone. A writer holds a
// lock on its temporary until the rename, and the system drops the lock when
// the writer dies: one that can be locked is a leftover. Only the user's own
// regular files are touched.
void RemoveLeftovers(const std::string& folder, std::string_view name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* e = ::readdir(dir)) {
        if (!IsOurTempName(e->d_name, name)) continue;
        const std::string temp = base + e->d_name;
        const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(temp.c_str(), &named) == 0 && SameFile(held, named))
            ::unlink(temp.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates a fresh temporary beside `path` (so that the final rename stays
// inside one file system), locked for as long as it is open.
int CreateTemporary(const std::string& path, std::string& temp, int& err)
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = FolderOf(path) + TempPrefix(path) + std::to_string(rd() % 1000000) + std::string(kTempSuffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            err = errno;
            return -1;
        }
        // Between the creation and the lock another writer's clean-up may
        // have taken the new file for a leftover: then try another name.
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            SameFile(held, named))
            return fd;
        ::close(fd);
    }
    err = EEXIST;
    return -1;
}

}  // namespace

std::string FileErrorText(int err)
{
    switch (err) {
    case ENOENT: return "file o cartella inesistente";
    case EACCES:
    case EPERM: return "permesso negato";
    case EISDIR: return "\u00e8 una cartella";
    case ENOTDIR: return "una parte del percorso non \u00e8 una cartella";
    case ENOSPC: return "spazio esaurito sul disco";
    case EDQUOT: return "quota del disco superata";
    case EROFS: return "disco di sola lettura";
    case EFBIG: return "file troppo grande";
    case EIO: return "errore di lettura o scrittura sul disco";
    case ENAMETOOLONG: return "nome del file troppo lungo";
    case ELOOP: return "troppi collegamenti simbolici nel percorso";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case ENOMEM: return "memoria insufficiente";
    case EBUSY:
    case ETXTBSY: return "file in uso";
    case EEXIST: return "il file esiste gi\u00e0";
    case EINVAL: return "nome del file non valido";
    case EAGAIN: return "il file non ha dati pronti da leggere";
    default: return std::string("errore di sistema (") + std::strerror(err) + ")";
    }
}

static FileStamp StampOf(const struct stat& st, std::uint64_t hash)
{
    FileStamp stamp;
    stamp.known = true;
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.hash = hash;
    return stamp;
}

std::uint64_t ContentHash(std::string_view bytes)
{
    // FNV-1a, 64 bits.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

DiskChange CompareWithDisk(const std::string& path, const FileStamp& was)
{
    if (!was.known) return DiskChange::None;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DiskChange::Gone : DiskChange::Changed;
    if (!S_ISREG(st.st_mode)) return DiskChange::Changed;
    const FileStamp now = StampOf(st, was.hash);
    if (now.device == was.device && now.inode == was.inode && now.size == was.size && now.modifiedNs == was.modifiedNs)
        return DiskChange::None;
    if (now.size != was.size) return DiskChange::Changed;
    // Touched, copied back or written again with the same bytes: only the
    // content counts.
    std::string bytes;
    FileStamp read;
    const bool same = ReadWholeFile(path, bytes, std::size_t(-1), {}, &read).ok && read.hash == was.hash;
    return same ? DiskChange::None : DiskChange::Changed;
}

FileResult WriteFileAtomically(const std::string& givenPath, std::string_view bytes, FileStamp* written)
{
    if (givenPath.empty()) return Failure(ENOENT);

    // A link stays a link: the file it points to is replaced, or created when
    // the link dangles, as writing to the link in place would.
    std::string path = givenPath;
    int err = 0;
    if (!FollowLinks(path, err)) return Failure(err);

    struct stat old {};
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return Failure(EISDIR);
        // A named pipe or a device is never replaced by a regular file.
        if (!S_ISREG(old.st_mode)) return FileResult{false, NotRegularFileText(KindOfMode(old.st_mode))};
        if (::access(path.c_str(), W_OK) != 0) return Failure(errno);
    } else if (errno != ENOENT) {
        return Failure(errno);
    }

    std::string temp;
    const int fd = CreateTemporary(path, temp, err);
    if (fd < 0) return Failure(err);

    if (!WriteAll(fd, bytes)) err = errno;
    if (!err && exists && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    struct stat done {};
    if (!err && written && ::fstat(fd, &done) != 0) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) ::unlink(temp.c_str());
    // Closing after the rename keeps the lock until the temporary is gone.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) return Failure(err);
    if (written) *written = StampOf(done, ContentHash(bytes));
    RemoveLeftovers(FolderOf(path), NameOf(path));
    return FileResult{};
}

void RemoveStaleTemporaries(const std::string& folder) { RemoveLeftovers(folder, {}); }

FileResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes,
                         const std::string& tooLarge, FileStamp* stamp)
{
    bytes.clear();
    int openError = 0;
    FileKind kind;
    const int fd = OpenRegularFile(path, openError, kind);
    if (fd < 0) {
        if (openError != 0) return Failure(openError);
        if (kind == FileKind::Directory) return Failure(EISDIR);
        return FileResult{false, NotRegularFileText(kind)};
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (std::size_t(st.st_size) > maxBytes) {
            ::close(fd);
            return FileResult{false, tooLarge};
        }
        bytes.reserve(std::size_t(st.st_size));
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            bytes.clear();
            return Failure(err);
        }
        if (n == 0) break;
        if (std::size_t(n) > maxBytes - bytes.size()) {
            ::close(fd);
            bytes.clear();
            bytes.shrink_to_fit();
            return FileResult{false, tooLarge};
        }
        bytes.append(buf, std::size_t(n));
    }
    // The file as it was read: its identity from the descriptor read, its
    // size and content from what was read.
    if (stamp) {
        *stamp = StampOf(st, ContentHash(bytes));
        stamp->size = std::int64_t(bytes.size());
    }
    ::close(fd);
    return FileResult{};
}

}  // namespace punctilla::docs
