#include "docs/AtomicFile.h"
#include "docs/DocumentFiles.h"
#include "docs/FileMessages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <utime.h>
#include <unistd.h>
#include <functional>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"

using namespace punctilla::docs;

namespace {

// A call that would wait for ever (a read of a named pipe without a writer)
// ends the test program by SIGALRM instead of hanging it.
class Deadline {
public:
    explicit Deadline(unsigned seconds) { ::alarm(seconds); }
    ~Deadline() { ::alarm(0); }
};

// A Unix socket bound at `path`, open for as long as the object lives.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() { ::close(fd_); }
    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

// Kills a child process in the middle of writing `path` (the file-size limit
// stops it), leaving the writer's temporary behind.
void KillWriterHalfWay(const std::string& path)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit small{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        WriteFileAtomically(path, std::string(4096, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

std::size_t FilesIn(const std::filesystem::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(WriteFileAtomically, CreatesAndReplacesLeavingNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir.file("doc.8xt");
    ASSERT_TRUE(WriteFileAtomically(path, "first version, long").ok);
    EXPECT_EQ(ReadBytes(path), "first version, long");
    ASSERT_TRUE(WriteFileAtomically(path, "second").ok);
    EXPECT_EQ(ReadBytes(path), "second");
    ASSERT_TRUE(WriteFileAtomically(path, "").ok);
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(WriteFileAtomically, KeepsThePermissionsOfTheReplacedFile)
{
    TempDir dir;
    const std::string path = dir.file("doc.6xt");
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new").ok);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WriteFileAtomically, WritesThroughALink)
{
    TempDir dir;
    WriteBytes(dir.file("real.8xt"), "old");
    std::filesystem::create_symlink(dir.file("real.8xt"), dir.file("link.8xt"));
    ASSERT_TRUE(WriteFileAtomically(dir.file("link.8xt"), "new").ok);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.8xt")));
    EXPECT_EQ(ReadBytes(dir.file("real.8xt")), "new");
}

TEST(WriteFileAtomically, FailuresGiveTheReasonInWords)
{
    TempDir dir;
    WriteBytes(dir.file("plain"), "x");
    std::filesystem::create_symlink("loop-b", dir.file("loop-a"));
    std::filesystem::create_symlink("loop-a", dir.file("loop-b"));
    struct {
        std::string path, error;
    } const cases[] = {
        {dir.file("no-such-folder/doc.8xt"), "file o cartella inesistente"},
        {dir.file("plain/doc.8xt"), "una parte del percorso non \u00e8 una cartella"},
        {dir.path().string(), "\u00e8 una cartella"},
        {"", "file o cartella inesistente"},
        {dir.file("loop-a"), "troppi collegamenti simbolici nel percorso"},
    };
    for (const auto& c : cases) {
        FileResult r = WriteFileAtomically(c.path, "data");
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
    }
    EXPECT_EQ(ReadBytes(dir.file("plain")), "x");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("loop-a")));
}

TEST(FileErrorText, ReasonsInItalian)
{
    struct {
        int err;
        const char* text;
    } const cases[] = {
        {EFBIG, "file troppo grande"},
        {ENOSPC, "spazio esaurito sul disco"},
        {EDQUOT, "quota del disco superata"},
        {EACCES, "permesso negato"},
        {EPERM, "permesso negato"},
        {EROFS, "disco di sola lettura"},
        {EIO, "errore di lettura o scrittura sul disco"},
        {ENAMETOOLONG, "nome del file troppo lungo"},
        {EAGAIN, "il file non ha dati pronti da leggere"},
        // One without a text of its own still gives words, not a number.
        {EXDEV, "errore di sistema (Invalid cross-device link)"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileErrorText(c.err), c.text) << c.err;
}

// A dangling link stays a link: its target is created, as writing through
// the link in place would create it, wherever the link points from.
TEST(WriteFileAtomically, DanglingLinkGetsItsTargetWritten)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    struct {
        std::string link, target, written;
    } const cases[] = {
        {"abs.8xt", dir.file("abs-target.8xt"), dir.file("abs-target.8xt")},
        {"rel.8xt", "rel-target.8xt", dir.file("rel-target.8xt")},
        {"sub/up.8xt", "../up-target.8xt", dir.file("up-target.8xt")},
        {"chain.8xt", "rel.8xt", dir.file("rel-target.8xt")},
    };
    for (const auto& c : cases) {
        std::filesystem::create_symlink(c.target, dir.file(c.link));
        ASSERT_TRUE(WriteFileAtomically(dir.file(c.link), "new " + c.link).ok) << c.link;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(c.link))) << c.link;
        EXPECT_EQ(ReadBytes(c.written), "new " + c.link) << c.link;
    }
    // A link into a folder that does not exist is a failure, not a new file
    // in place of the link.
    std::filesystem::create_symlink("nowhere/doc.8xt", dir.file("lost.8xt"));
    EXPECT_EQ(WriteFileAtomically(dir.file("lost.8xt"), "x").error, "file o cartella inesistente");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("lost.8xt")));
}

// A writer killed half-way (here by the signal of the file-size limit) leaves
// its temporary beside an intact target; the next write of that file removes
// it, and nothing else: other files' temporaries, names that only look alike,
// and a temporary still being written by a live writer stay.
TEST(WriteFileAtomically, NextWriteRemovesTheTemporaryOfAKilledOne)
{
    TempDir dir;
    const std::string path = dir.file("doc.8xt");
    WriteBytes(path, "old");

    KillWriterHalfWay(path);
    EXPECT_EQ(ReadBytes(path), "old");
    ASSERT_EQ(FilesIn(dir.path()), 2u);  // the target and the leftover

    const std::vector<std::string> others = {".doc.8xt.backup",
                                             ".doc.8xt.punctilla-12x.tmp",
                                             ".doc.8xt.punctilla-1234567.tmp",
                                             ".altro.8xt.punctilla-123.tmp",
                                             "doc.8xt.punctilla-123.tmp",
                                             ".doc.8xt.punctilla-.tmp",
                                             ".doc.8xt.123.tmp"};
    for (const std::string& name : others) WriteBytes(dir.file(name), "keep");
    const std::string live = dir.file(".doc.8xt.punctilla-424242.tmp");
    WriteBytes(live, "being written");
    const int liveFd = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(path, "new").ok);
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(ReadBytes(live), "being written");
    for (const std::string& name : others) EXPECT_EQ(ReadBytes(dir.file(name)), "keep") << name;
    EXPECT_EQ(FilesIn(dir.path()), 2u + others.size());
    ::close(liveFd);
}

