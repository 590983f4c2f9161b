#include "FindReplace.h"

#include <locale.h>
#include <wctype.h>

namespace punctilla::docs {
namespace {

// The C.UTF-8 character classes of the C library: full Unicode case mapping and
// letter/digit classes, without touching the process-wide locale.
locale_t UnicodeCType()
{
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return loc;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool IsCombiningMark(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

// Simple case folding, one code unit to one code unit, so that offsets in the
// folded text are offsets in the original: upper case to lower case, and the
// final sigma to the ordinary one.
char16_t Fold(char16_t u)
{
    if (IsHighSurrogate(u) || IsLowSurrogate(u)) return u;
    locale_t loc = UnicodeCType();
    if (loc == locale_t(0)) {
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
    }
    wint_t up = towupper_l(wint_t(u), loc);
    wint_t low = towlower_l(up, loc);
    if (low > 0xFFFF || towupper_l(low, loc) != up) {
        low = towlower_l(wint_t(u), loc);
    }
    return low > 0xFFFF ? u : char16_t(low);
}

// The code point that ends just before `pos`, or the one starting at `pos`.
char32_t CodePointBefore(std::u16string_view t, std::size_t pos)
{
    char16_t u = t[pos - 1];
    if (IsLowSurrogate(u) && pos >= 2 && IsHighSurrogate(t[pos - 2])) {
        return 0x10000 + ((char32_t(t[pos - 2]) - 0xD800) << 10) + (char32_t(u) - 0xDC00);
    }
    return u;
}

char32_t CodePointAt(std::u16string_view t, std::size_t pos)
{
    char16_t u = t[pos];
    if (IsHighSurrogate(u) && pos + 1 < t.size() && IsLowSurrogate(t[pos + 1])) {
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(t[pos + 1]) - 0xDC00);
    }
    return u;
}

bool IsWholeWordAt(std::u16string_view text, std::size_t p, std::size_t n)
{
    if (p > 0 && IsWordCodePoint(CodePointBefore(text, p))) return false;
    if (p + n < text.size() && IsWordCodePoint(CodePointAt(text, p + n))) return false;
    return true;
}

bool MatchesAt(std::u16string_view text, std::u16string_view search, std::size_t p, bool matchCase)
{
    for (std::size_t i = 0; i < search.size(); ++i) {
        char16_t a = text[p + i], b = search[i];
        if (a == b) continue;
        if (matchCase || Fold(a) != Fold(b)) return false;
    }
    return true;
}

}  // namespace

bool IsWordCodePoint(char32_t c)
{
    if (IsCombiningMark(c)) return true;
    locale_t loc = UnicodeCType();
    if (loc == locale_t(0)) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    return iswalnum_l(wint_t(c), loc) != 0;
}

std::optional<std::size_t> FindInPane(std::u16string_view text, std::u16string_view searchText,
                                      std::size_t start, const TSearchOptions& options)
{
    const std::size_t n = searchText.size();
    if (n == 0 || n > text.size()) return std::nullopt;
    for (std::size_t p = start; p + n <= text.size(); ++p) {
        if (MatchesAt(text, searchText, p, options.matchCase) &&
            (!options.wholeWord || IsWholeWordAt(text, p, n))) {
            return p;
        }
    }
    return std::nullopt;
}

TReplaceAllResult ReplaceAllInPane(std::u16string_view text, std::u16string_view searchText,
                                   std::u16string_view replaceText, const TSearchOptions& options)
{
    TReplaceAllResult r;
    r.text.assign(text);
    std::size_t pos = 0;
    while (auto p = FindInPane(r.text, searchText, pos, options)) {
        r.text.replace(*p, searchText.size(), replaceText);
        r.replacedAt.push_back(*p);
        pos = *p + replaceText.size();
        r.caret = pos;
        ++r.count;
    }
    return r;
}

}  // namespace punctilla::docs
