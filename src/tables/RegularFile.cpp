#include "tables/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileKind KindOfMode(unsigned mode)
{
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    return FileKind::Other;
}

int OpenRegularFile(const std::string& path, int& error, FileKind& kind)
{
    error = 0;
    kind = FileKind::Regular;
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
    // waiting for one; O_NOCTTY: a terminal never becomes ours.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        // A socket cannot be opened at all: say what it is rather than the
        // system's "no such device or address".
        struct stat st {};
        if (error == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = 0;
            kind = KindOfMode(st.st_mode);
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    kind = KindOfMode(st.st_mode);
    if (kind != FileKind::Regular) {
        ::close(fd);
        return -1;
    }
    // A regular file. O_NONBLOCK stays: reads of a file on a disk wait for
    // it as usual, but a file of the kernel's that waits for data that may
    // never come (/proc/kmsg) fails at once instead of holding the reader.
    return fd;
}

std::string NotRegularFileText(FileKind kind)
{
    switch (kind) {
    case FileKind::Directory: return "\u00e8 una cartella, non un file";
    case FileKind::Pipe: return "\u00e8 una pipe con nome (FIFO), non un file";
    case FileKind::Socket: return "\u00e8 un socket, non un file";
    case FileKind::Device: return "\u00e8 un dispositivo, non un file";
    case FileKind::Regular:
    case FileKind::Other: break;
    }
    return "non \u00e8 un file normale";
}
