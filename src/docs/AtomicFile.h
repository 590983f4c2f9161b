#pragma once
// Writing a whole file so that the old one survives any failure: the bytes go
// to a new file in the same folder, which replaces the target only when it is
// completely on disk.

#include <string>
#include <string_view>

namespace punctilla::docs {

// Outcome of a file operation: `error` is the system's message for the
// failure (for example "Permission denied"), empty on success.
struct FileResult {
    bool ok = true;
    std::string error;
};

// Replaces (or creates) the file at `path` with `bytes`. An existing file
// that is not writable is refused, as an in-place write would be. The new
// file takes the old one's permission bits; a new file gets the usual ones.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads the whole file at `path` into `bytes`.
FileResult ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace punctilla::docs
