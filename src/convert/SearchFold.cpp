#include "convert/SearchFold.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <array>
#include <memory>

namespace {

// Both foldings of every BMP character, worked out once (128 KiB each).
struct FoldTables {
    std::array<char16_t, 0x10000> bases{};
    std::array<char16_t, 0x10000> lowerBases{};

    FoldTables() {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
        for (UChar32 c = 0; c < 0x10000; ++c) {
            char16_t base = static_cast<char16_t>(c);
            if (U_SUCCESS(status) && !(c >= 0xD800 && c <= 0xDFFF)) {
                UChar parts[8];
                UErrorCode partStatus = U_ZERO_ERROR;
                const int32_t length = unorm2_getDecomposition(nfd, c, parts, 8, &partStatus);
                if (U_SUCCESS(partStatus) && length > 1 && !U16_IS_SURROGATE(parts[0])) {
                    bool marksOnly = true;
                    for (int32_t i = 1; i < length; ++i)
                        marksOnly = marksOnly && u_getCombiningClass(parts[i]) != 0;
                    if (marksOnly) base = parts[0];
                }
            }
            bases[static_cast<std::size_t>(c)] = base;
            UChar32 lower = u_tolower(base);
            if (lower == 0x03C2) lower = 0x03C3;  // ς -> σ
            lowerBases[static_cast<std::size_t>(c)] = lower < 0x10000 ? static_cast<char16_t>(lower) : base;
        }
    }
};

const FoldTables& Tables() {
    static const auto tables = std::make_unique<FoldTables>();
    return *tables;
}

}  // namespace

char16_t FoldForSearch(char16_t c, bool foldCase) {
    return foldCase ? Tables().lowerBases[c] : Tables().bases[c];
}

std::u16string FoldForSearch(std::u16string_view text, bool foldCase) {
    const auto& table = foldCase ? Tables().lowerBases : Tables().bases;
    std::u16string folded(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) folded[i] = table[text[i]];
    return folded;
}
