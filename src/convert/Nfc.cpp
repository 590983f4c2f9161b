#include "convert/Nfc.h"

#include "convert/NfcStable.h"

#include <unicode/unorm2.h>

#include <algorithm>

namespace {

const UNormalizer2* Nfc() {
    static const UNormalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* n = unorm2_getNFCInstance(&status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

bool AllStable(std::u16string_view text) {
    for (char16_t c : text)
        if (!IsNfcStableCode(c)) return false;
    return true;
}

}  // namespace

bool IsNfcStable(char16_t c) { return IsNfcStableCode(c); }

namespace {

// ICU counts in int32_t, and the output may be up to twice the input: texts
// of any length are handed over in pieces far below that. A piece ends where a character
// without any tie to what precedes it begins, so normalising the pieces one
// by one gives what normalising the whole would.
constexpr std::size_t PieceLength = std::size_t(1) << 16;

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// End of the piece starting at `from`: the first boundary at or after
// from + PieceLength. A run without any boundary (only possible in a text made
// of combining marks) is cut after a further piece's length all the same.
std::size_t PieceEnd(const UNormalizer2* n, std::u16string_view text, std::size_t from) {
    if (text.size() - from <= PieceLength) return text.size();
    const std::size_t limit = std::min(text.size(), from + 2 * PieceLength);
    for (std::size_t p = from + PieceLength; p < limit; ++p) {
        if (IsLowSurrogate(text[p])) continue;
        UChar32 c = text[p];
        if (c >= 0xD800 && c <= 0xDBFF && p + 1 < text.size() && IsLowSurrogate(text[p + 1]))
            c = 0x10000 + ((c - 0xD800) << 10) + (text[p + 1] - 0xDC00);
        if (unorm2_hasBoundaryBefore(n, c)) return p;
    }
    return limit < text.size() && IsLowSurrogate(text[limit]) ? limit + 1 : limit;
}

bool IsNfcPiece(const UNormalizer2* n, std::u16string_view piece) {
    UErrorCode status = U_ZERO_ERROR;
    UBool ok = unorm2_isNormalized(n, piece.data(), static_cast<int32_t>(piece.size()), &status);
    return U_FAILURE(status) || ok;
}

// Appends the NFC form of `piece` (at most about two PieceLengths) to `out`;
// false when ICU fails.
bool AppendNfcPiece(const UNormalizer2* n, std::u16string_view piece, std::u16string& out) {
    const auto len = static_cast<int32_t>(piece.size());
    UErrorCode status = U_ZERO_ERROR;
    // Most texts are already composed: find the composed prefix first.
    const int32_t span = unorm2_spanQuickCheckYes(n, piece.data(), len, &status);
    if (U_FAILURE(status)) return false;
    const std::size_t base = out.size();
    out.append(piece.substr(0, static_cast<std::size_t>(span)));
    if (span == len) return true;

    // Normalise the rest and merge it with the composed prefix at the seam.
    int32_t capacity = len * 2 + 16;
    for (int attempt = 0; attempt < 3; ++attempt) {
        out.resize(base + static_cast<std::size_t>(capacity));
        status = U_ZERO_ERROR;
        const int32_t got = unorm2_normalizeSecondAndAppend(n, out.data() + base, span, capacity,
                                                            piece.data() + span, len - span, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            capacity = got + 16;
            continue;
        }
        if (U_FAILURE(status)) return false;
        out.resize(base + static_cast<std::size_t>(got));
        return true;
    }
    return false;
}

}  // namespace

bool IsNfc(std::u16string_view text) {
    // Most texts are made of stable codes only: answered without ICU.
    if (AllStable(text)) return true;
    const UNormalizer2* n = Nfc();
    if (!n) return true;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = PieceEnd(n, text, from);
        if (!IsNfcPiece(n, text.substr(from, end - from))) return false;
        from = end;
    }
    return true;
}

std::u16string NormalizeNfc(std::u16string_view text) {
    const UNormalizer2* n = Nfc();
    if (!n || text.empty()) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = PieceEnd(n, text, from);
        if (!AppendNfcPiece(n, text.substr(from, end - from), out)) return std::u16string(text);
        from = end;
    }
    return out;
}
