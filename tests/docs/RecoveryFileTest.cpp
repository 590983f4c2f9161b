// The recovery files: their bytes, whose they are (a live window's, or one
// that is gone), and the writer thread that keeps them.

#include "docs/RecoveryFile.h"
#include "docs/RecoveryWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"

using namespace punctilla::docs;

namespace {

RecoveryRecord Sample()
{
    RecoveryRecord r;
    r.processId = 4242;
    r.savedAt = 1700000000;
    r.documentPath = u"/home/studente/Iliade\ncanto 1.8xt";  // a line break in a name is allowed
    r.documentStamp = FileStamp{true, 2049, 123456789, 1400000, 1699999999123456789, 0xFEDCBA9876543210ull};
    r.activeWindow = 2;
    r.language = 0;
    r.unicode = {u"μῆνιν ἄειδε θεὰ\nΠηληϊάδεω Ἀχιλῆος\n", true, 7};
    // Any text comes back as it was: a lone surrogate, CR, NUL, U+FFFF.
    r.sixDot = {std::u16string(u"m^=nin a/eide\r\n") + char16_t(0xD800) + u'\0' + char16_t(0xFFFF), false, 3};
    return r;
}

std::set<std::string> Names(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void ExpectSame(const RecoveryRecord& a, const RecoveryRecord& b)
{
    EXPECT_EQ(a.processId, b.processId);
    EXPECT_EQ(a.savedAt, b.savedAt);
    EXPECT_EQ(a.documentPath, b.documentPath);
    EXPECT_EQ(a.documentStamp.known, b.documentStamp.known);
    EXPECT_EQ(a.documentStamp.device, b.documentStamp.device);
    EXPECT_EQ(a.documentStamp.inode, b.documentStamp.inode);
    EXPECT_EQ(a.documentStamp.size, b.documentStamp.size);
    EXPECT_EQ(a.documentStamp.modifiedNs, b.documentStamp.modifiedNs);
    EXPECT_EQ(a.documentStamp.hash, b.documentStamp.hash);
    EXPECT_EQ(a.activeWindow, b.activeWindow);
    EXPECT_EQ(a.language, b.language);
    EXPECT_TRUE(a.unicode == b.unicode);
    EXPECT_TRUE(a.sixDot == b.sixDot);
}

TEST(RecoveryFile, ReadsBackEverythingItWrote)
{
    const RecoveryRecord r = Sample();
    const std::optional<RecoveryRecord> back = ParseRecovery(RecoveryBytes(r));
    ASSERT_TRUE(back);
    ExpectSame(*back, r);

    RecoveryRecord empty;
    const std::optional<RecoveryRecord> none = ParseRecovery(RecoveryBytes(empty));
    ASSERT_TRUE(none);
    ExpectSame(*none, empty);
}

// A file cut short at any byte, or with any byte changed, is not taken for
// the student's text.
TEST(RecoveryFile, RefusesAFileCutShortOrChanged)
{
    const std::string bytes = RecoveryBytes(Sample());
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(ParseRecovery(std::string_view(bytes).substr(0, n))) << "cut at " << n;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = char(changed[i] ^ 0x01);
        EXPECT_FALSE(ParseRecovery(changed)) << "byte " << i;
    }
    EXPECT_FALSE(ParseRecovery(bytes + "x"));
    EXPECT_FALSE(ParseRecovery("\xFF\xFE"));
}

// A window's file is left alone while the window lives (its lock is held);
// once it is gone (here: the slot let go without removing anything, as a
// killed process does) the file is offered, to one claimer at a time.
TEST(RecoverySlot, ALiveWindowsFileIsNeverClaimed)
{
    TempDir dir;
    const std::string folder = dir.file("data/punctilla/");
    auto live = std::make_unique<RecoverySlot>(folder, 100);
    ASSERT_TRUE(live->Write(RecoveryBytes(Sample())).ok);
    EXPECT_EQ(live->path(), folder + "recovery-100-0");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // the student's text is private
    EXPECT_TRUE(ClaimLeftRecoveries(folder).empty());

    live.reset();  // gone, file and lock left behind
    std::vector<ClaimedRecovery> first = ClaimLeftRecoveries(folder);
    ASSERT_EQ(first.size(), 1u);
    ExpectSame(first[0].record(), Sample());
    EXPECT_TRUE(ClaimLeftRecoveries(folder).empty());  // claimed by the first

    first[0].Release();  // kept for later
    std::vector<ClaimedRecovery> again = ClaimLeftRecoveries(folder);
    ASSERT_EQ(again.size(), 1u);
    again[0].Discard();
    EXPECT_TRUE(Names(folder).empty());
    EXPECT_TRUE(ClaimLeftRecoveries(folder).empty());
}

// A real process killed with SIGKILL after writing: its file is offered, and
// a new window with the same process number takes another name instead of
// writing over it.
TEST(RecoverySlot, TheFileOfAKilledProcessIsOfferedAndKept)
{
    TempDir dir;
    const std::string folder = dir.file("punctilla");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecoveryRecord r = Sample();
        r.processId = ::getpid();
        RecoverySlot slot(folder, ::getpid());
        const bool ok = slot.Write(RecoveryBytes(r)).ok;
        [[maybe_unused]] ssize_t n = ::write(ready[1], ok ? "1" : "0", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, '1');
    EXPECT_TRUE(ClaimLeftRecoveries(folder).empty());  // alive
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    RecoverySlot sameNumber(folder, child);
    ASSERT_TRUE(sameNumber.Write("new window").ok);
    EXPECT_EQ(sameNumber.path(), folder + "/recovery-" + std::to_string(child) + "-1");

    std::vector<ClaimedRecovery> left = ClaimLeftRecoveries(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path(), folder + "/recovery-" + std::to_string(child) + "-0");
    EXPECT_EQ(left[0].record().processId, child);
    EXPECT_EQ(left[0].record().unicode.text, Sample().unicode.text);
}

// Newest first; files that are not recovery files, or damaged ones, are left
// alone; the locks of windows that ended with nothing to keep are cleared.
TEST(RecoverySlot, LeftFilesNewestFirstOthersUntouched)
{
    TempDir dir;
    const std::string folder = dir.path().string();
    for (int i = 0; i < 3; ++i) {
        RecoveryRecord r = Sample();
        const std::int64_t times[] = {1001, 1000, 1002};  // not the order of the names
        r.savedAt = times[i];
        r.unicode.text = std::u16string(1, char16_t(u'α' + i));
        RecoverySlot slot(folder, 10 + i);
        ASSERT_TRUE(slot.Write(RecoveryBytes(r)).ok);
    }
    WriteBytes(dir.file("recovery-20-0"), "damaged");
    WriteBytes(dir.file("recovery-notes.txt"), "someone else's");
    WriteBytes(dir.file("recovery-30-0.lock"), "");  // nothing left to keep
    {
        RecoverySlot quiet(folder, 40);  // a live window that never wrote
    }
    std::vector<ClaimedRecovery> left = ClaimLeftRecoveries(folder);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].record().unicode.text, u"γ");
    EXPECT_EQ(left[1].record().unicode.text, u"α");
    EXPECT_EQ(left[2].record().unicode.text, u"β");
    for (ClaimedRecovery& c : left) c.Discard();
    EXPECT_EQ(Names(folder), (std::set<std::string>{"recovery-20-0", "recovery-20-0.lock", "recovery-notes.txt"}));
    EXPECT_EQ(ReadBytes(dir.file("recovery-20-0")), "damaged");
}

