/*
 * Keeps crash-recovery records on disk, one file per window, each with a ".lock" companion whose
 * flock shows that a live window owns it. RecoveryBytes writes a record as numbered lines and
 * length-prefixed UTF-16LE text blocks, ending with a hash of everything before it. ParseRecovery
 * rejects any file whose layout, ranges or hash are off. RecoverySlot picks this window's file
 * name on its first Write and keeps the lock while it lives. ClaimLeftRecoveries locks and parses
 * the files no live window holds, and returns them newest first as ClaimedRecovery objects that
 * keep the lock until Discard or Release.
 */
#include "RecoveryFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace punctilla::docs {
namespace {

// ParseRecovery rejects any file that does not begin with exactly these bytes, the newline
// included.
constexpr std::string_view kHeader = "Punctilla recovery 1\n";
constexpr std::string_view kPrefix = "recovery-";
constexpr std::string_view kLockSuffix = ".lock";

// ------------------------------------------------------------------ writing

void AppendUtf16(std::string& out, std::u16string_view text)
{
    // Little-endian, low byte first: u'é' (0x00E9) becomes the bytes E9 00.
    for (char16_t c : text) {
        out.push_back(char(c & 0xFF));
        out.push_back(char(c >> 8));
    }
}

void AppendText(std::string& out, std::string_view head, std::u16string_view text)
{
    out += head;
    out += ' ';
    // The count is in bytes, twice the code units: "ab" gives "document 4\n", four bytes, then
    // "\n". The closing newline lets Reader::Text check where the block ends.
    out += std::to_string(text.size() * 2);
    out += '\n';
    AppendUtf16(out, text);
    out += '\n';
}

std::string PaneHead(std::string_view name, const RecoveryRecord::Pane& pane)
{
    // A modified pane with caret 12 gives "unicode 1 12"; AppendText then adds the byte count, so
    // Reader::Pane reads three numbers.
    return std::string(name) + ' ' + (pane.modified ? "1" : "0") + ' ' + std::to_string(pane.caret);
}

// ------------------------------------------------------------------ reading

// Reads the parts of a recovery file in order; any surprise stops it for good.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    bool ok() const { return ok_; }
    std::string_view rest() const { return rest_; }

    // A line "<word> <numbers...>", the numbers read into `values`.
    template <std::size_t N>
    bool Line(std::string_view word, std::int64_t (&values)[N])
    {
        // Failure is sticky: once ok_ is false, every later call fails. This lets ParseRecovery
        // run all its steps in order and look only at the final "end" line.
        const std::size_t nl = rest_.find('\n');
        if (!ok_ || nl == std::string_view::npos) return ok_ = false;
        std::string_view line = rest_.substr(0, nl);
        rest_.remove_prefix(nl + 1);
        // The word is matched as a prefix, and each number must follow one space; a line with
        // fewer numbers, or anything after the last one, fails.
        if (line.substr(0, word.size()) != word) return ok_ = false;
        line.remove_prefix(word.size());
        for (std::int64_t& v : values) {
            if (line.empty() || line[0] != ' ') return ok_ = false;
            line.remove_prefix(1);
            const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
            // from_chars accepts a leading '-', so negative values get through here; the callers
            // check the ranges.
            if (ec != std::errc() || end == line.data()) return ok_ = false;
            line.remove_prefix(std::size_t(end - line.data()));
        }
        return ok_ = line.empty();
    }

    // A text of `size` bytes followed by a line break.
    bool Text(std::int64_t size, std::u16string& text)
    {
        // The size must be even, for whole UTF-16 units, and the byte at rest_[size] must be '\n';
        // the >= test makes sure that byte exists.
        if (!ok_ || size < 0 || size % 2 != 0 || std::uint64_t(size) >= rest_.size() || rest_[std::size_t(size)] != '\n')
            return ok_ = false;
        text.clear();
        text.reserve(std::size_t(size) / 2);
        for (std::size_t i = 0; i < std::size_t(size); i += 2)
            text.push_back(char16_t(static_cast<unsigned char>(rest_[i]) |
                                    (static_cast<unsigned char>(rest_[i + 1]) << 8)));
        rest_.remove_prefix(std::size_t(size) + 1);
        return true;
    }

