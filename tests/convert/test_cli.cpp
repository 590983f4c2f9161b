// punctilla-convert run as a program: options, documents, messages, exit codes.

#include "ConverterRun.h"
#include "convert/Convert.h"
#include "docs/BrailleExport.h"
#include "tables/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const std::string kFixture = std::string(PUNCTILLA_SOURCE_DIR) + "/tests/tables/fixtures/greek-small";

std::string Utf16Doc(std::u16string_view text) { return EncodeUtf16Le(text, true); }

}  // namespace

TEST(ConvertCli, ToSixDotFromEachUnicodeForm) {
    TempFolder dir;
    const std::u16string text = u"\u03b2\u03b1 12 \u03b3\r\n\u03bb\u03b1\u03c2\r\n";
    const std::string expected = "BA  \\\\12 \\\\ G\r\nLAS\r\n";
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
        {"UTF-8 without mark, LF line ends", EncodeUtf8(u"\u03b2\u03b1 12 \u03b3\n\u03bb\u03b1\u03c2")},
        {"decomposed UTF-8", EncodeUtf8(u"\u03b2\u03b1\u0301 12 \u03b3\n\u03bb\u03b1\u03c2\n")},
    };
    for (const auto& f : forms) {
        dir.Write("in.txt", f.bytes);
        const ConverterRun r = RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' in.txt out.6xt");
        EXPECT_EQ(r.exitCode, 0) << f.what << r.err;
        std::string want = expected;
        if (std::string(f.what) == "decomposed UTF-8") want = "B\xb4" "A  \\\\12 \\\\ G\r\nLAS\r\n";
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

// The 6-dot text comes back whichever encoding it was written in: its own
// UTF-8 output is read as UTF-8, a 6-dot document as Windows-1252, from a
// file or through a pipe; a pipe that turns out not to be UTF-8 after all
// stops the conversion with the reason instead of giving a wrong text.
TEST(ConvertCli, ToUnicodeReadsTheSixDotTextInEitherEncoding) {
    TempFolder dir;
    const std::string t = "--tables '" + kFixture + "' ";
    const std::u16string greek = u"\u03b2\u03ac\u03c2\r\n\u1f01\u03bb\u03c2\r\n";  // βάς ἁλς: ´ is not ASCII
    for (const char* form : {"", "--utf8 "}) {
        dir.Write("in.txt", EncodeUtf8(greek));
        ConverterRun r = RunConverter(dir, std::string("--to-sixdot ") + form + t + "in.txt six.txt");
        ASSERT_EQ(r.exitCode, 0) << form << r.err;
        r = RunConverter(dir, "--to-unicode --utf8 " + t + "six.txt back.txt");
        EXPECT_EQ(r.exitCode, 0) << form << r.err;
        EXPECT_EQ(dir.Read("back.txt"), EncodeUtf8(greek)) << form;
        r = RunConverter(dir, "--to-unicode --utf8 " + t + "- -", dir.Read("six.txt"));
        EXPECT_EQ(r.out, EncodeUtf8(greek)) << form << " from standard input";
        const std::string cmd = "cat six.txt | '" PUNCTILLA_CONVERT_EXE "' --to-unicode --utf8 " + t + "- back2.txt";
        EXPECT_EQ(std::system(("cd '" + dir.path().string() + "' && " + cmd).c_str()), 0) << form;
        EXPECT_EQ(dir.Read("back2.txt"), EncodeUtf8(greek)) << form << " through a pipe";
    }
    // UTF-8 at first, a Windows-1252 byte later: a file is Windows-1252 as a
    // whole; through a pipe the conversion stops with the reason.
    const std::string mixed = "$A\xc2\xb4" "A\r\n" + std::string(100, 'A') + "\xb4" "A\r\n";
    dir.Write("mixed.6xt", mixed);
    ConverterRun r = RunConverter(dir, "--to-unicode --utf8 " + t + "mixed.6xt out.txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = RunConverter(dir, "--to-unicode --utf8 --input-encoding windows-1252 " + t + "mixed.6xt told.txt");
    EXPECT_EQ(dir.Read("out.txt"), dir.Read("told.txt"));
    const std::string cmd = "cat mixed.6xt | '" PUNCTILLA_CONVERT_EXE "' --to-unicode --utf8 " + t + "- out2.txt 2> err.txt";
    EXPECT_EQ(WEXITSTATUS(std::system(("cd '" + dir.path().string() + "' && " + cmd).c_str())), 1);
    EXPECT_NE(dir.Read("err.txt").find("al byte 108 il testo non è UTF-8 valido"), std::string::npos) << dir.Read("err.txt");
    EXPECT_FALSE(std::filesystem::exists(dir / "out2.txt"));
    // Told the encoding, it is taken as told.
    // (û is the eta of these tables: its bytes C3 BB in UTF-8 are Ã » in Windows-1252, which have no rows.)
    r = RunConverter(dir, "--to-unicode --utf8 --input-encoding windows-1252 " + t + "- -", "A\xfb \xc3\xbb");
    EXPECT_EQ(r.out, EncodeUtf8(u"\u1f00\u03b7 \u00c3\u00bb\r\n")) << r.err;
    r = RunConverter(dir, "--to-unicode --utf8 " + t + "- -", "A\xc3\xbb");
    EXPECT_EQ(r.out, EncodeUtf8(u"\u1f00\u03b7\r\n")) << r.err;
    r = RunConverter(dir, "--to-unicode --utf8 --input-encoding utf8 " + t + "- -", "$A\xb4" "A");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("al byte 3"), std::string::npos) << r.err;
    r = RunConverter(dir, "--to-unicode --input-encoding latin9 " + t + "- -", "");
    EXPECT_EQ(r.exitCode, 2);
    // A Unicode text in Windows-1252 converts too.
    r = RunConverter(dir, "--to-sixdot " + t + "- -", "Cos\xec 12\r\n");
    EXPECT_EQ(r.out, std::string("\\\\") + "Cos\xec 12" + "\\\\" + "\r\n") << r.err;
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
        {"--to-sixdot --italian " + t + "in.txt out.6xt", 2, "--italian vale solo con --to-unicode"},
        {"--to-brf --utf8 " + t + "in.txt out.6xt", 2, "--utf8 vale solo con --to-sixdot e --to-unicode"},
        {"--to-sixdot --from-sixdot " + t + "in.txt out.6xt", 2, "--from-sixdot vale solo con --to-brf e --to-pef"},
        {"--to-brf --chars-per-line 9 " + t + "in.txt out.6xt", 2, "--chars-per-line vuole un numero intero da 10 a 250: 9"},
        {"--to-brf --chars-per-line 251 " + t + "in.txt out.6xt", 2, "da 10 a 250: 251"},
        {"--to-pef --lines-per-page -1 " + t + "in.txt out.6xt", 2, "--lines-per-page vuole un numero intero da 0 a 200: -1"},
        {"--to-pef --lines-per-page 2x " + t + "in.txt out.6xt", 2, "da 0 a 200: 2x"},
        {"--to-pef " + t + "in.txt out.6xt --lines-per-page", 2, "manca il numero dopo --lines-per-page"},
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

// A character without cells is written as its escape in either encoding and
// comes back; what truly cannot be kept (a row whose 6-dot text would not
// give it back, a character that a hand-made table writes outside
// Windows-1252) is said, and the status is 3 unless --accept-losses.
TEST(ConvertCli, WhatCannotBeKeptIsReported) {
    TempFolder dir;
    const std::string fixture = "--tables '" + kFixture + "' ";
    // φ has no row in the fixture: its escape, in both encodings; nothing said.
    dir.Write("in.txt", EncodeUtf8(u"\u03b2\u03c6\u03b2"));
    for (const char* form : {"", "--utf8 "}) {
        ConverterRun r = RunConverter(dir, std::string("--to-sixdot ") + form + fixture + "in.txt out.6xt");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.Read("out.6xt"), "B#03c6B\r\n") << form;
        r = RunConverter(dir, "--to-unicode --utf8 " + fixture + "out.6xt -");
        EXPECT_EQ(r.out, EncodeUtf8(u"\u03b2\u03c6\u03b2\r\n")) << form;
    }

    // In the fixture σ and ς are both S: a final sigma inside a word reads
    // back as σ, in rows 2 and 3.
    dir.Write("in.txt", EncodeUtf8(u"\u03b2\u03b1\u03c2\n\u03c2\u03b2\n\u03c2\u03b2\n"));
    ConverterRun r = RunConverter(dir, "--to-sixdot " + fixture + "in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 3);
    const std::string said = EncodeUtf8(UnkeptRowsMessage({2, 2, 0x03C2}));
    EXPECT_NE(r.err.find("punctilla-convert: attenzione: " + said), std::string::npos) << r.err;
    EXPECT_NE(said.find("riga 2"), std::string::npos) << said;
    EXPECT_EQ(dir.Read("out.6xt"), "BAS\r\nSB\r\nSB\r\n");  // written all the same
    r = RunConverter(dir, "--to-sixdot --accept-losses " + fixture + "in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;

    // A hand-made table that writes φ as itself: Windows-1252 cannot hold it.
    std::filesystem::create_directory(dir / "phi");
    for (const char* name : {"grecunic.tab", "braille6.tab", "dittonghi.tab", "braille8.tab"})
        std::filesystem::copy_file(std::filesystem::path(kFixture) / name, dir / "phi" / name);
    dir.Write("phi/grecunic.tab", dir.Read("phi/grecunic.tab") + "phi&f\t\t\t\t0\t0\t966\t\t#966\r\n");
    dir.Write("in.txt", EncodeUtf8(u"\u03b2\u03c6\u03b2"));
    r = RunConverter(dir, "--to-sixdot --tables phi in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(dir.Read("out.6xt"), "B?B\r\n");
    const std::string lossSaid = EncodeUtf8(Windows1252LossMessage(FindWindows1252Loss(u"B\u03c6B")));
    EXPECT_NE(r.err.find("punctilla-convert: attenzione: " + lossSaid), std::string::npos) << r.err;
    // With --utf8 every character is kept, and nothing is said.
    r = RunConverter(dir, "--to-sixdot --utf8 --tables phi in.txt out.txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.Read("out.txt"), EncodeUtf8(u"B\u03c6B\r\n"));
    EXPECT_EQ(r.err, "");
    // The option belongs to --to-sixdot.
    EXPECT_EQ(RunConverter(dir, "--to-unicode --accept-losses " + fixture + "in.txt out.txt").exitCode, 2);
}

TEST(ConvertCli, EmptyInputGivesEmptyOutput) {
    TempFolder dir;
    dir.Write("in.txt", "");
    EXPECT_EQ(RunConverter(dir, "--to-sixdot --tables '" + kFixture + "' in.txt out.6xt").exitCode, 0);
    EXPECT_EQ(dir.Read("out.6xt"), "");
    EXPECT_EQ(RunConverter(dir, "--to-unicode --tables '" + kFixture + "' in.txt out.8xt").exitCode, 0);
    EXPECT_EQ(dir.Read("out.8xt"), "\xff\xfe");
}

// Tables the converter cannot convert with are refused before anything is
// written: its message, exit code 1, the output left as it was.
TEST(ConvertCli, BrokenTableFoldersAreRefused) {
    TempFolder dir;
    dir.Write("in.txt", EncodeUtf8(u"\u03b2"));
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    const bool root = geteuid() == 0;  // root reads any file
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> breakIt;
        std::vector<std::string> said;  // each somewhere on standard error
    };
    const auto write = [](const std::filesystem::path& p, const std::string& bytes) {
        std::filesystem::remove(p);
        std::ofstream(p, std::ios::binary) << bytes;
    };
    const auto makeFolder = [](const std::filesystem::path& p) {
        std::filesystem::remove(p);
        std::filesystem::create_directory(p);
    };
    const Case cases[] = {
        {"empty grecunic.tab", [&](auto d) { write(d / "grecunic.tab", ""); },
         {"grecunic.tab errata \n", "tabelle non valide, conversione annullata"}},
        {"grecunic.tab of blank lines", [&](auto d) { write(d / "grecunic.tab", "\r\n  \n\t\n"); },
         {"grecunic.tab errata \n", "tabelle non valide"}},
        {"a folder as grecunic.tab", [&](auto d) { makeFolder(d / "grecunic.tab"); },
         {"grecunic.tab \u00e8 una cartella, non un file \n", "tabelle mancanti o illeggibili, conversione annullata"}},
        {"a folder as dittonghi.tab", [&](auto d) { makeFolder(d / "dittonghi.tab"); },
         {"dittonghi.tab \u00e8 una cartella, non un file \n", "tabelle mancanti"}},
        {"no grecunic.tab", [&](auto d) { std::filesystem::remove(d / "grecunic.tab"); },
         {"grecunic.tab non trovata \n", "tabelle mancanti"}},
        {"an unreadable grecunic.tab",
         [&](auto d) { std::filesystem::permissions(d / "grecunic.tab", std::filesystem::perms::none); },
         {root ? "" : "grecunic.tab illeggibile \n", root ? "" : "tabelle mancanti o illeggibili"}},
    };
    for (const Case& c : cases) {
        for (const std::string direction : {"--to-sixdot", "--to-unicode", "--to-brf", "--to-pef"}) {
            const std::filesystem::path tables = dir / "tables";
            std::filesystem::remove_all(tables);
            std::filesystem::copy(kFixture, tables);
            c.breakIt(tables);
            dir.Write("out.6xt", "old content");
            const ConverterRun r = RunConverter(dir, direction + " --tables tables in.txt out.6xt");
            if (root && std::string(c.what) == "an unreadable grecunic.tab") continue;
            EXPECT_EQ(r.exitCode, 1) << c.what << " " << direction << "\n" << r.err;
            for (const std::string& s : c.said) {
                const std::string want = s.find(".tab") != std::string::npos ? folder + "/tables/" + s : s;
                EXPECT_NE(r.err.find(want), std::string::npos) << c.what << " " << direction << "\n" << r.err;
            }
            EXPECT_EQ(dir.Read("out.6xt"), "old content") << c.what << " " << direction;
            std::error_code ec;  // so that the folder can be removed
            std::filesystem::permissions(tables / "grecunic.tab", std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    // The braille files need the 6-dot table's cells; the conversions do not.
    std::filesystem::remove_all(dir / "tables");
    std::filesystem::copy(kFixture, dir / "tables");
    std::filesystem::remove(dir / "tables/braille6.tab");
    std::filesystem::create_directory(dir / "tables/braille6.tab");
    for (const std::string direction : {"--to-brf", "--to-pef"}) {
        dir.Write("out.6xt", "old content");
        const ConverterRun r = RunConverter(dir, direction + " --tables tables in.txt out.6xt");
        EXPECT_EQ(r.exitCode, 1) << direction << r.err;
        EXPECT_NE(r.err.find("braille6.tab \u00e8 una cartella"), std::string::npos) << r.err;
        EXPECT_EQ(dir.Read("out.6xt"), "old content");
    }
    EXPECT_EQ(RunConverter(dir, "--to-sixdot --tables tables in.txt out.6xt").exitCode, 0);
    EXPECT_EQ(dir.Read("out.6xt"), "B\r\n");
}

// The converter reads and writes in blocks; what it writes is the whole
// conversion of the whole text, for a text many blocks long whose passages
// run over line ends, with decomposed accents and every kind of line break.
TEST(ConvertCli, BlockByBlockEqualsTheWholeConversion) {
    const std::filesystem::path data = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";
    CharacterTables tables;
    CollectedTableMessages messages;
    ASSERT_TRUE(LoadCharacterTables(data, tables, messages));
    const std::u16string pieces[] = {
        u"\u03bc\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5 ", u"\u03b8\u03b5\u03ac", u"(12, ", u"ab) ",
        u"\u03b1\u0301\u03b5\u0313", u"\u00ab\u1f08\u03c7\u03b9\u03bb\u03bb\u1fc6\u03bf\u03c2\u00bb ", u"\u2019",
        u"x", u"\r\n", u"\n", u"\r", u"\u1f21\u03b9 ", u"\u2e00", u" ",
    };
    std::u16string text;
    unsigned x = 7;
    while (text.size() < 700'000) {
        x = x * 1103515245u + 12345u;
        text += pieces[(x >> 16) % std::size(pieces)];
    }
    const Rows rows = SplitLines(text);
    const std::string sixDot = EncodeWindows1252(JoinLines(*SixDotByUnicode(tables.greek, rows)));
    TempFolder dir;
    dir.Write("in.txt", EncodeUtf8(text));
    const std::string t = "--tables '" + data.string() + "' ";
    ConverterRun r = RunConverter(dir, "--to-sixdot " + t + "in.txt out.6xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(dir.Read("out.6xt") == sixDot);  // not printed: megabytes
    // Back, from the document just written.
    const Rows back = UnicodeBySixDot(tables, SplitLines(DecodeWindows1252(sixDot)));
    r = RunConverter(dir, "--to-unicode " + t + "out.6xt back.8xt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(dir.Read("back.8xt") == EncodeUtf16Le(JoinLines(back), true));
    r = RunConverter(dir, "--to-unicode --utf8 " + t + "- -", sixDot);
    EXPECT_TRUE(r.out == EncodeUtf8(JoinLines(back)));
}

// The braille files in batch: the same bytes as the export functions give
// for the 6-dot text, from a Unicode text or from a 6-dot document.
TEST(ConvertCli, BrailleFilesForEmbossers) {
    using namespace punctilla::docs;
    const std::filesystem::path data = std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data";
    CharacterTables tables;
    CollectedTableMessages messages;
    ASSERT_TRUE(LoadCharacterTables(data, tables, messages));
    const std::u16string unicode =
        u"\u039c\u1fc6\u03bd\u03b9\u03bd \u1f04\u03b5\u03b9\u03b4\u03b5, \u03b8\u03b5\u03ac, \u03a0\u03b7\u03bb\u03b7\u03ca\u03ac\u03b4\u03b5\u03c9 "
        u"\u1f08\u03c7\u03b9\u03bb\u1fc6\u03bf\u03c2 (1, 1)\r\n\r\n\u03bf\u1f50\u03bb\u03bf\u03bc\u03ad\u03bd\u03b7\u03bd\r\n";
    const std::u16string sixDot = JoinLines(*SixDotByUnicode(tables.greek, SplitLines(unicode)), u"\n");
    TempFolder dir;
    dir.Write("canto primo.txt", EncodeUtf8(unicode));
    dir.Write("canto.6xt", EncodeWindows1252(sixDot));
    const std::string t = "--tables '" + data.string() + "' ";
    struct {
        std::string args;
        std::string expected;
    } const cases[] = {
        {"--to-brf 'canto primo.txt' out", BuildBrfFile(sixDot, tables.braille6, 100, 25).bytes},
        {"--to-brf --chars-per-line 10 --lines-per-page 2 'canto primo.txt' out",
         BuildBrfFile(sixDot, tables.braille6, 10, 2).bytes},
        {"--to-brf --from-sixdot --chars-per-line 12 --lines-per-page 0 canto.6xt out",
         BuildBrfFile(sixDot, tables.braille6, 12, 0).bytes},
        {"--to-pef --chars-per-line 10 --lines-per-page 3 'canto primo.txt' out",
         BuildPefFile(sixDot, tables.braille6, 10, 3, {"canto primo", {}, {}}).bytes},
        {"--to-pef --from-sixdot canto.6xt out", BuildPefFile(sixDot, tables.braille6, 100, 25, {"canto", {}, {}}).bytes},
    };
    for (const auto& c : cases) {
        const ConverterRun r = RunConverter(dir, t + c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err, "") << c.args;
        EXPECT_EQ(dir.Read("out"), c.expected) << c.args;
    }
    // Through standard input and output; a character without a cell is said.
    const ConverterRun r = RunConverter(dir, t + "--to-brf --from-sixdot - -", "ab\x80\r\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "AB=\r\n");
    EXPECT_EQ(r.err, "punctilla-convert: attenzione: " + EncodeUtf8(MissingCellsMessage({"", 1, 0x20AC})) + "\n");
    EXPECT_NE(r.err.find("1 carattere non ha una cella braille ed \u00e8 scritto come cella piena: \"\u20ac\" (U+20AC)."),
              std::string::npos)
        << r.err;
}