// The writer keeps the newest state on disk, removes the file when nothing
// is left unsaved, and tells its failures.
TEST(RecoveryWriter, KeepsTheNewestStateAndSaysWhenItCannot)
{
    TempDir dir;
    RecoverySlot slot(dir.file("punctilla"), 7);
    std::atomic<int> failures = 0;
    {
        RecoveryWriter writer(slot, [&](const FileResult& r) { failures += r.ok ? 0 : 1; });
        RecoveryRecord r = Sample();
        for (int i = 0; i < 200; ++i) {
            r.unicode.text += u'α';
            writer.Post(r);
        }
        writer.Wait();
        const std::optional<RecoveryRecord> kept = ParseRecovery(ReadBytes(slot.path()));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->unicode.text, r.unicode.text);

        writer.Post(std::nullopt);
        writer.Wait();
        EXPECT_TRUE(Names(dir.file("punctilla")).empty());

        writer.Post(r);  // handed over just before the end: still written
    }
    EXPECT_TRUE(ParseRecovery(ReadBytes(slot.path())));
    EXPECT_EQ(failures, 0);

    // A folder that cannot be made: the failure is told, with its reason.
    WriteBytes(dir.file("file"), "x");
    RecoverySlot nowhere(dir.file("file/punctilla"), 8);
    std::string reason;
    RecoveryWriter writer(nowhere, [&](const FileResult& r) {
        if (!r.ok) reason = r.error;
    });
    writer.Post(Sample());
    writer.Wait();
    EXPECT_EQ(reason, "una parte del percorso non \u00e8 una cartella");
}

}  // namespace
