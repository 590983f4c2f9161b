#pragma once
// The small fixture tables (tests/tables/fixtures/greek-small) and the
// program's own (data/), each loaded once.
//
// Greek rows, in order (sixDot in brackets):
//   0 α [A]  1 β [B]  2 γ [G]  3 λ [L]  4 σ [S]  5 ς [S]  6 ε [E]  7 ι [I]
//   8 υ [U]  9 Υ [$U]  10 Α [$A]  11 ά [´A]  12 U+0314 [h]  13 ἁ [hA]
//   14 η [û]  15 θ [ô]  16 U+02BC [’]  17 ϳ [null]  18 α [Z]  19 ὦ [)˜W]
//   20 ω [W]  21 ο [O]  22 ὰ [\A]  23 ἠ [)û]
// Diphthongs: 0 AI -> αἰ, 1 EU -> εὐ, 2 OU -> οὐ, 3 unused, 4 OUS -> οσ.

#include "convert/Convert.h"

#include <filesystem>

// One case of a conversion test: rows in, rows expected out.
struct ConversionCase {
    const char* what;
    Rows in;
    Rows out;
};

inline const CharacterTables& SmallTables() {
    static const CharacterTables tables = [] {
        CharacterTables t;
        CollectedTableMessages m;
        LoadCharacterTables(std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "tests/tables/fixtures/greek-small", t, m);
        return t;
    }();
    return tables;
}

inline const CharacterTables& ProgramTables() {
    static const CharacterTables tables = [] {
        CharacterTables t;
        CollectedTableMessages m;
        LoadCharacterTables(std::filesystem::path(PUNCTILLA_SOURCE_DIR) / "data", t, m);
        return t;
    }();
    return tables;
}
