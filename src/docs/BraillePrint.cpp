#include "BraillePrint.h"

#include <climits>

namespace punctilla::docs {

std::vector<std::u16string> BuildBraillePrintLines(const std::vector<std::u16string>& rows,
                                                   int charsPerLine, int linesPerPage)
{
    std::vector<std::u16string> out;
    if (charsPerLine < 1) return out;
    const std::size_t c = std::size_t(charsPerLine);
    int counter = 0;
    auto emit = [&](std::u16string line) {
        if (linesPerPage > 0) {
            ++counter;
            if (counter == linesPerPage) {
                line.push_back(kFormFeed);
                counter = 0;
            }
        }
        out.push_back(std::move(line));
    };
    for (const std::u16string& row : rows) {
        std::u16string_view s = row;
        while (s.size() > c) {
            std::size_t blank = s.substr(0, c).rfind(u' ');
            std::size_t j = (blank == std::u16string_view::npos) ? c : blank + 1;
            emit(std::u16string(s.substr(0, j)));
            s.remove_prefix(j);
        }
        if (!s.empty()) emit(std::u16string(s));
    }
    return out;
}

std::optional<int> ParseWholeNumber(std::u16string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        char16_t ch = text[i];
        if (ch < u'0' || ch > u'9') return std::nullopt;
        value = value * 10 + (ch - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return int(value);
}

}  // namespace punctilla::docs
