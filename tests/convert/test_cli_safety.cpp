// punctilla-convert run as a program on hostile paths: an output that is its
// own input, devices and pipes as outputs, lines without end.

#include "ConverterRun.h"
#include "Fixture.h"
#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const std::string kFixture = std::string(PUNCTILLA_SOURCE_DIR) + "/tests/tables/fixtures/greek-small";
const std::filesystem::path kData = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";

// Names in the folder that the converter's temporary files would have.
std::vector<std::string> HiddenFiles(const TempFolder& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
    return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Prose of the Iliad's opening, over and over, with no line break: a line of
// about `bytes` bytes of UTF-8.
std::u16string GreekWithoutLineBreaks(std::size_t bytes) {
    const std::u16string verse =
        u"\u039c\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5, \u03b8\u03b5\u03ac, \u03a0\u03b7\u03bb\u03b7"
        u"\u03ca\u03ac\u03b4\u03b5\u03c9 \u1f08\u03c7\u03b9\u03bb\u1fc6\u03bf\u03c2 \u03bf\u1f50\u03bb\u03bf\u03bc"
        u"\u03ad\u03bd\u03b7\u03bd (1, 2) \u1f23 \u03bc\u03c5\u03c1\u03af\u2019 \u1f08\u03c7\u03b1\u03b9\u03bf\u1fd6"
        u"\u03c2 \u1f04\u03bb\u03b3\u03b5\u2019 \u1f14\u03b8\u03b7\u03ba\u03b5\u00b7 ";
    std::u16string text;
    text.reserve(bytes / 2 + verse.size());
    while (text.size() * 2 < bytes) text += verse;
    return text;
}

}  // namespace

// The conversion reads its input while it writes the output: an output that
// is the input, by whatever name, would destroy it. The converter refuses,
// says so, and leaves the file and its folder as they were.
TEST(ConvertCliSafety, AnOutputThatIsTheInputIsRefused) {
    TempFolder dir;
    const std::string input = EncodeUtf8(u"\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5\r\n");
    const std::string sixDot = "min \\\\(1)\\\\ \r\n";
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink("in.txt", dir / "link.txt");
    std::filesystem::create_symlink("link.txt", dir / "link-to-link.txt");
    const std::string t = "\"$CONVERT\" --tables '" + kFixture + "' ";
    const struct {
        const char* what;
        std::string command;
        const char* file;
    } cases[] = {
        {"the same name", t + "--to-sixdot in.txt in.txt", "in.txt"},
        {"./ before the name", t + "--to-sixdot in.txt ./in.txt", "in.txt"},
        {"through another folder", t + "--to-sixdot in.txt sub/../in.txt", "in.txt"},
        {"the full path", t + "--to-sixdot in.txt \"$PWD/in.txt\"", "in.txt"},
        {"a symbolic link to the input", t + "--to-sixdot in.txt link.txt", "in.txt"},
        {"a link to a link to the input", t + "--to-sixdot in.txt link-to-link.txt", "in.txt"},
        {"a hard link to the input", t + "--to-sixdot in.txt hard.txt", "in.txt"},
        {"the input read through a link", t + "--to-sixdot link.txt in.txt", "in.txt"},
        {"standard input read from the output", t + "--to-sixdot - in.txt < in.txt", "in.txt"},
        {"standard output appended to the input", t + "--to-sixdot in.txt - >> in.txt", "in.txt"},
        {"the 6-dot document back into itself", t + "--to-unicode in.6xt ./in.6xt", "in.6xt"},
        {"the Italian copy into itself", t + "--to-unicode --italian in.6xt in.6xt", "in.6xt"},
        {"a braille file over its text", t + "--to-brf in.txt in.txt", "in.txt"},
    };
    for (const auto& c : cases) {
        dir.Write("in.txt", input);
        dir.Write("in.6xt", sixDot);
        std::filesystem::remove(dir / "hard.txt");
        std::filesystem::create_hard_link(dir / "in.txt", dir / "hard.txt");
        const ConverterRun r = RunConverterCommand(dir, c.command);
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.err;
        EXPECT_TRUE(Contains(r.err, "\u00e8 il file di ingresso, che la conversione distruggerebbe")) << c.what << "\n" << r.err;
        EXPECT_EQ(dir.Read(c.file), std::string(c.file) == "in.txt" ? input : sixDot) << c.what;
        EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{}) << c.what;
    }
    // Standard input and output that are other files are fine.
    ASSERT_EQ(RunConverterCommand(dir, t + "--to-sixdot in.txt by-name.6xt").exitCode, 0);
    const ConverterRun r = RunConverterCommand(dir, t + "--to-sixdot - - < in.txt > out.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.Read("out.6xt"), dir.Read("by-name.6xt"));
}

