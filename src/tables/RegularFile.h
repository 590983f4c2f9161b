#pragma once
// Opening a file for reading only when it is a regular file. A named pipe
// (FIFO) without a writer, a terminal or another device can keep a plain
// open() or read() waiting for ever; a program that reads its tables, its
// settings or a document must never wait so. Plain C++ (no Qt).

#include <string>

// What a path names when it is not a regular file.
enum class FileKind { Regular, Directory, Pipe, Socket, Device, Other };

// The kind of a file from its mode (st_mode of stat).
FileKind KindOfMode(unsigned mode);

// Opens `path` (links followed) for reading without ever waiting on a pipe or
// a device, and keeps it open only when the descriptor is a regular file: the
// check is made on the open descriptor, so that nothing can be put in the
// file's place between the check and the reading. Returns the descriptor
// (close-on-exec, non-blocking: reads of a file on a disk wait for it as
// usual, a file that would wait for ever fails with EAGAIN) or -1: then
// `error` is the errno of the failed open, or 0 when the path names something
// other than a regular file, `kind` saying what.
int OpenRegularFile(const std::string& path, int& error, FileKind& kind);

// Why a path that is not a regular file cannot be read, in Italian (UTF-8):
// "è una pipe con nome (FIFO), non un file", "è una cartella, non un file"...
std::string NotRegularFileText(FileKind kind);
