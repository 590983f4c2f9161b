#pragma once
// The conversions written the plain way the rules are stated: every lookup a
// linear scan of the table rows (from row 0, first match wins), every candidate
// length tried from longestSixDot down. Used by the tests and the benchmark as
// the yardstick for the indexed conversions of src/convert.

#include "convert/Convert.h"

namespace reference {

std::u16string SixDotByUnicode(const TGreekCharTable& table, char16_t c);
// Rows must already be NFC. std::nullopt for no rows.
std::optional<TRows> SixDotRows(const TGreekCharTable& table, const TRows& rows);

TSixDotMatch MatchSixDotAt(const TCharacterTables& tables, std::u16string_view s, int pos, int tryLength,
                           bool inLatinPassage);
TRows UnicodeRows(const TCharacterTables& tables, const TRows& rows, TUnicodeMode mode = TUnicodeMode::Greek);

// Linear-scan lookups.
TBetaCodeResult BetaCodeByUnicode(const TGreekCharTable& table, std::u16string_view text);
TUnicodeResult UnicodeByBetaCode(const TGreekCharTable& table, std::u16string_view composeKey);
int CharCodeByDots(const TBrailleTable& braille6, std::u16string_view pattern);

}  // namespace reference
