// punctilla-convert run as a program: options, documents, messages, exit codes.

#include "../tables/TempFolder.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const std::string kFixture = std::string(PUNCTILLA_SOURCE_DIR) + "/tests/tables/fixtures/greek-small";

struct ConverterRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the converter with `args` (already shell-safe), feeding `input` on stdin.
ConverterRun RunConverter(const TempFolder& dir, const std::string& args, const std::string& input = "") {
    dir.Write("stdin.bin", input);
    const std::string cmd = "cd '" + dir.path().string() + "' && '" PUNCTILLA_CONVERT_EXE "' " + args +
                            " < stdin.bin > stdout.bin 2> stderr.bin";
    const int status = std::system(cmd.c_str());
    ConverterRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = dir.Read("stdout.bin");
    r.err = dir.Read("stderr.bin");
    return r;
}

std::string Utf16Doc(std::u16string_view text) { return EncodeUtf16Le(text, true); }

}  // namespace

TEST(ConvertCli, ToSixDotFromEachUnicodeForm) {
    TempFolder dir;
    const std::u16string text = u"\u03b1\u03b2 12 \u03b3\r\n\u03bb\u03b1\u03c3\r\n";
    const std::string expected = "AB  \\\\12 \\\\ G\r\nLAS\r\n";
    const struct {
        const char* what;
        std::string bytes;
    } forms[] = {
        {"UTF-16 LE with mark", Utf16Doc(text)},
        {"UTF-16 BE with mark", [&] {
             std::string s = "\xfe\xff";
             for (char16_t c : text) s += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
             return s;
         }()},
        {"UTF-8 with mark", "\xef\xbb\xbf" + EncodeUtf8(text)},
        {"UTF-8 without mark, LF line ends", EncodeUtf8(u"\u03b1\u03b2 12 \u03b3\n\u03bb\u03b1\u03c3")},
        {"decomposed UTF-8", EncodeUtf8(u"\u03b1\u0301\u03b2 12 \u03b3\n\u03bb\u03b1\u03c3\n")},
    };
    for (const auto& f : forms) {
        dir.Write("in.txt", f.bytes);
        const ConverterRun r = RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' in.txt out.6xt");
        EXPECT_EQ(r.exitCode, 0) << f.what << r.err;
        std::string want = expected;
        if (std::string(f.what) == "decomposed UTF-8") want = "\xb4" "AB  \\\\12 \\\\ G\r\nLAS\r\n";
        EXPECT_EQ(dir.Read("out.6xt"), want) << f.what;
    }
}

TEST(ConvertCli, ToUnicodeForms) {
    TempFolder dir;
    dir.Write("in.6xt", "ALS\r\n  $A\xb4" "A\r\n");  // ´ is byte 0xB4 in Windows-1252
    ConverterRun r = RunConverter(dir, "--to-unicode --tables '" + kFixture + "' in.6xt out.8xt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.Read("out.8xt"), Utf16Doc(u"\u1f00\u03bb\u03c2\r\n\u1f08\u03ac\r\n"));

    r = RunConverter(dir, "--to-unicode --utf8 --tables '" + kFixture + "' in.6xt out.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.Read("out.txt"), EncodeUtf8(u"\u1f00\u03bb\u03c2\r\n\u1f08\u03ac\r\n"));

    r = RunConverter(dir, "--to-unicode --italian --utf8 in.6xt out.txt");  // needs no tables
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.Read("out.txt"), EncodeUtf8(u"ALS\r\n  $A\u00b4A\r\n"));
}

TEST(ConvertCli, StandardInputAndOutput) {
    TempFolder dir;
    const ConverterRun r = RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' - -", EncodeUtf8(u"\u03b2\u03b1\u03c2"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "BAS\r\n");
    const ConverterRun back = RunConverter(dir, "--to-unicode --utf8 --tables '" + kFixture + "' - -", r.out);
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, EncodeUtf8(u"\u03b2\u03b1\u03c2\r\n"));
}

