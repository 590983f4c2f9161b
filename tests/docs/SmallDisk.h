#pragma once
// A small file system of its own (tmpfs) for as long as the object lives, to
// make a disk full or read-only for real. Mounting needs root: ok() is false
// where the system does not allow it, and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    explicit SmallDisk(int bytes)
    {
        if (!where_.isValid())
            return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        ok_ = ::mount("punctilla-test", mountPoint().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (ok_)
            ::umount2(mountPoint().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool ok() const { return ok_; }
    QString path() const { return where_.path(); }

    // Fills what is left of the disk with a file of its own.
    bool fill()
    {
        const int fd = ::open(QFile::encodeName(path() + QStringLiteral("/filler")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        // The last bytes that fit in no whole block.
        while (::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
        return full;
    }

    // Mounts the disk again read-only.
    bool makeReadOnly()
    {
        return ::mount(nullptr, mountPoint().constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       nullptr) == 0;
    }

private:
    QByteArray mountPoint() const { return QFile::encodeName(where_.path()); }

    QTemporaryDir where_;
    bool ok_ = false;
};
