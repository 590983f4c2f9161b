#pragma once
// Writing a whole file so that the old one survives any failure: the bytes go
// to a new file in the same folder, which replaces the target only when it is
// completely on disk.

#include <cstddef>
#include <string>
#include <string_view>

namespace punctilla::docs {

// Outcome of a file operation: `error` is the reason for the failure in
// Italian words (for example "permesso negato"), empty on success.
struct FileResult {
    bool ok = true;
    std::string error;
};

// The reason for a failed file operation, in Italian, from its errno value.
std::string FileErrorText(int err);

// Replaces (or creates) the file at `path` with `bytes`. An existing file
// that is not writable is refused, as an in-place write would be. The new
// file takes the old one's permission bits; a new file gets the usual ones.
// A symbolic link stays: the file it points to is written (and created when
// the link dangles). Temporary files of this writer left beside the target by
// a write that was killed are removed once a write of that target succeeds.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads the whole file at `path` into `bytes`. A file of more than
// `maxBytes` bytes is refused before it is read (or, when its size is not
// known beforehand, as soon as it grows past the limit) with `tooLarge` as
// the reason.
FileResult ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes = std::size_t(-1),
                         const std::string& tooLarge = "file troppo grande");

}  // namespace punctilla::docs
