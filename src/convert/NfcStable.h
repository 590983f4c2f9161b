#pragma once
// Which UTF-16 codes are NFC-stable (see IsNfcStable in Nfc.h), as a table
// generated from ICU when the program is built: two levels, a block of 256
// bits per high byte, the blocks shared. Constant data, so that the
// conversion tables that depend on it are constant too and nothing is
// computed at start.

#include <cstdint>

namespace nfc_stable_data {
#include "NfcStableData.inc"
}

constexpr bool IsNfcStableCode(char16_t c) {
    const auto& block = nfc_stable_data::kNfcStableBlocks[nfc_stable_data::kNfcStableBlockOf[c >> 8]];
    return (block[(c >> 6) & 3] >> (c & 63)) & 1;
}
