#pragma once
// Places where a row too long to be held whole may be cut, so that a file
// with lines of any length converts in bounded memory. A cut is a space
// between two codes at which the conversion of a row carries nothing across
// but that space: the two pieces converted as rows one after the other (the
// state running from row to row carried on, as SixDotRowStream and UnicodeRow
// carry it) and joined by the space give exactly what the whole row gives.
//
// Unicode -> 6-dot, a space between
//   - two Greek letters that close a Latin passage (no passage is open at the
//     space, none opens after it), or
//   - two Latin letters or digits that open one (the passage runs on over the
//     space, the piece after it starts inside it),
// where the letter before the space may be followed by one of , . ; and the
// middle dot. None of these codes is a hyphen (a row ending with one carries
// its word on), a backslash, a passage-keeping code (at a row's end it closes
// the passage) or one that NFC may join with a code before it; each has a
// 6-dot form that neither starts nor ends with a blank, so trimming a piece
// takes off nothing inside the row. (What a vowel's breathing needs to know
// of its neighbours, the space tells the same on both sides of a cut.)
//
// 6-dot -> Unicode, a space between two codes that each come back as a
// character that is no blank (a code that a table row of its own stands for,
// or one above the Greek threshold, copied), the first of them possibly one of
// , . ; instead; no backslash (a passage marker's spaces are its own) and no
// hyphen on either side.
//
// Both hold only while no sequence of the tables holds a space (a match
// never reaches over the space) and no row stands for a blank; with tables
// that break this no cut is offered.

#include "tables/CharTables.h"

#include <string_view>
#include <vector>

class RowCuts {
public:
    explicit RowCuts(const CharacterTables& tables);

    // Whether a Unicode row may be cut at text[k] (a space, 0 < k < size - 1).
    bool InUnicodeRow(std::u16string_view text, std::size_t k) const;
    // Whether a 6-dot row may be cut at text[k] (a space, 0 < k < size - 1).
    bool InSixDotRow(std::u16string_view text, std::size_t k) const;

private:
    std::vector<unsigned char> unicodeKinds_;  // per code, for Unicode rows
    std::vector<unsigned char> sixDotKinds_;   // per code, for 6-dot rows
};
