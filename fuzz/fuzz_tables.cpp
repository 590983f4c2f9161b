// The table loader over four files made from the input (cut at "\n%%\n" in
// the order grecunic, braille6, dittonghi, braille8; a missing piece is a
// missing file), then every lookup and both conversions over what was loaded,
// compared with the linear-scan reference.

#include "ConversionChecks.h"

#include "tables/CharTables.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const char* const names[] = {"grecunic.tab", "braille6.tab", "dittonghi.tab", "braille8.tab"};
    const auto pieces = SplitInput(InputBytes(data, size), "\n%%\n", 4);
    for (std::size_t i = 0; i < 4; ++i) {
        const fs::path file = Folder() / names[i];
        if (i < pieces.size()) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << pieces[i];
        } else {
            std::error_code ec;
            fs::remove(file, ec);
        }
    }
    CharacterTables tables;
    CollectedTableMessages messages;
    LoadCharacterTables(Folder(), tables, messages);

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
