#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace punctilla::docs {
namespace {

FileResult Failure(int err)
{
    return FileResult{false, std::strerror(err)};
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

}  // namespace

FileResult WriteFileAtomically(const std::string& givenPath, std::string_view bytes)
{
    if (givenPath.empty()) return Failure(ENOENT);

    // A link is followed: the file it points to is replaced, the link stays.
    std::string path = givenPath;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }

    struct stat old {};
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return Failure(EISDIR);
        if (::access(path.c_str(), W_OK) != 0) return Failure(errno);
    } else if (errno != ENOENT) {
        return Failure(errno);
    }

    // A fresh name beside the target, so that the final rename stays inside
    // one file system.
    std::random_device rd;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = FolderOf(path) + "." + NameOf(path) + "." + std::to_string(rd() % 1000000) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Failure(errno);
    }
    if (fd < 0) return Failure(EEXIST);

    int err = 0;
    if (!WriteAll(fd, bytes)) err = errno;
    if (!err && exists && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return Failure(err);
    }
    return FileResult{};
}

FileResult ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Failure(EISDIR);
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return Failure(err);
        }
        if (n == 0) break;
        bytes.append(buf, std::size_t(n));
    }
    ::close(fd);
    return FileResult{};
}

}  // namespace punctilla::docs
