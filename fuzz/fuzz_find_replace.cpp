// Find and replace against the plain way of doing them (every position tried,
// every unit compared). Input: one byte of options (bit 0 case, bit 1 whole
// word), one byte of start position, then text, search text and replace text
// in UTF-8, cut at NUL bytes.

#include "FuzzSupport.h"

#include "docs/FindReplace.h"
#include "tables/CodePage.h"

#include <optional>

using namespace punctilla::docs;

namespace {

constexpr char32_t NothingBefore = 0xFFFFFFFF;

char32_t Before(std::u16string_view t, std::size_t pos)
{
    const char16_t u = t[pos - 1];
    if (u >= 0xDC00 && u <= 0xDFFF && pos >= 2 && t[pos - 2] >= 0xD800 && t[pos - 2] <= 0xDBFF)
        return 0x10000 + ((char32_t(t[pos - 2]) - 0xD800) << 10) + (char32_t(u) - 0xDC00);
    return u;
}

char32_t At(std::u16string_view t, std::size_t pos)
{
    const char16_t u = t[pos];
    if (u >= 0xD800 && u <= 0xDBFF && pos + 1 < t.size() && t[pos + 1] >= 0xDC00 && t[pos + 1] <= 0xDFFF)
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(t[pos + 1]) - 0xDC00);
    return u;
}

std::optional<std::size_t> PlainFind(std::u16string_view text, std::u16string_view search, std::size_t start,
                                     char32_t beforeStart, const SearchOptions& o)
{
    const std::size_t n = search.size();
    if (n == 0 || n > text.size()) return std::nullopt;
    for (std::size_t p = start; p + n <= text.size(); ++p) {
        bool match = true;
        for (std::size_t i = 0; i < n && match; ++i)
            match = text[p + i] == search[i] || (!o.matchCase && FoldCase(text[p + i]) == FoldCase(search[i]));
        if (!match) continue;
        if (o.wholeWord) {
            const char32_t before = p > start ? Before(text, p) : beforeStart;
            if (before != NothingBefore && IsWordCodePoint(before)) continue;
            if (p + n < text.size() && IsWordCodePoint(At(text, p + n))) continue;
        }
        return p;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const SearchOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const std::size_t start = data[1];
    const auto pieces = SplitInput(InputBytes(data + 2, size - 2), std::string_view("\0", 1), 3);
    const std::u16string text = DecodeUtf8(pieces[0]);
    const std::u16string search = pieces.size() > 1 ? DecodeUtf8(pieces[1]) : u"";
    const std::u16string replace = pieces.size() > 2 ? DecodeUtf8(pieces[2]) : u"";

    if (start <= text.size()) {
        const char32_t before = start > 0 ? Before(text, start) : NothingBefore;
        FUZZ_CHECK(FindInPane(text, search, start, options) == PlainFind(text, search, start, before, options));
    } else {
        FUZZ_CHECK(!FindInPane(text, search, start, options));
    }

    // Replace all, the plain way: search on after each inserted text.
    std::u16string built;
    std::vector<std::size_t> at;
    std::size_t rest = 0;
    while (auto p = PlainFind(text, search, rest, built.empty() ? NothingBefore : Before(built, built.size()),
                              options)) {
        built.append(text, rest, *p - rest);
        at.push_back(built.size());
        built += replace;
        rest = *p + search.size();
    }
    const std::size_t caret = at.empty() ? 0 : built.size();
    built.append(text, rest);
    const ReplaceAllResult r = ReplaceAllInPane(text, search, replace, options);
    FUZZ_CHECK(r.text == built);
    FUZZ_CHECK(r.replacedAt == at);
    FUZZ_CHECK(r.count == int(at.size()));
    FUZZ_CHECK(r.caret == caret);

    // The replacements applied one after the other give the same text.
    std::u16string stepwise = text;
    for (std::size_t p : r.replacedAt) {
        FUZZ_CHECK(p + search.size() <= stepwise.size());
        stepwise.replace(p, search.size(), replace);
    }
    FUZZ_CHECK(stepwise == r.text);
    return 0;
}