    bool Pane(std::string_view word, RecoveryRecord::Pane& pane)
    {
        std::int64_t v[3] = {};
        // v[0] is the modified flag (0 or 1), v[1] the caret, which must fit an int; Text checks
        // the byte count v[2].
        if (!Line(word, v) || (v[0] != 0 && v[0] != 1) || v[1] < 0 || v[1] > INT32_MAX) return ok_ = false;
        pane.modified = v[0] == 1;
        pane.caret = int(v[1]);
        return Text(v[2], pane.text);
    }

private:
    std::string_view rest_;
    bool ok_ = true;
};

// ------------------------------------------------------------------ files

std::string InFolder(const std::string& folder, std::string_view name)
{
    // Joins with exactly one slash; an empty folder leaves the bare name, relative to the working
    // directory, as opendir(".") in ClaimLeftRecoveries also reads.
    return folder.empty() || folder.back() == '/' ? folder + std::string(name) : folder + '/' + std::string(name);
}

// "recovery-<digits>-<digits>": the name of a recovery file.
bool IsRecoveryName(std::string_view name)
{
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    name.remove_prefix(kPrefix.size());
    const std::size_t dash = name.find('-');
    // "recovery-123-0" is accepted; "recovery-123", "recovery--0", "recovery-12-" and
    // "recovery-1-2-3" are rejected, and a ".lock" name fails on its '.'.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }) &&
           name.find('-', dash + 1) == std::string_view::npos;
}

// Opens (making it when missing) the lock file at `path` and locks it without
// waiting. -1 when it cannot be opened (`openError` then the reason) or when
// another window holds it (`openError` 0).
int TakeLock(const std::string& path, int flags, int& openError)
{
    openError = 0;
    // O_NOFOLLOW refuses a symbolic link at the lock path. The 0600 mode applies only when `flags`
    // holds O_CREAT and the file is made.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | flags, 0600);
    if (fd < 0) {
        openError = errno;
        return -1;
    }
    struct stat st {}, named {};
    // Between the opening and the lock another window may have removed the
    // lock file it had finished with: a lock on a file without a name locks
    // nothing.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::lstat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
        ::close(fd);
        // A lock held by another window also ends here, with openError left 0.
        return -1;
    }
    // The caller owns the descriptor; closing it releases the lock.
    return fd;
}

int TakeLock(const std::string& path, int flags)
{
    int ignored = 0;
    return TakeLock(path, flags, ignored);
}

// ok false, the text for err, and err itself.
FileResult Failure(int err) { return FileResult{false, FileErrorText(err), err}; }

// The folder of the recovery files, private to the user (its parents as the
// user's folders usually are).
FileResult MakePrivateFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Errors from create_directories are ignored; mkdir and stat below report what matters. Only
    // the last folder is made with mode 0700.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    // With EEXIST the existing folder keeps its own mode; stat then checks that it is a directory.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Failure(errno);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return Failure(errno);
    if (!S_ISDIR(st.st_mode)) return Failure(ENOTDIR);
    return FileResult{};
}

}  // namespace

std::string RecoveryBytes(const RecoveryRecord& r)
{
    std::string out(kHeader);
    out += "pid " + std::to_string(r.processId) + '\n';
    out += "saved " + std::to_string(r.savedAt) + '\n';
    out += "active " + std::to_string(r.activeWindow) + '\n';
    out += "language " + std::to_string(r.language) + '\n';
    const FileStamp& s = r.documentStamp;
    // The unsigned stamp fields are written as int64, so they read back into the int64 array and
    // are cast back to uint64.
    out += "stamp " + std::to_string(s.known ? 1 : 0) + ' ' + std::to_string(std::int64_t(s.device)) + ' ' +
           std::to_string(std::int64_t(s.inode)) + ' ' + std::to_string(s.size) + ' ' + std::to_string(s.modifiedNs) +
           ' ' + std::to_string(std::int64_t(s.hash)) + '\n';
    AppendText(out, "document", r.documentPath);
    AppendText(out, PaneHead("unicode", r.unicode), r.unicode.text);
    AppendText(out, PaneHead("sixdot", r.sixDot), r.sixDot.text);
    // The hash covers every byte before the "end" line, the header included, as ParseRecovery
    // recomputes it.
    out += "end " + std::to_string(std::int64_t(ContentHash(out))) + '\n';
    return out;
}

