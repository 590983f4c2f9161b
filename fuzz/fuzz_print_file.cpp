// The braille print file: one byte of characters per line, one of lines per
// page, then the 6-dot rows (Windows-1252). Lines never exceed their length,
// keep every character in order, and end a page where they should.

#include "FuzzSupport.h"

#include "convert/Convert.h"
#include "docs/BraillePrint.h"
#include "docs/DocumentFiles.h"
#include "tables/CodePage.h"

using namespace punctilla::docs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int charsPerLine = data[0];
    const int linesPerPage = int(data[1]) - 16;  // some below 0: no page breaks
    const Rows rows = SplitLines(DecodeWindows1252(InputBytes(data + 2, size - 2)));
    const std::vector<std::u16string> lines = BuildBraillePrintLines(rows, charsPerLine, linesPerPage);
    if (charsPerLine < 1) {
        FUZZ_CHECK(lines.empty());
        return 0;
    }

    std::u16string all, printed;
    for (const auto& row : rows) all += row;
    std::size_t pageEnds = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::u16string_view line = lines[i];
        const bool endsPage = linesPerPage > 0 && (i + 1) % std::size_t(linesPerPage) == 0;
        if (endsPage) {
            FUZZ_CHECK(!line.empty() && line.back() == kFormFeed);
            line.remove_suffix(1);
            ++pageEnds;
        }
        FUZZ_CHECK(!line.empty());
        FUZZ_CHECK(line.size() <= std::size_t(charsPerLine));
        printed += line;
    }
    FUZZ_CHECK(printed == all);
    if (linesPerPage <= 0) FUZZ_CHECK(pageEnds == 0);

    // The file: each line in Windows-1252 followed by CR LF.
    std::string expected;
    for (const auto& line : lines) expected += EncodeWindows1252(line) + "\r\n";
    FUZZ_CHECK(BraillePrintBytes(lines) == expected);
    return 0;
}
