#include "convert/Nfc.h"

#include <unicode/unorm2.h>

#include <vector>

namespace {

const UNormalizer2* Nfc() {
    static const UNormalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* n = unorm2_getNFCInstance(&status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

// Characters that leave any text they stand in unchanged by NFC: no
// decomposition, combining class 0, never composing with what precedes them.
// A text made only of them is in NFC. Asked of ICU once.
struct NfcStableSet {
    std::vector<unsigned char> bits;
    explicit NfcStableSet(const UNormalizer2* n) : bits(0x10000, 0) {
        if (!n) return;
        for (UChar32 c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const UChar one = static_cast<UChar>(c);
            UErrorCode status = U_ZERO_ERROR;
            if (unorm2_getCombiningClass(n, c) == 0 && unorm2_hasBoundaryBefore(n, c) &&
                unorm2_quickCheck(n, &one, 1, &status) == UNORM_YES && U_SUCCESS(status))
                bits[static_cast<std::size_t>(c)] = 1;
        }
    }
};

const NfcStableSet& Stable() {
    static const NfcStableSet stable(Nfc());
    return stable;
}

bool AllStable(std::u16string_view text) {
    const unsigned char* const bits = Stable().bits.data();
    for (char16_t c : text)
        if (!bits[c]) return false;
    return true;
}

}  // namespace

bool IsNfcStable(char16_t c) { return Stable().bits[c] != 0; }

bool IsNfc(std::u16string_view text) {
    const UNormalizer2* n = Nfc();
    if (!n || text.empty()) return true;
    if (AllStable(text)) return true;
    UErrorCode status = U_ZERO_ERROR;
    UBool ok = unorm2_isNormalized(n, text.data(), static_cast<int32_t>(text.size()), &status);
    return U_FAILURE(status) || ok;
}

std::u16string NormalizeNfc(std::u16string_view text) {
    const UNormalizer2* n = Nfc();
    if (!n || text.empty()) return std::u16string(text);
    const auto len = static_cast<int32_t>(text.size());
    UErrorCode status = U_ZERO_ERROR;
    // Most texts are already composed: find the composed prefix first.
    int32_t span = unorm2_spanQuickCheckYes(n, text.data(), len, &status);
    if (U_FAILURE(status)) return std::u16string(text);
    if (span == len) return std::u16string(text);

    // Normalise the rest and merge it with the composed prefix at the seam.
    int32_t capacity = len * 2 + 16;
    std::u16string out;
    for (int attempt = 0; attempt < 3; ++attempt) {
        out.assign(text.substr(0, span));
        out.resize(static_cast<std::size_t>(capacity));
        status = U_ZERO_ERROR;
        int32_t got = unorm2_normalizeSecondAndAppend(n, out.data(), span, capacity, text.data() + span, len - span,
                                                      &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            capacity = got + 16;
            continue;
        }
        if (U_FAILURE(status)) return std::u16string(text);
        out.resize(static_cast<std::size_t>(got));
        return out;
    }
    return std::u16string(text);
}
