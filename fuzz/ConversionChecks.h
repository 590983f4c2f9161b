#pragma once
// The indexed conversions and lookups compared with the linear-scan
// reference over the same tables.

#include "FuzzSupport.h"

#include "ReferenceConvert.h"
#include "convert/Convert.h"

inline Rows NfcRows(const Rows& rows)
{
    Rows out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(NormalizeNfc(r));
    return out;
}

// The rows pushed one at a time through the row stream, as the converter
// reads a file, give the whole conversion.
inline void CheckSixDotStream(const GreekCharTable& table, const Rows& rows, const std::optional<Rows>& whole)
{
    SixDotRowStream stream(table);
    Rows out;
    for (const auto& row : rows)
        if (const auto done = stream.Push(row)) out.emplace_back(*done);
    if (const auto last = stream.Finish()) out.emplace_back(*last);
    FUZZ_CHECK(whole ? out == *whole : out.empty());
}

// Unicode pane rows to 6-dot: the whole conversion, row by row, and each
// character alone.
inline void CheckSixDotConversion(const GreekCharTable& table, const Rows& rows)
{
    const Rows nfc = NfcRows(rows);
    const std::optional<Rows> whole = SixDotByUnicode(table, rows);
    FUZZ_CHECK(whole == reference::SixDotRows(table, nfc));
    CheckSixDotStream(table, rows, whole);
    for (const auto& row : nfc)
        for (char16_t c : row) FUZZ_CHECK(SixDotByUnicode(table, c) == reference::SixDotByUnicode(table, c));
}

// 6-dot pane rows to Unicode, in both modes.
inline void CheckUnicodeConversion(const CharacterTables& tables, const Rows& rows)
{
    FUZZ_CHECK(UnicodeBySixDot(tables, rows) == reference::UnicodeRows(tables, rows));
    FUZZ_CHECK(UnicodeBySixDot(tables, rows, UnicodeMode::ItalianCopy) ==
               reference::UnicodeRows(tables, rows, UnicodeMode::ItalianCopy));
}