// The finished output replaces what stands at its name: a device, a named
// pipe or a socket there would be replaced by a plain file (even in /dev, for
// root). They are refused, and left as they are; standard output, however
// the shell set it up, is written to as it is.
TEST(ConvertCliSafety, DevicesAndPipesAreNotReplaced) {
    TempFolder dir;
    dir.Write("in.txt", EncodeUtf8(u"\u03b2"));
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe", dir / "link-to-pipe");
    std::filesystem::create_directory(dir / "folder");
    // A null device of the test's own (where the system lets it be made), so
    // that a fault could never touch the system's /dev/null.
    const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!device) std::cout << "[  NOTE    ] no device node can be made here: the device case is left out\n";
    std::filesystem::create_symlink(device ? "null" : "pipe", dir / "link-to-device");

    const std::string t = "timeout 60 \"$CONVERT\" --tables '" + kFixture + "' ";
    const struct {
        const char* what;
        std::string output;
        const char* said;
        std::filesystem::file_type stays;
    } cases[] = {
        {"a named pipe", "pipe", "non \u00e8 un file normale", std::filesystem::file_type::fifo},
        {"a link to a named pipe", "link-to-pipe", "non \u00e8 un file normale", std::filesystem::file_type::fifo},
        {"a device", device ? "null" : "pipe", "non \u00e8 un file normale",
         device ? std::filesystem::file_type::character : std::filesystem::file_type::fifo},
        {"a link to a device", "link-to-device", "non \u00e8 un file normale",
         device ? std::filesystem::file_type::character : std::filesystem::file_type::fifo},
        {"a folder", "folder", "\u00e8 una cartella", std::filesystem::file_type::directory},
    };
    for (const auto& c : cases)
        for (const std::string direction : {"--to-sixdot", "--to-unicode --italian", "--to-pef"}) {
            const ConverterRun r = RunConverterCommand(dir, t + direction + " in.txt " + c.output);
            EXPECT_EQ(r.exitCode, 1) << c.what << " " << direction << "\n" << r.err;
            EXPECT_TRUE(Contains(r.err, "impossibile scrivere " + c.output + " (")) << c.what << "\n" << r.err;
            EXPECT_TRUE(Contains(r.err, c.said)) << c.what << "\n" << r.err;
            EXPECT_EQ(std::filesystem::symlink_status(dir / c.output).type() == std::filesystem::file_type::symlink
                          ? std::filesystem::status(dir / c.output).type()
                          : std::filesystem::symlink_status(dir / c.output).type(),
                      c.stays)
                << c.what;
            EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{}) << c.what;
        }
    // Standard output sent to a device or a pipe by the shell.
    ConverterRun r = RunConverterCommand(dir, t + "--to-sixdot in.txt - > /dev/null");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = RunConverterCommand(dir, t + "--to-sixdot in.txt - | cat > piped.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.Read("piped.6xt"), "B\r\n");
}

// A file without line breaks is read as one line of any length: the
// converter holds a piece of it at a time (cut at spaces between words, where
// the conversion carries nothing across), under a memory limit far below the
// line's size, and writes what the whole line converts to. Endless input with
// nowhere to cut (/dev/zero) is refused with the limit named, within the same
// memory, leaving no temporary file and the old output in place.
TEST(ConvertCliSafety, LinesWithoutBreaksStreamInBoundedMemory) {
    const CharacterTables& tables = ProgramTables();
    TempFolder dir;
    // Heap and mappings limited to 160 MB: the line alone takes 60 MB as
    // UTF-16, its 6-dot form more than 100 MB.
    const std::string limit = "ulimit -v 163840 && ";
    const std::string t = "\"$CONVERT\" --tables '" + kData.string() + "' ";

    const std::u16string line = GreekWithoutLineBreaks(std::size_t(30) << 20);
    dir.Write("long.txt", EncodeUtf8(line));
    ConverterRun r = RunConverterCommand(dir, limit + t + "--to-sixdot long.txt long.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::u16string sixDot = SixDotByUnicode(tables.greek, {line})->front();
    EXPECT_TRUE(dir.Read("long.6xt") == EncodeWindows1252(sixDot) + "\r\n");  // not printed: megabytes

    r = RunConverterCommand(dir, limit + t + "--to-unicode --utf8 long.6xt back.txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::u16string back = UnicodeBySixDot(tables, {sixDot}).front();
    EXPECT_TRUE(dir.Read("back.txt") == EncodeUtf8(back) + "\r\n");
    r = RunConverterCommand(dir, limit + t + "--to-unicode --italian long.6xt copy.8xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(dir.Read("copy.8xt") == EncodeUtf16Le(sixDot + u"\r\n", true));

    for (const std::string direction : {"--to-sixdot", "--to-unicode", "--to-brf"}) {
        dir.Write("out", "old content");
        r = RunConverterCommand(dir, limit + t + direction + " /dev/zero out");
        EXPECT_EQ(r.exitCode, 1) << direction << "\n" << r.err;
        EXPECT_TRUE(Contains(r.err, "la riga 1 \u00e8 troppo lunga: oltre 1048576 caratteri senza uno spazio fra due "
                                    "parole dove dividerla"))
            << direction << "\n" << r.err;
        EXPECT_EQ(dir.Read("out"), "old content") << direction;
        EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{}) << direction;
    }
    // Copied unchanged, a line can be cut anywhere: 50 MB of it pass.
    r = RunConverterCommand(dir, limit + "head -c 50000000 /dev/zero | " + t + "--to-unicode --italian --utf8 - - | wc -c");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "50000002\n");
}