// A write that fails half-way (here: the file-size limit of the process is
// reached) leaves the previous file exactly as it was, and no temporary file.
TEST(WriteFileAtomically, FailedWriteLeavesTheOldFileIntact)
{
    TempDir dir;
    const std::string path = dir.file("doc.8xt");
    const std::string old = UnicodeDocumentBytes(u"ἄνδρα μοι ἔννεπε");
    WriteBytes(path, old);

    FileResult r;
    {
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.ok());
        r = WriteUnicodeDocument(dir.file("doc.8xt"), u"Μοῦσα, πολύτροπον, ὃς μάλα πολλὰ");
    }

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "file troppo grande");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// Only regular files are read: a named pipe without a writer, a device, a
// socket or a folder is refused with its kind in words, at once, also
// through a link.
TEST(ReadWholeFile, OnlyRegularFilesAreRead)
{
    TempDir dir;
    WriteBytes(dir.file("plain.8xt"), "text");
    ASSERT_EQ(::mkfifo(dir.file("pipe.8xt").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("pipe.8xt"), dir.file("link-to-pipe.8xt"));
    BoundSocket socket(dir.file("socket.8xt"));
    ASSERT_TRUE(socket.ok());
    std::filesystem::create_directory(dir.path() / "folder.8xt");
    struct {
        std::string path, error;  // error empty: read
    } const cases[] = {
        {dir.file("plain.8xt"), ""},
        {dir.file("pipe.8xt"), "\u00e8 una pipe con nome (FIFO), non un file"},
        {dir.file("link-to-pipe.8xt"), "\u00e8 una pipe con nome (FIFO), non un file"},
        {dir.file("socket.8xt"), "\u00e8 un socket, non un file"},
        {"/dev/zero", "\u00e8 un dispositivo, non un file"},
        {dir.file("folder.8xt"), "\u00e8 una cartella"},
        {dir.file("missing.8xt"), "file o cartella inesistente"},
    };
    Deadline deadline(20);
    for (const auto& c : cases) {
        std::string bytes = "before";
        const FileResult r = ReadWholeFile(c.path, bytes);
        EXPECT_EQ(r.ok, c.error.empty()) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(bytes, c.error.empty() ? "text" : "") << c.path;
    }
    // A pipe with a writer that never writes is refused as well, not read.
    const int writer = ::open(dir.file("pipe.8xt").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(dir.file("pipe.8xt"), bytes).ok);
    ::close(writer);
}

// Saving over a named pipe or a device refuses: the special file stays what
// it is, nothing is written beside it.
TEST(WriteFileAtomically, NeverReplacesAPipeOrAnotherSpecialFile)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe.8xt").c_str(), 0600), 0);
    BoundSocket socket(dir.file("socket.8xt"));
    ASSERT_TRUE(socket.ok());
    Deadline deadline(20);
    const FileResult pipe = WriteFileAtomically(dir.file("pipe.8xt"), "text");
    EXPECT_FALSE(pipe.ok);
    EXPECT_EQ(pipe.error, "\u00e8 una pipe con nome (FIFO), non un file");
    const FileResult sock = WriteFileAtomically(dir.file("socket.8xt"), "text");
    EXPECT_FALSE(sock.ok);
    EXPECT_EQ(sock.error, "\u00e8 un socket, non un file");
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe.8xt")));
    EXPECT_TRUE(std::filesystem::is_socket(dir.file("socket.8xt")));
    EXPECT_EQ(FilesIn(dir.path()), 2u);
}

