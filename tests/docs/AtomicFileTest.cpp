#include "docs/AtomicFile.h"
#include "docs/DocumentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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

TEST(WriteFileAtomically, FailuresGiveTheSystemMessage)
{
    TempDir dir;
    WriteBytes(dir.file("plain"), "x");
    struct {
        std::string path, error;
    } const cases[] = {
        {dir.file("no-such-folder/doc.8xt"), "No such file or directory"},
        {dir.file("plain/doc.8xt"), "Not a directory"},
        {dir.path().string(), "Is a directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        FileResult r = WriteFileAtomically(c.path, "data");
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
    }
    EXPECT_EQ(ReadBytes(dir.file("plain")), "x");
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
    EXPECT_EQ(r.error, "File too large");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

}  // namespace
