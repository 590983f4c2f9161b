// The table loader over one table file made from the input, beside three
// small table files that stay the same (fuzz/tables): the first byte names the
// file (bits 0-1: grecunic, braille6, dittonghi, braille8; bit 2: the file is
// missing; bit 3: a folder stands in its place), the rest is its text. Then
// every lookup and both conversions over what was loaded, compared with the
// linear-scan reference.

#include "ConversionChecks.h"

#include "tables/CharTables.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"grecunic.tab", "braille6.tab", "dittonghi.tab", "braille8.tab"};

const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "punctilla-fuzz-tables-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        FUZZ_CHECK(made != nullptr);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Folder(), ec);
        });
        return fs::path(made);
    }();
    return folder;
}

// The fixed table files' texts.
const std::array<std::string, 4>& FixedTexts()
{
    static const std::array<std::string, 4> texts = [] {
        std::array<std::string, 4> t;
        for (std::size_t i = 0; i < 4; ++i) {
            std::ifstream in(fs::path(PUNCTILLA_SOURCE_DIR) / "fuzz/tables" / kNames[i], std::ios::binary);
            FUZZ_CHECK(in);
            t[i].assign(std::istreambuf_iterator<char>(in), {});
        }
        return t;
    }();
    return texts;
}

void Put(std::size_t i, std::string_view text)
{
    const fs::path file = Folder() / kNames[i];
    std::error_code ec;
    if (fs::is_directory(file)) fs::remove_all(file, ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    FUZZ_CHECK(out.good());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The file the last input made is put back first (the first time, all four).
    static int made = -1;
    for (std::size_t i = 0; i < 4; ++i)
        if (made < 0 || std::size_t(made) == i) Put(i, FixedTexts()[i]);
    const unsigned how = size > 0 ? data[0] : 0;
    const std::string_view text = size > 0 ? InputBytes(data + 1, size - 1) : std::string_view();
    const std::size_t i = how & 3;
    made = int(i);
    const fs::path file = Folder() / kNames[i];
    std::error_code ec;
    if (how & 8) {
        fs::remove(file, ec);
        FUZZ_CHECK(fs::create_directory(file, ec));
    } else if (how & 4) {
        fs::remove(file, ec);
    } else {
        Put(i, text);
    }
    // One set of tables loaded again and again, as the program loads them
    // again into the tables it has (and without mapping their large slot
    // array anew for every input).
    static CharacterTables tables;
    CollectedTableMessages messages;
    const bool loaded = LoadCharacterTables(Folder(), tables, messages);

    // A grecunic.tab it cannot convert with is refused, with its message; a
    // missing file (or a folder in its place) is reported by its name and why.
    const auto said = [&](std::u16string_view words, std::string_view name) {
        for (const auto& m : messages.messages)
            if (m.find(words) != std::u16string::npos &&
                m.find(std::u16string(name.begin(), name.end())) != std::u16string::npos)
                return true;
        return false;
    };
    FUZZ_CHECK(loaded != said(u" errata ", "grecunic.tab"));
    if (!loaded) return 0;
    if (how & 8)
        FUZZ_CHECK(said(u" \u00e8 una cartella, non un file ", kNames[i]));
    else if (how & 4)
        FUZZ_CHECK(said(u" non trovata ", kNames[i]));
    if (i == 0 && !(how & 12)) {
        bool blank = true;
        for (const char c : text) blank = blank && uint8_t(c) <= ' ';
        FUZZ_CHECK(!blank);  // no rows at all: refused
    }

    const GreekCharTable& greek = tables.greek;
    FUZZ_CHECK(int(greek.rows.size()) == greek.lastGreekRow + 1);
    std::u16string everyUnicode, everySixDot;
    for (const GreekCharRow& row : greek.rows) {
        // The reference conversion scans every row for every character: the
        // sample rows hold the first rows' characters only.
        if (everyUnicode.size() < 64) {
            everyUnicode.push_back(row.unicode);
            everySixDot += row.sixDot;
            everySixDot.push_back(u' ');
        }
        const std::u16string one(1, row.unicode);
        const BetaCodeResult b = BetaCodeByUnicode(greek, one), rb = reference::BetaCodeByUnicode(greek, one);
        FUZZ_CHECK(b.betaCode == rb.betaCode && b.name == rb.name);
        const UnicodeResult u = UnicodeByBetaCode(greek, row.betaCode);
        const UnicodeResult ru = reference::UnicodeByBetaCode(greek, row.betaCode);
        FUZZ_CHECK(u.composedChars == ru.composedChars && u.name == ru.name);
    }
    for (const BrailleRow& row : tables.braille6.rows)
        FUZZ_CHECK(CharCodeByDots(tables.braille6, row.dots) == reference::CharCodeByDots(tables.braille6, row.dots));

    CheckSixDotConversion(greek, {u"μῆνιν ἄειδε θεά, Πηληϊάδεω", u"abc δ' ε; ζ.", everyUnicode, u""});
    CheckUnicodeConversion(tables, {everySixDot, u"A B \\\\x\\\\ G", u"", u"$A,EU;"});
    return 0;
}