// At the start the program removes what writes killed half-way left in a
// folder, of any file: only its own naming, only of writers that are gone.
TEST(RemoveStaleTemporaries, RemovesTheLeftoversOfKilledWritesInAFolder)
{
    TempDir dir;
    WriteBytes(dir.file("a.8xt"), "old a");
    KillWriterHalfWay(dir.file("a.8xt"));
    KillWriterHalfWay(dir.file("b.6xt"));  // a new file, killed before it existed
    KillWriterHalfWay(dir.file("b.6xt"));
    ASSERT_EQ(FilesIn(dir.path()), 4u);

    const std::vector<std::string> others = {".a.8xt.123.tmp", ".a.8xt.punctilla-12x.tmp", "a.8xt.punctilla-1.tmp",
                                             ".a.8xt.punctilla-1.tmp.bak"};
    for (const std::string& name : others) WriteBytes(dir.file(name), "keep");
    const std::string live = dir.file(".c.8xt.punctilla-77.tmp");
    WriteBytes(live, "being written");
    const int liveFd = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    RemoveStaleTemporaries(dir.path().string());

    EXPECT_EQ(ReadBytes(dir.file("a.8xt")), "old a");
    EXPECT_EQ(ReadBytes(live), "being written");
    for (const std::string& name : others) EXPECT_EQ(ReadBytes(dir.file(name)), "keep") << name;
    EXPECT_EQ(FilesIn(dir.path()), 2u + others.size());
    ::close(liveFd);
}

