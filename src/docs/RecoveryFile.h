#pragma once
// The recovery files: the unsaved text of a window, kept beside the user's
// data so that a crash, a kill, a power cut or a logout loses nothing that
// was typed more than a few seconds before.
//
// Every running window keeps its own file, "recovery-<pid>-<n>", and holds a
// lock on "recovery-<pid>-<n>.lock" for as long as it lives; the system drops
// the lock when the process ends, however it ends. A recovery file whose lock
// can be taken is the work of a window that is gone: the next start offers
// it back. One that is locked belongs to a live window and is left alone.
//
// Plain C++ (POSIX); the timing and the questions are DocumentRecovery's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"

namespace punctilla::docs {

// What a window had not saved, and where it stood.
struct RecoveryRecord {
    struct Pane {
        std::u16string text;    // line breaks as "\n"
        bool modified = false;  // changed since last read or saved
        int caret = 0;
        bool operator==(const Pane&) const = default;
    };
    std::int64_t processId = 0;
    std::int64_t savedAt = 0;     // seconds since 1970 (UTC) when written
    std::u16string documentPath;  // empty: the text has no file yet
    FileStamp documentStamp;      // what that file was when read or last written
    int activeWindow = 1;         // 1 Unicode pane, 2 6-dot pane
    int language = 1;             // 1 Greek, 0 Italian
    Pane unicode, sixDot;
};

// The bytes of a recovery file: a header line, one line per value, each text
// as its length in bytes and its UTF-16 code units (little-endian, lossless
// for any text), and a closing line with a hash of all that comes before it.
std::string RecoveryBytes(const RecoveryRecord& record);
// Reads them back; nothing for a file that is not a whole recovery file
// (cut short, changed, of another program).
std::optional<RecoveryRecord> ParseRecovery(std::string_view bytes);

// The recovery file of this window. Nothing is made on disk before the first
// write; then the lock is held until Remove or the end of the process.
class RecoverySlot {
public:
    RecoverySlot(std::string folder, std::int64_t processId);
    ~RecoverySlot();
    RecoverySlot(const RecoverySlot&) = delete;
    RecoverySlot& operator=(const RecoverySlot&) = delete;

    // Replaces the recovery file with `bytes` (atomically), making the folder
    // (private to the user) and taking a name first when needed.
    FileResult Write(std::string_view bytes);
    // Removes the recovery file and its lock: nothing is left to recover.
    void Remove();
    // The recovery file's path; empty before the first write.
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::int64_t processId_;
    std::string path_;
    int lockFd_ = -1;
};

// The recovery file of a window that is gone, claimed (locked) by this one
// while it is offered, so that another window starting at the same time does
// not offer it too. Let go unchanged when destroyed.
class ClaimedRecovery {
public:
    ClaimedRecovery(std::string path, int lockFd, RecoveryRecord record);
    ~ClaimedRecovery();
    ClaimedRecovery(ClaimedRecovery&& other) noexcept;
    ClaimedRecovery& operator=(ClaimedRecovery&& other) noexcept;

    const RecoveryRecord& record() const { return record_; }
    const std::string& path() const { return path_; }
    // Deletes the file and its lock: recovered, or not wanted.
    void Discard();
    // Lets it go, kept for a later start.
    void Release();

private:
    std::string path_;
    int lockFd_ = -1;
    RecoveryRecord record_;
};

// The recovery files in `folder` of windows that are gone, newest first, each
// claimed. Locks of windows that ended with nothing to recover are removed;
// files that cannot be read as recovery files are left as they are.
std::vector<ClaimedRecovery> ClaimLeftRecoveries(const std::string& folder);

}  // namespace punctilla::docs
