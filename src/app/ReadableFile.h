#pragma once
// Opening the program's own files (settings, ifv.ver, Internet shortcuts)
// for reading only when they are regular files: a named pipe put in the
// place of one must not stop the program (see tables/RegularFile.h).

#include <QString>

class QFile;

// Opens `file` on `path` for reading; false when the path cannot be opened or
// is no regular file, `why` (when given) then saying so in Italian words.
bool OpenForReading(QFile &file, const QString &path, QString *why = nullptr);
