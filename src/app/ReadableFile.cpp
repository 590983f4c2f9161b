#include "app/ReadableFile.h"

#include "docs/AtomicFile.h"
#include "tables/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

bool OpenForReading(QFile &file, const QString &path, QString *why)
{
    int error = 0;
    FileKind kind;
    const int fd = OpenRegularFile(QFile::encodeName(path).toStdString(), error, kind);
    if (fd >= 0) {
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return true;
        ::close(fd);
        error = EIO;
    }
    if (why)
        *why = QString::fromStdString(error != 0 ? punctilla::docs::FileErrorText(error) : NotRegularFileText(kind));
    return false;
}
