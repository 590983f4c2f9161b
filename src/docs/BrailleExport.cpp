/*
 * Turns six-dot text into braille files of two kinds. BRF holds rows of North American Braille
 * ASCII, with form feeds between pages; PEF is an XML document whose rows hold Unicode braille
 * characters. BrailleCellMap, built from a six-dot table, gives each character its cell, and
 * AppendCells falls back on fixed cells, number and capital signs, and a full cell counted as
 * missing. Paginate runs every line through the map, turns the cells into Braille ASCII and lets
 * BuildBraillePrintLines cut them into lines and pages. Both builders start from that result, and
 * the PEF one turns each character back into its cell. MissingCellsMessage reports the missing
 * count in Italian.
 */
#include "BrailleExport.h"

#include "BraillePrint.h"
#include "convert/Convert.h"
#include "tables/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace punctilla::docs {

namespace {

// North American Braille ASCII, the characters 0x20 to 0x5F in order, as dots.
constexpr std::array<const char*, 64> kBrfDots = {
    "",     "2346", "5",     "3456",  "1246",   "146",  "12346", "3",     "12356", "23456", "16",   "346", "6",
    "36",   "46",   "34",    "356",   "2",      "23",   "25",    "256",   "26",    "235",   "2356", "236", "35",
    "156",  "56",   "126",   "123456", "345",   "1456", "4",     "1",     "12",    "14",    "145",  "15",  "124",
    "1245", "125",  "24",    "245",   "13",     "123",  "134",   "1345",  "135",   "1234",  "12345", "1235",
    "234",  "2345", "136",   "1236",  "2456",   "1346", "13456", "1356",  "246",   "1256",  "12456", "45",
    "456"};

// Each digit 1 to 6 sets bit digit − 1, and any other character, such as a blank, is skipped: "25"
// gives 2 + 16 = 18, and the empty string gives the blank cell 0.
constexpr BrailleCell CellOfDots(std::string_view dots) {
    BrailleCell cell = 0;
    for (const char d : dots)
        if (d >= '1' && d <= '6') cell |= static_cast<BrailleCell>(1u << (d - '1'));
    return cell;
}

// Lookups both ways, built at compile time from kBrfDots. byCell gives the Braille ASCII character
// of a cell, and byChar gives the cell of a character below 128, or -1 where there is none. When
// two entries share a cell, the later one's character is kept.
struct BrfTables {
    std::array<char, 64> byCell{};
    std::array<signed char, 128> byChar{};
    constexpr BrfTables() {
        for (auto& c : byChar) c = -1;
        for (int i = 0; i < 64; ++i) {
            const BrailleCell cell = CellOfDots(kBrfDots[static_cast<std::size_t>(i)]);
            byCell[cell] = static_cast<char>(0x20 + i);
            byChar[0x20 + i] = static_cast<signed char>(cell);
            // Index i from 0x21 to 0x3A is a capital 'A' to 'Z' (0x41 to 0x5A), and the lowercase
            // letter 0x20 above it gets the same cell, so 'a' and 'A' read alike.
            if (i >= 0x21 && i <= 0x3A) byChar[0x20 + i + 0x20] = static_cast<signed char>(cell);  // a-z
        }
    }
};
constexpr BrfTables kBrf;

// Cells of characters that the chord table has no row for: what the braille
// display shows (data/screenreader/it-it-comp6-grc.utb, docs/braille-display.md).
// The straight quotation mark has the one cell grecunic.tab gives it, 236, in
// every place.
struct FixedCells {
    char16_t c;
    const char* dots;  // cells separated by blanks
};
// AppendCells searches this list in order, and only for characters the chord table lacks; the
// first entry for a character is used.
constexpr FixedCells kFixed[] = {
    {u'"', "236"},     {u'$', "46"},      {u'+', "235"},     {u'/', "256"},    {u'?', "26"},
    {u'`', "345"},     {u'{', "12356"},   {u'}', "23456"},   {u'~', "2346"},   {u'\u00ab', "236"},
    {u'\u00b0', "356"}, {u'\u00bb', "356"}, {u'\u00df', "234"}, {u'\u2014', "36 36"}, {u'\u2019', "3"},
    {u'\u201c', "236"}, {u'\u201d', "356"}, {u'\u2026', "256 256 256"},
    {u'\u2018', "3"},    // the elision apostrophe U+2019 of the Unicode text
    {u'\u00af', "456"},  // the macron sign, in a passage
};
constexpr BrailleCell kCapitalSign = CellOfDots("46");
constexpr BrailleCell kNumberSign = CellOfDots("3456");

// Splits at each blank, one cell per group: "256 256 256" gives three equal cells. The last group
// has no blank after it, so npos takes the rest.
void AppendDots(std::string_view dots, std::vector<BrailleCell>& cells) {
    while (!dots.empty()) {
        const std::size_t blank = dots.find(' ');
        cells.push_back(CellOfDots(dots.substr(0, blank)));
        dots.remove_prefix(blank == std::string_view::npos ? dots.size() : blank + 1);
    }
}

// The cells of the text's lines as rows of Braille ASCII characters, cut as
// the print file is.
struct PaginatedCells {
    std::vector<std::u16string> lines;  // a line ending a page ends with kFormFeed
    // Characters written as a full cell, counted over all rows; firstMissing is the first of them,
    // or 0 when there are none.
    std::size_t missing = 0;
    char32_t firstMissing = 0;
};

// The map is built once for the whole text. firstMissing is shared across rows, and AppendCells
// sets it only while it is still 0, so it keeps the earliest missing character.
PaginatedCells Paginate(std::u16string_view sixDotText, const BrailleTable& braille6, int charsPerLine,
                        int linesPerPage) {
    const BrailleCellMap map(braille6);
    PaginatedCells out;
    std::vector<std::u16string> cellRows;
    std::vector<BrailleCell> cells;
    for (const std::u16string& row : SplitLines(sixDotText)) {
        cells.clear();
        out.missing += map.AppendCells(row, cells, out.firstMissing);
        std::u16string brf(cells.size(), u' ');
        std::transform(cells.begin(), cells.end(), brf.begin(), [](BrailleCell c) { return char16_t(BrfCharacter(c)); });
        cellRows.push_back(std::move(brf));
    }
    // Lines are cut after the conversion, on rows of one character per cell, so widths and page
    // lengths count cells.
    out.lines = BuildBraillePrintLines(cellRows, charsPerLine, linesPerPage);
    return out;
}

// Bytes of 0x80 and above pass unchanged, so UTF-8 text stays whole; newline and carriage return
// are control characters and are dropped too.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

void AppendUtf8Cell(BrailleCell cell, std::string& out) {
    // For example, cell 18 (0x12) gives U+2812, written as E2 A0 92.
    const unsigned cp = 0x2800u + cell;  // three bytes: E2 A0..A3 80..BF
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

// The cell is masked with kFullCell before the lookup.
char BrfCharacter(BrailleCell cell) { return kBrf.byCell[cell & kFullCell]; }

int BrfCell(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 128 up have no cell, and lowercase letters give the cells of their capitals.
    return u < 128 ? kBrf.byChar[u] : -1;
}

BrailleCellMap::BrailleCellMap(const BrailleTable& braille6) {
    // Only loaded rows are read, and never past the end of rows.
    const int rows = std::min<int>(braille6.loadedRows, static_cast<int>(braille6.rows.size()));
    for (int r = 0; r < rows; ++r) {
        const BrailleRow& row = braille6.rows[static_cast<std::size_t>(r)];
        const char16_t code = ReadTableNumber(row.charCode);
        // A row is kept only if its character number is nonzero and it has exactly six dots, each
        // '0' or '1'.
        if (code == 0 || row.dots.size() != 6 ||
            !std::all_of(row.dots.begin(), row.dots.end(), [](char16_t d) { return d == u'0' || d == u'1'; }))
            continue;
        BrailleCell cell = 0;
        // Position i is dot i + 1: "100100" gives 1 + 8 = 9.
        for (std::size_t i = 0; i < 6; ++i)
            if (row.dots[i] == u'1') cell |= static_cast<BrailleCell>(1u << i);
        table_.emplace_back(code, cell);
    }
    // First row wins: a stable sort keeps row order among equal characters.
    std::stable_sort(table_.begin(), table_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // unique keeps the first of each run of equal characters, so the sorted table holds one cell
    // per character, ready for CellOf's binary search.
    table_.erase(std::unique(table_.begin(), table_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 table_.end());
}

// Binary search over the table sorted by character; returns -1 when the character has no row.
int BrailleCellMap::CellOf(char16_t c) const {
    const auto it = std::lower_bound(table_.begin(), table_.end(), c,
                                     [](const std::pair<char16_t, BrailleCell>& p, char16_t k) { return p.first < k; });
    return it != table_.end() && it->first == c ? it->second : -1;
}

std::size_t BrailleCellMap::AppendCells(std::u16string_view row, std::vector<BrailleCell>& cells,
                                        char32_t& firstMissing) const {
    std::size_t missing = 0;
    bool inNumber = false;
    // For each character it tries, in order: a blank as the empty cell, the table, kFixed, a
    // number or capital sign with a letter, and last a full cell counted as missing.
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char16_t c = row[i];
        const bool digit = c >= u'0' && c <= u'9';
        const bool wasNumber = inNumber;
        // inNumber records whether the previous character was a digit, however that digit was
        // written; a blank or any other character clears it.
        inNumber = digit;
        if (c == u' ') {
            cells.push_back(0);
            continue;
        }
        if (const int cell = CellOf(c); cell >= 0) {
            cells.push_back(static_cast<BrailleCell>(cell));
            continue;
        }
        const auto fixed = std::find_if(std::begin(kFixed), std::end(kFixed), [c](const FixedCells& f) { return f.c == c; });
        if (fixed != std::end(kFixed)) {
            AppendDots(fixed->dots, cells);
            continue;
        }
        if (digit) {  // 1 to 9 and 0 are the letters a to j after the number sign
            const int letter = CellOf(static_cast<char16_t>(c == u'0' ? u'j' : u'a' + (c - u'1')));
            if (letter >= 0) {
                // Only the first digit of a run gets the number sign: "12" becomes number sign, a,
                // b.
                if (!wasNumber) cells.push_back(kNumberSign);
                cells.push_back(static_cast<BrailleCell>(letter));
                continue;
            }
        } else if (c >= u'A' && c <= u'Z') {
            const int letter = CellOf(static_cast<char16_t>(c - u'A' + u'a'));
            if (letter >= 0) {
                // Every capital gets its own sign, so "AB" takes four cells.
                cells.push_back(kCapitalSign);
                cells.push_back(static_cast<BrailleCell>(letter));
                continue;
            }
        }
        inNumber = false;
        cells.push_back(kFullCell);
        char32_t lost = c;
        // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < row.size() && row[i + 1] >= 0xDC00 && row[i + 1] <= 0xDFFF) {
            lost = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (row[i + 1] - 0xDC00);
            ++i;  // one character, one cell
        }
        // firstMissing is written only for the first missing character of this call, and only if
        // no earlier call has already set it.
        if (missing++ == 0 && firstMissing == 0) firstMissing = lost;
    }
    return missing;
}

std::u16string MissingCellsMessage(const BrailleFile& file) {
    // No message is given when every character had a cell.
    if (file.missingCells == 0) return {};
    const std::u16string name = CharacterInMessage(file.firstMissing);
    if (file.missingCells == 1)
        return u"1 carattere non ha una cella braille ed \u00e8 scritto come cella piena: " + name + u".";
    std::u16string count;
    // The count's ASCII digits are widened one by one to UTF-16.
    for (const char c : std::to_string(file.missingCells)) count += static_cast<char16_t>(c);
    return count + u" caratteri non hanno una cella braille e sono scritti come cella piena; il primo \u00e8 " + name + u".";
}

BrailleFile BuildBrfFile(std::u16string_view sixDotText, const BrailleTable& braille6, int charsPerLine,
                         int linesPerPage) {
    const PaginatedCells paged = Paginate(sixDotText, braille6, charsPerLine, linesPerPage);
    BrailleFile file{{}, paged.missing, paged.firstMissing};
    bool pageEnded = false;
    for (const std::u16string& line : paged.lines) {
        // A page-ending line puts its form feed at the start of the next line, not after its own
        // CRLF: lines "A", "B" with a form feed, and "C" give A CRLF B CRLF FF C CRLF.
        if (pageEnded) file.bytes += '\f';  // between pages, not after the last
        pageEnded = !line.empty() && line.back() == kFormFeed;
        const std::size_t n = line.size() - (pageEnded ? 1 : 0);
        for (std::size_t i = 0; i < n; ++i) file.bytes += static_cast<char>(line[i]);
        file.bytes += "\r\n";
    }
    return file;
}

BrailleFile BuildPefFile(std::u16string_view sixDotText, const BrailleTable& braille6, int charsPerLine,
                         int linesPerPage, const PefMetadata& metadata) {
    const PaginatedCells paged = Paginate(sixDotText, braille6, charsPerLine, linesPerPage);
    BrailleFile file{{}, paged.missing, paged.firstMissing};

    // Pages of rows of cells.
    std::vector<std::vector<std::string>> pages(1);
    // The list starts with one page; a line ending in a form feed closes the current page and
    // opens a new one.
    for (const std::u16string& line : paged.lines) {
        const bool ends = !line.empty() && line.back() == kFormFeed;
        std::string row;
        for (std::size_t i = 0; i < line.size() - (ends ? 1 : 0); ++i)
            AppendUtf8Cell(static_cast<BrailleCell>(BrfCell(static_cast<char>(line[i]))), row);
        pages.back().push_back(std::move(row));
        if (ends) pages.emplace_back();
    }
    // A form feed on the last line leaves an empty page behind, which is dropped unless it is the
    // only one; an empty text still yields one empty page.
    if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    std::size_t tallest = 1;
    for (const auto& page : pages) tallest = std::max(tallest, page.size());
    // rows is linesPerPage when that is positive; otherwise it is the tallest page, at least 1.
    const std::size_t rows = linesPerPage > 0 ? static_cast<std::size_t>(linesPerPage) : tallest;

    std::string identifier = metadata.identifier;
    if (identifier.empty()) {  // the same cells, the same identifier
        std::uint64_t hash = 0xcbf29ce484222325u;
        for (const auto& page : pages) {
            for (const std::string& row : page) {
                // FNV-1a over each row's bytes, with '\n' after every row and '\f' after every
                // page, so page breaks count as well as the cells.
                for (const char c : row) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
                hash = (hash ^ '\n') * 0x100000001b3u;
            }
            hash = (hash ^ '\f') * 0x100000001b3u;
        }
        // Room for sixteen hex digits and the terminating zero.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        identifier = std::string("punctilla-") + hex;
    }

    std::string& out = file.bytes;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<pef version=\"2008-1\" xmlns=\"http://www.daisy.org/ns/2008/pef\">\n"
           "  <head>\n"
           "    <meta xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           "      <dc:format>application/x-pef+xml</dc:format>\n";
    out += "      <dc:identifier>" + XmlEscaped(identifier) + "</dc:identifier>\n";
    if (!metadata.title.empty()) out += "      <dc:title>" + XmlEscaped(metadata.title) + "</dc:title>\n";
    if (!metadata.date.empty()) out += "      <dc:date>" + XmlEscaped(metadata.date) + "</dc:date>\n";
    out += "    </meta>\n"
           "  </head>\n"
           "  <body>\n";
    // cols is at least 1, even when charsPerLine is 0 or negative.
    out += "    <volume cols=\"" + std::to_string(std::max(charsPerLine, 1)) + "\" rows=\"" + std::to_string(rows) +
           "\" rowgap=\"0\" duplex=\"false\">\n"
           "      <section>\n";
    for (const auto& page : pages) {
        out += "        <page>\n";
        // Rows go in unescaped, since they hold only the three-byte braille characters.
        for (const std::string& row : page) out += "          <row>" + row + "</row>\n";
        out += "        </page>\n";
    }
    out += "      </section>\n"
           "    </volume>\n"
           "  </body>\n"
           "</pef>\n";
    return file;
}

}  // namespace punctilla::docs
