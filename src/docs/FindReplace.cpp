#include "FindReplace.h"

#include "convert/SearchFold.h"

#include <locale.h>
#include <vector>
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
char16_t FoldUnit(char16_t u, locale_t loc)
{
    if (IsHighSurrogate(u) || IsLowSurrogate(u)) return u;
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

// Every code unit's fold, asked of the C library once.
char16_t Fold(char16_t u)
{
    static const std::vector<char16_t> folds = [] {
        std::vector<char16_t> t(0x10000);
        const locale_t loc = UnicodeCType();
        for (std::size_t u = 0; u < t.size(); ++u) t[u] = FoldUnit(char16_t(u), loc);
        return t;
    }();
    return folds[u];
}

std::u16string Folded(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = Fold(text[i]);
    return out;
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

// What stands just before the search start: nothing (the text's beginning),
// or a code point that may come from text already replaced.
constexpr char32_t kNothingBefore = 0xFFFFFFFF;

// Whether a match of `n` units at `p` stands alone; `beforeStart` is what
// stands before position `start` of `text`.
bool IsWholeWordAt(std::u16string_view text, std::size_t start, char32_t beforeStart, std::size_t p,
                   std::size_t n)
{
    const char32_t before = p > start ? CodePointBefore(text, p) : beforeStart;
    if (before != kNothingBefore && IsWordCodePoint(before)) return false;
    if (p + n < text.size() && IsWordCodePoint(CodePointAt(text, p + n))) return false;
    return true;
}

// Search of one text for one search text in time linear in the text's length
// (Knuth-Morris-Pratt), however alike the two are: without case or without
// marks, both are folded once, one code unit to one, and the text's offsets
// stay those of the original.
class Searcher {
public:
    Searcher(std::u16string_view text, std::u16string_view searchText, const SearchOptions& options)
        : text_(text), options_(options)
    {
        if (options.ignoreMarks) {
            foldedText_ = FoldForSearch(text, !options.matchCase);
            foldedSearch_ = FoldForSearch(searchText, !options.matchCase);
            haystack_ = foldedText_;
            needle_ = foldedSearch_;
        } else if (!options.matchCase) {
            foldedText_ = Folded(text);
            foldedSearch_ = Folded(searchText);
            haystack_ = foldedText_;
            needle_ = foldedSearch_;
        } else {
            haystack_ = text;
            needle_ = searchText;
        }
        // border_[i]: length of the longest proper border of needle_[0..i].
        border_.assign(needle_.size(), 0);
        for (std::size_t i = 1, k = 0; i < needle_.size(); ++i) {
            while (k > 0 && needle_[i] != needle_[k]) k = border_[k - 1];
            if (needle_[i] == needle_[k]) ++k;
            border_[i] = k;
        }
    }

    // First match at or after `start`; `beforeStart` stands before `start`.
    std::optional<std::size_t> Find(std::size_t start, char32_t beforeStart) const
    {
        const std::size_t n = needle_.size();
        if (n == 0 || start > haystack_.size() || n > haystack_.size() - start) return std::nullopt;
        for (std::size_t i = start, k = 0; i < haystack_.size(); ++i) {
            while (k > 0 && haystack_[i] != needle_[k]) k = border_[k - 1];
            if (haystack_[i] == needle_[k]) ++k;
            if (k == n) {
                const std::size_t p = i + 1 - n;
                if (!options_.wholeWord || IsWholeWordAt(text_, start, beforeStart, p, n)) return p;
                k = border_[k - 1];
            }
        }
        return std::nullopt;
    }

private:
    std::u16string_view text_;
    SearchOptions options_;
    std::u16string foldedText_, foldedSearch_;
    std::u16string_view haystack_, needle_;
    std::vector<std::size_t> border_;
};

}  // namespace

char16_t FoldCase(char16_t u) { return Fold(u); }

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
                                      std::size_t start, const SearchOptions& options)
{
    if (start > text.size()) return std::nullopt;
    const char32_t before = start > 0 ? CodePointBefore(text, start) : kNothingBefore;
    return Searcher(text, searchText, options).Find(start, before);
}

// One pass: the text up to the last replacement is built in `r.text`, the
// rest is searched where it stands. The searched text is always what the
// pane holds at that moment: what is built, then the rest unchanged.
ReplaceAllResult ReplaceAllInPane(std::u16string_view text, std::u16string_view searchText,
                                   std::u16string_view replaceText, const SearchOptions& options)
{
    ReplaceAllResult r;
    const Searcher searcher(text, searchText, options);
    std::size_t rest = 0;  // where the unchanged rest of `text` begins
    for (;;) {
        const char32_t before = r.text.empty() ? kNothingBefore : CodePointBefore(r.text, r.text.size());
        auto p = searcher.Find(rest, before);
        if (!p) break;
        r.text.append(text.substr(rest, *p - rest));
        r.replacedAt.push_back(r.text.size());
        r.text.append(replaceText);
        rest = *p + searchText.size();
        r.caret = r.text.size();
        ++r.count;
    }
    r.text.append(text.substr(rest));
    return r;
}

}  // namespace punctilla::docs
