#include "BraillePrint.h"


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

}  // namespace punctilla::docs
