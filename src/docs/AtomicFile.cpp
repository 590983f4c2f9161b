#include "AtomicFile.h"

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
    return FileResult{false, FileErrorText(err)};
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

// Temporary names of this writer: "." + name + "." + up to six digits + ".tmp".
std::string TempPrefix(const std::string& path) { return "." + NameOf(path) + "."; }

bool IsOurTempName(std::string_view entry, std::string_view prefix)
{
    constexpr std::string_view suffix = ".tmp";
    if (entry.size() <= prefix.size() + suffix.size() || entry.substr(0, prefix.size()) != prefix ||
        entry.substr(entry.size() - suffix.size()) != suffix)
        return false;
    const std::string_view digits = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    if (digits.size() > 6) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes temporaries of `path` whose writer is gone. A writer holds a lock
// on its temporary until the rename, and the system drops the lock when the
// writer dies: one that can be locked is a leftover.
void RemoveStaleTemporaries(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const std::string prefix = TempPrefix(path);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsOurTempName(e->d_name, prefix)) continue;
        const std::string temp = folder + e->d_name;
        const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(temp.c_str(), &named) == 0 && SameFile(held, named))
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
        temp = FolderOf(path) + TempPrefix(path) + std::to_string(rd() % 1000000) + ".tmp";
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
    default: return std::string("errore di sistema (") + std::strerror(err) + ")";
    }
}

FileResult WriteFileAtomically(const std::string& givenPath, std::string_view bytes)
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
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) ::unlink(temp.c_str());
    // Closing after the rename keeps the lock until the temporary is gone.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) return Failure(err);
    RemoveStaleTemporaries(path);
    return FileResult{};
}

FileResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes,
                         const std::string& tooLarge)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            return Failure(EISDIR);
        }
        if (S_ISREG(st.st_mode) && std::size_t(st.st_size) > maxBytes) {
            ::close(fd);
            return FileResult{false, tooLarge};
        }
        if (S_ISREG(st.st_mode)) bytes.reserve(std::size_t(st.st_size));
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
    ::close(fd);
    return FileResult{};
}

}  // namespace punctilla::docs
