#pragma once
// Writing a whole file so that the old one survives any failure: the bytes go
// to a new file in the same folder, which replaces the target only when it is
// completely on disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace punctilla::docs {

// Outcome of a file operation: `error` is the reason for the failure in
// Italian words (for example "permesso negato"), empty on success;
// `errorNumber` the system's errno behind it (0 when the program itself
// refused, for example a file too large or a named pipe).
struct FileResult {
    bool ok = true;
    std::string error;
    int errorNumber = 0;
};

// The reason for a failed file operation, in Italian, from its errno value.
std::string FileErrorText(int err);

// What a file was when the program read or wrote it, so that a change made
// by someone else since (another program, another window of this one) is
// noticed before the file is written over.
struct FileStamp {
    bool known = false;           // false: nothing recorded, nothing to compare
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // time of the last change of the content, ns
    std::uint64_t hash = 0;       // ContentHash of the bytes
};

// A hash of a file's bytes (FNV-1a, 64 bits): equal contents, equal hashes.
std::uint64_t ContentHash(std::string_view bytes);

enum class DiskChange {
    None,     // as recorded (or with the same bytes), or nothing recorded
    Changed,  // other bytes, or something else than a regular file now
    Gone,     // deleted or moved away
};
// How the file at `path` (links followed) differs from `was`. The content is
// read only when the file looks changed but has the same size.
DiskChange CompareWithDisk(const std::string& path, const FileStamp& was);

// Replaces (or creates) the file at `path` with `bytes`. An existing file
// that is not writable is refused, as an in-place write would be. The new
// file takes the old one's permission bits; a new file gets the usual ones.
// A symbolic link stays: the file it points to is written (and created when
// the link dangles). A named pipe, a socket or a device at `path` is refused,
// never replaced. Temporary files of this writer left beside the target by a
// write that was killed are removed once a write of that target succeeds.
// `written`, when given, receives the stamp of the file written.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes, FileStamp* written = nullptr);

// Removes from `folder` the temporary files that writes of this program
// killed half-way left behind (their writer is gone; the user's own files of
// this writer's naming only).
void RemoveStaleTemporaries(const std::string& folder);

// Reads the whole file at `path` into `bytes`. Only a regular file is read
// (links followed): a folder, a named pipe (FIFO), a socket or a device is
// refused with the reason in words, and never waited on. A file of more than
// `maxBytes` bytes is refused before it is read (or, when its size is not
// known beforehand, as soon as it grows past the limit) with `tooLarge` as
// the reason.
// `stamp`, when given, receives the stamp of the file as read.
FileResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes = std::size_t(-1),
                         const std::string& tooLarge = "file troppo grande", FileStamp* stamp = nullptr);

}  // namespace punctilla::docs