std::optional<RecoveryRecord> ParseRecovery(std::string_view bytes)
{
    if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
    Reader in(bytes.substr(kHeader.size()));
    RecoveryRecord r;
    std::int64_t pid[1] = {}, saved[1] = {}, active[1] = {}, language[1] = {}, stamp[6] = {}, document[1] = {},
                 end[1] = {};
    // The results are not checked here: any failure makes every later step fail, the "end" line
    // included.
    in.Line("pid", pid);
    in.Line("saved", saved);
    in.Line("active", active);
    in.Line("language", language);
    in.Line("stamp", stamp);
    in.Line("document", document);
    in.Text(document[0], r.documentPath);
    in.Pane("unicode", r.unicode);
    in.Pane("sixdot", r.sixDot);
    // The number of bytes consumed so far, header included, is the span RecoveryBytes hashed.
    const std::size_t hashed = bytes.size() - in.rest().size();
    // Bytes left after the "end" line reject the file.
    if (!in.Line("end", end) || !in.rest().empty() ||
        std::uint64_t(end[0]) != ContentHash(bytes.substr(0, hashed)))
        return std::nullopt;
    if ((active[0] != 1 && active[0] != 2) || (language[0] != 0 && language[0] != 1) ||
        (stamp[0] != 0 && stamp[0] != 1))
        return std::nullopt;
    r.processId = pid[0];
    r.savedAt = saved[0];
    r.activeWindow = int(active[0]);
    r.language = int(language[0]);
    r.documentStamp.known = stamp[0] == 1;
    r.documentStamp.device = std::uint64_t(stamp[1]);
    r.documentStamp.inode = std::uint64_t(stamp[2]);
    r.documentStamp.size = stamp[3];
    r.documentStamp.modifiedNs = stamp[4];
    r.documentStamp.hash = std::uint64_t(stamp[5]);
    return r;
}

// ------------------------------------------------------------------ this window's file

RecoverySlot::RecoverySlot(std::string folder, std::int64_t processId)
    : folder_(std::move(folder)), processId_(processId)
{
}

RecoverySlot::~RecoverySlot()
{
    if (lockFd_ >= 0) ::close(lockFd_);
}

FileResult RecoverySlot::Write(std::string_view bytes)
{
    // The name is chosen on the first Write only; later writes reuse path_ under the lock already
    // held.
    if (lockFd_ < 0) {
        if (FileResult made = MakePrivateFolder(folder_); !made.ok) return made;
        // The first free name of this process: a file of a gone process with
        // the same number is left to be offered.
        for (int n = 0; n < 1000 && lockFd_ < 0; ++n) {
            // Pid 4321 in folder "/r" tries "/r/recovery-4321-0", then "-1", and so on.
            const std::string base = InFolder(folder_, kPrefix) + std::to_string(processId_) + '-' + std::to_string(n);
            // A name whose data file exists is skipped even when nobody holds its lock, so
            // ClaimLeftRecoveries can still offer that file.
            if (::access(base.c_str(), F_OK) == 0) continue;
            int err = 0;
            // With O_EXCL, only a lock file made by this call counts; an existing one gives EEXIST
            // and the next number is tried.
            lockFd_ = TakeLock(base + std::string(kLockSuffix), O_CREAT | O_EXCL, err);
            if (lockFd_ >= 0)
                path_ = base;
            else if (err != 0 && err != EEXIST)
                return Failure(err);
        }
        // All 1000 names are taken.
        if (lockFd_ < 0) return Failure(EEXIST);
    }
    return WriteFileAtomically(path_, bytes);
}