// The stamp of a file as written, compared later with what is on disk: a
// change by someone else is seen, a file touched or copied back with the same
// bytes is not.
TEST(CompareWithDisk, SeesChangesMadeBySomeoneElse)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        DiskChange expected;
    };
    const Case cases[] = {
        {"nothing done", [](const std::string&) {}, DiskChange::None},
        {"touched", [](const std::string& p) {
             timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         }, DiskChange::None},
        {"same bytes copied over it", [](const std::string& p) {
             WriteBytes(p + ".new", "version one");
             std::filesystem::rename(p + ".new", p);
         }, DiskChange::None},
        {"rewritten in place, same size", [](const std::string& p) {
             WriteBytes(p, "version two");
             timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         }, DiskChange::Changed},
        {"grown", [](const std::string& p) { WriteBytes(p, "version one, longer"); }, DiskChange::Changed},
        {"replaced by another file", [](const std::string& p) {
             WriteBytes(p + ".new", "VERSION ONE");
             std::filesystem::rename(p + ".new", p);
         }, DiskChange::Changed},
        {"replaced by a named pipe", [](const std::string& p) {
             std::filesystem::remove(p);
             ::mkfifo(p.c_str(), 0600);
         }, DiskChange::Changed},
        {"deleted", [](const std::string& p) { std::filesystem::remove(p); }, DiskChange::Gone},
        {"moved away", [](const std::string& p) { std::filesystem::rename(p, p + ".moved"); }, DiskChange::Gone},
    };
    Deadline deadline(20);
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.what) + ".8xt");
        FileStamp written;
        ASSERT_TRUE(WriteFileAtomically(path, "version one", &written).ok);
        ASSERT_TRUE(written.known);
        // Read back, the file gives the same stamp.
        std::string bytes;
        FileStamp read;
        ASSERT_TRUE(ReadWholeFile(path, bytes, std::size_t(-1), {}, &read).ok);
        EXPECT_EQ(read.inode, written.inode) << c.what;
        EXPECT_EQ(read.modifiedNs, written.modifiedNs) << c.what;
        EXPECT_EQ(read.hash, written.hash) << c.what;
        EXPECT_EQ(read.size, 11) << c.what;

        c.change(path);
        EXPECT_EQ(CompareWithDisk(path, written), c.expected) << c.what;
    }
    // Nothing recorded: nothing to compare.
    EXPECT_EQ(CompareWithDisk(dir.file("missing.8xt"), FileStamp{}), DiskChange::None);
}

// A failed save names the file, the reason, and what to do about it; the text
// is still in the window.
TEST(FileMessages, SaveFailuresSayWhatToDo)
{
    struct {
        int err;
        const char* advice;  // a part of what to do
    } const cases[] = {
        {EACCES, "permesso di scrivere questo file o la sua cartella"},
        {EROFS, "sola lettura"},
        {ENOSPC, "Il disco \u00e8 pieno"},
        {EDQUOT, "Il disco \u00e8 pieno"},
        {ENOENT, "non esiste pi\u00f9"},
        {EIO, "scollegato o danneggiato"},
        {EXDEV, "Riprovare"},
    };
    for (const auto& c : cases) {
        const FileResult failed{false, FileErrorText(c.err), c.err};
        const std::string m = SaveFailureMessage("/home/studente/iliade.8xt", failed);
        EXPECT_EQ(m.rfind("Il file /home/studente/iliade.8xt non \u00e8 stato salvato: " + FileErrorText(c.err) + ".\n", 0),
                  0u)
            << m;
        EXPECT_NE(m.find(c.advice), std::string::npos) << m;
        EXPECT_NE(m.find("Salva col nome"), std::string::npos) << m;
        EXPECT_NE(m.find("Il testo \u00e8 ancora nella finestra."), std::string::npos) << m;
    }
    EXPECT_EQ(OpenFailureMessage("/tmp/pipe.8xt", FileResult{false, "\u00e8 una pipe con nome (FIFO), non un file"}),
              "Impossibile aprire il file /tmp/pipe.8xt: \u00e8 una pipe con nome (FIFO), non un file.");
    EXPECT_EQ(OpenFailureMessage("/tmp/big.8xt", FileResult{false, DocumentTooLargeText}),
              std::string("Impossibile aprire il file /tmp/big.8xt. ") + DocumentTooLargeText);
}

}  // namespace
