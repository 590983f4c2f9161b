#pragma once
// The conversions written the plain, obvious way: every lookup a
// linear scan of the table rows (from row 0, first match wins), every candidate
// length tried from longestSixDot down. Used by the tests and the benchmark as
// the yardstick for the indexed conversions of src/convert.

#include "convert/Convert.h"

namespace reference {

std::u16string SixDotByUnicode(const GreekCharTable& table, char16_t c);
// Rows must already be NFC. std::nullopt for no rows.
std::optional<Rows> SixDotRows(const GreekCharTable& table, const Rows& rows);

SixDotMatch MatchSixDotAt(const CharacterTables& tables, std::u16string_view s, int pos, int tryLength,
                           bool inLatinPassage);
Rows UnicodeRows(const CharacterTables& tables, const Rows& rows, UnicodeMode mode = UnicodeMode::Greek);

// Linear-scan lookups.
BetaCodeResult BetaCodeByUnicode(const GreekCharTable& table, std::u16string_view text);
UnicodeResult UnicodeByBetaCode(const GreekCharTable& table, std::u16string_view composeKey);
int CharCodeByDots(const BrailleTable& braille6, std::u16string_view pattern);

// Keeps what the scans over `tables` answer (a character's answer as its scan
// first gave it; the first row of each 6-dot text from one pass over the rows
// in order), so that a caller converting much text with tables that no longer
// change (the fuzz targets) does not scan the rows again for every character.
// The tables must stay unchanged and alive until ForgetLookups(); other tables
// are still scanned every time.
void RememberLookups(const CharacterTables& tables);
void ForgetLookups();

// UTF-8 decoded one code point at a time, the slow obvious way:
// a malformed sequence gives U+FFFD for its first byte and decoding goes on
// at the next byte.
std::u16string DecodeUtf8(std::string_view bytes);

}  // namespace reference