void RecoverySlot::Remove()
{
    // Nothing written yet, so there is nothing to remove. The files are unlinked while the lock is
    // still held, so no other window can claim them halfway.
    if (lockFd_ < 0) return;
    ::unlink(path_.c_str());
    ::unlink((path_ + std::string(kLockSuffix)).c_str());
    ::close(lockFd_);
    // The next Write then picks a fresh name.
    lockFd_ = -1;
    path_.clear();
}

// ------------------------------------------------------------------ files of gone windows

ClaimedRecovery::ClaimedRecovery(std::string path, int lockFd, RecoveryRecord record)
    : path_(std::move(path)), lockFd_(lockFd), record_(std::move(record))
{
}

// The lock is released but the files stay, so an unhandled recovery is offered again later.
ClaimedRecovery::~ClaimedRecovery() { Release(); }

// The moved-from object holds -1, so its destructor closes nothing.
ClaimedRecovery::ClaimedRecovery(ClaimedRecovery&& other) noexcept
    : path_(std::move(other.path_)), lockFd_(std::exchange(other.lockFd_, -1)), record_(std::move(other.record_))
{
}

ClaimedRecovery& ClaimedRecovery::operator=(ClaimedRecovery&& other) noexcept
{
    if (this != &other) {
        // The lock this object already holds is closed before the other's is taken over.
        Release();
        path_ = std::move(other.path_);
        lockFd_ = std::exchange(other.lockFd_, -1);
        record_ = std::move(other.record_);
    }
    return *this;
}

void ClaimedRecovery::Discard()
{
    // Does nothing once the lock is gone (released, discarded or moved away), so the files of
    // another holder are never deleted.
    if (lockFd_ < 0) return;
    ::unlink(path_.c_str());
    ::unlink((path_ + std::string(kLockSuffix)).c_str());
    Release();
}

void ClaimedRecovery::Release()
{
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

std::vector<ClaimedRecovery> ClaimLeftRecoveries(const std::string& folder)
{
    std::vector<ClaimedRecovery> found;
    std::vector<std::string> names, locks;
    // A folder that cannot be opened gives an empty list.
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            // Lock names are stored without ".lock", so they compare directly with data file
            // names.
            if (IsRecoveryName(name))
                names.emplace_back(name);
            else if (name.size() > kLockSuffix.size() &&
                     name.substr(name.size() - kLockSuffix.size()) == kLockSuffix &&
                     IsRecoveryName(name.substr(0, name.size() - kLockSuffix.size())))
                locks.emplace_back(name.substr(0, name.size() - kLockSuffix.size()));
        }
        ::closedir(dir);
    }
    // Sorted for the binary_search over lock names below.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = InFolder(folder, name);
        // No O_EXCL: a data file without a lock file gets one and can be claimed. A failure means
        // a live window holds the lock, or the file cannot be opened.
        const int lock = TakeLock(path + std::string(kLockSuffix), O_CREAT);
        if (lock < 0) continue;  // a live window's
        std::string bytes;
        std::optional<RecoveryRecord> record;
        // Unreadable or malformed files are skipped with their lock closed, and stay on disk.
        if (ReadWholeFile(path, bytes).ok) record = ParseRecovery(bytes);
        if (!record) {
            ::close(lock);
            continue;
        }
        found.emplace_back(path, lock, std::move(*record));
    }
    // A lock without its file: a window that ended with nothing to keep.
    for (const std::string& name : locks) {
        if (std::binary_search(names.begin(), names.end(), name)) continue;
        const std::string lockPath = InFolder(folder, name) + std::string(kLockSuffix);
        const int lock = TakeLock(lockPath, 0);
        if (lock < 0) continue;
        // The lock file is deleted only if no data file has appeared by the time its lock is held.
        if (::access(InFolder(folder, name).c_str(), F_OK) != 0) ::unlink(lockPath.c_str());
        ::close(lock);
    }
    // Newest savedAt first; stable_sort keeps name order among equal times.
    std::stable_sort(found.begin(), found.end(), [](const ClaimedRecovery& a, const ClaimedRecovery& b) {
        return a.record().savedAt > b.record().savedAt;
    });
    return found;
}

}  // namespace punctilla::docs