TEST(ConvertCli, ErrorsLeaveExistingOutputAlone) {
    TempFolder dir;
    dir.Write("out.6xt", "old content");
    dir.Write("in.txt", "abc");
    const std::string t = "--tables '" + kFixture + "' ";
    const struct {
        std::string args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"--to-sixdot " + t + "missing.txt out.6xt", 1, "file non trovato: missing.txt"},
        {"--to-sixdot " + t + "in.txt", 2, "indicare un file di ingresso e un file di uscita"},
        {t + "in.txt out.6xt", 2, "indicare la direzione"},
        {"--to-sixdot --to-unicode " + t + "in.txt out.6xt", 2, "una sola direzione"},
        {"--to-sixdot --frobnicate " + t + "in.txt out.6xt", 2, "opzione sconosciuta: --frobnicate"},
        {"--to-sixdot --utf8 " + t + "in.txt out.6xt", 2, "solo con --to-unicode"},
        {"--to-sixdot in.txt out.6xt --tables", 2, "manca la cartella dopo --tables"},
        {"--to-sixdot --tables nowhere in.txt out.6xt", 1, "cartella delle tabelle non trovata: nowhere"},
        {"--to-sixdot --tables . in.txt out.6xt", 1, "tabelle mancanti"},
        {"--to-sixdot " + t + "in.txt noDir/out.6xt", 1, "impossibile scrivere noDir/out.6xt"},
        {"--to-sixdot " + t + ". out.6xt", 1, "impossibile"},
    };
    for (const auto& c : cases) {
        const ConverterRun r = RunConverter(dir, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(dir.Read("out.6xt"), "old content") << c.args;
    }
    // The table folder given with "." has no tables: their messages are shown
    // too, naming each file by its full path.
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    const std::string err = RunConverter(dir, "--to-sixdot --tables . in.txt out.6xt").err;
    EXPECT_NE(err.find("Tabella " + folder + "/grecunic.tab non trovata \n"), std::string::npos) << err;
    EXPECT_NE(err.find("Tabella " + folder + "/braille8.tab non trovata \n"), std::string::npos) << err;

    // Writing into a folder that forbids it leaves no temporary file behind.
    if (geteuid() != 0) {
        std::filesystem::create_directory(dir / "locked");
        dir.Write("locked/out.6xt", "kept");
        ::chmod((dir / "locked").c_str(), 0555);
        const ConverterRun r = RunConverter(dir, "--to-sixdot " + t + "in.txt locked/out.6xt");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(dir.Read("locked/out.6xt"), "kept");
        ::chmod((dir / "locked").c_str(), 0755);
    }
    // A successful run replaces the file whole and leaves no temporary file.
    const ConverterRun ok = RunConverter(dir, "--to-sixdot " + t + "in.txt out.6xt");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(dir.Read("out.6xt"), "\\\\abc\\\\\r\n");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename().string().rfind(".out.6xt", 0) == 0;
    EXPECT_EQ(files, 0);
}

TEST(ConvertCli, OutputThroughALinkReplacesTheLinkedFile) {
    TempFolder dir;
    dir.Write("in.txt", EncodeUtf8(u"\u03b2"));
    dir.Write("real.6xt", "old");
    std::filesystem::create_symlink("real.6xt", dir / "link.6xt");
    const ConverterRun r = RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' in.txt link.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.6xt"));
    EXPECT_EQ(dir.Read("real.6xt"), "B\r\n");
}

TEST(ConvertCli, BadOrIncompleteTablesStopTheConversion) {
    TempFolder dir;
    dir.Write("out.6xt", "old content");
    dir.Write("in.txt", EncodeUtf8(u"\u03b2"));
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    // A grecunic.tab line without "&": the table is malformed.
    std::filesystem::create_directory(dir / "bad");
    dir.Write("bad/grecunic.tab", "beta&b\t\t\t\t2\t0\t946\t\t#66\nno ampersand\n");
    ConverterRun r = RunConverter(dir, "--to-sixdot --tables bad in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Tabella " + folder + "/bad/grecunic.tab errata \n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tabelle non valide"), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("out.6xt"), "old content");
    // The character table alone: the diphthongs are missing.
    std::filesystem::create_directory(dir / "half");
    dir.Write("half/grecunic.tab", "beta&b\t\t\t\t2\t0\t946\t\t#66\n");
    r = RunConverter(dir, "--to-unicode --tables half in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Tabella " + folder + "/half/dittonghi.tab non trovata \n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tabelle mancanti"), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("out.6xt"), "old content");
}

TEST(ConvertCli, CharactersTheSixDotDocumentCannotHoldAreReported) {
    TempFolder dir;
    // φ has no row in the fixture, so it is copied, and Windows-1252 has no φ.
    dir.Write("in.txt", EncodeUtf8(u"\u03b2\u03c6\u03b2"));
    ConverterRun r = RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.Read("out.6xt"), "B?B\r\n");
    EXPECT_NE(r.err.find("attenzione: caratteri non rappresentabili"), std::string::npos) << r.err;
    // Nothing is said when every character fits.
    dir.Write("in.txt", EncodeUtf8(u"\u03b2\u03b1\u03c2 \u00ab1\u00bb"));
    r = RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(ConvertCli, EmptyInputGivesEmptyOutput) {
    TempFolder dir;
    dir.Write("in.txt", "");
    EXPECT_EQ(RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' in.txt out.6xt").exitCode, 0);
    EXPECT_EQ(dir.Read("out.6xt"), "");
    EXPECT_EQ(RunConverter(dir, "--to-unicode --tables '" + kFixture + "' in.txt out.8xt").exitCode, 0);
    EXPECT_EQ(dir.Read("out.8xt"), "\xff\xfe");
}
