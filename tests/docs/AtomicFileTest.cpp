#include "docs/AtomicFile.h"
#include "docs/DocumentFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"

using namespace punctilla::docs;

namespace {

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
    EXPECT_EQ(ReadBytes(path), "old");
    ASSERT_EQ(FilesIn(dir.path()), 2u);  // the target and the leftover

    const std::vector<std::string> others = {".doc.8xt.backup", ".doc.8xt.12x.tmp", ".doc.8xt.1234567.tmp",
                                             ".altro.8xt.123.tmp", "doc.8xt.123.tmp", ".doc.8xt..tmp"};
    for (const std::string& name : others) WriteBytes(dir.file(name), "keep");
    const std::string live = dir.file(".doc.8xt.424242.tmp");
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

}  // namespace
