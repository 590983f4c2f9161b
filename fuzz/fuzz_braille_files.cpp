// The braille files (.brf and .pef) of a 6-dot text with the program's own
// chord table. Input: one byte of cells per line, one of lines per page, then
// the 6-dot text (Windows-1252, as a 6-dot document is) and, after a NUL byte,
// the title (UTF-8).
//
// The .brf holds Braille ASCII only, in lines and pages of the sizes asked
// for; its cells are the text's cells in order, and a text of characters the
// chord table lists reads back through that table as the characters that
// share their cells. The .pef is well-formed XML with the same cells in the
// same lines and pages.

#include "FuzzSupport.h"
#include "ProgramTables.h"

#include "convert/Convert.h"
#include "docs/BrailleExport.h"
#include "tables/CodePage.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace punctilla::docs;

namespace {

const CharacterTables* tables = nullptr;

// A row's dots ("101100", dot 1 first) as a cell; none for anything else.
std::optional<BrailleCell> CellOfRow(const BrailleRow& row)
{
    if (row.dots.size() != 6) return std::nullopt;
    BrailleCell cell = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (row.dots[i] == u'1') cell |= BrailleCell(1u << i);
        else if (row.dots[i] != u'0') return std::nullopt;
    }
    return cell;
}

// The chord table read the plain way: the first row of a character gives its
// cell, the first row of a cell its character (a blank cell with no row: a
// space). Read once; the table does not change.
struct PlainChordTable {
    std::vector<std::optional<BrailleCell>> cellOf = std::vector<std::optional<BrailleCell>>(0x10000);
    std::array<char16_t, 64> characterOf{};
    explicit PlainChordTable(const BrailleTable& t)
    {
        for (int r = t.loadedRows - 1; r >= 0; --r) {  // the first row written last
            const char16_t c = ReadTableNumber(t.rows[std::size_t(r)].charCode);
            const auto cell = CellOfRow(t.rows[std::size_t(r)]);
            if (c == 0 || !cell) continue;
            cellOf[c] = cell;
            characterOf[*cell] = c;
        }
        if (characterOf[0] == 0) characterOf[0] = u' ';
    }
};

const PlainChordTable* chords = nullptr;

// A page of the file as its lines of cells.
using Page = std::vector<std::vector<BrailleCell>>;

std::vector<Page> ReadBrf(std::string_view bytes)
{
    std::vector<Page> pages(1);
    while (!bytes.empty()) {
        if (bytes.front() == '\f') {
            FUZZ_CHECK(!pages.back().empty());
            pages.emplace_back();
            bytes.remove_prefix(1);
        }
        const std::size_t end = bytes.find("\r\n");
        FUZZ_CHECK(end != std::string_view::npos);
        std::vector<BrailleCell> line;
        for (const char c : bytes.substr(0, end)) {
            FUZZ_CHECK(c >= 0x20 && c <= 0x5F);  // upper-case Braille ASCII
            const int cell = BrfCell(c);
            FUZZ_CHECK(cell >= 0);
            line.push_back(BrailleCell(cell));
        }
        pages.back().push_back(std::move(line));
        bytes.remove_prefix(end + 2);
    }
    return pages;
}

// The volume of the .pef: checks that the XML is well-formed as far as the
// file uses XML (declaration, nested elements, attributes in quotes, no
// markup characters in text) and gives its pages and its cols and rows.
struct Volume {
    std::vector<Page> pages;
    int cols = -1, rows = -1;
};

int AttributeNumber(std::string_view tag, std::string_view name)
{
    const std::size_t at = tag.find(" " + std::string(name) + "=\"");
    if (at == std::string_view::npos) return -1;
    int n = 0;
    for (std::size_t i = at + name.size() + 3; i < tag.size() && tag[i] != '"'; ++i) {
        FUZZ_CHECK(tag[i] >= '0' && tag[i] <= '9');
        n = n * 10 + (tag[i] - '0');
    }
    return n;
}

Volume ReadPef(std::string_view xml)
{
    const std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    FUZZ_CHECK(xml.substr(0, declaration.size()) == declaration);
    xml.remove_prefix(declaration.size());
    Volume volume;
    std::vector<std::string> open;
    while (!xml.empty()) {
        const std::size_t lt = xml.find('<');
        std::string_view text = xml.substr(0, lt);
        for (std::size_t i = 0; i < text.size(); ++i) {
            FUZZ_CHECK(text[i] != '>');
            if (text[i] == '&') {
                const std::size_t semi = text.find(';', i);
                FUZZ_CHECK(semi != std::string_view::npos);
                const std::string_view entity = text.substr(i, semi + 1 - i);
                FUZZ_CHECK(entity == "&amp;" || entity == "&lt;" || entity == "&gt;" || entity == "&quot;");
            }
            FUZZ_CHECK(uint8_t(text[i]) >= 0x20 || text[i] == '\n' || text[i] == '\t');
        }
        if (!open.empty() && open.back() == "row") {
            // A row's text: braille cells U+2800 to U+283F (E2 A0 80 to E2 A0 BF).
            FUZZ_CHECK(text.size() % 3 == 0);
            auto& line = volume.pages.back().back();
            for (std::size_t i = 0; i < text.size(); i += 3) {
                FUZZ_CHECK(uint8_t(text[i]) == 0xE2 && uint8_t(text[i + 1]) == 0xA0);
                FUZZ_CHECK(uint8_t(text[i + 2]) >= 0x80 && uint8_t(text[i + 2]) <= 0xBF);
                line.push_back(BrailleCell(uint8_t(text[i + 2]) - 0x80));
            }
        } else {
            // Only the metadata holds text; elsewhere the layout's blanks.
            FUZZ_CHECK(text.find_first_not_of(" \n") == std::string_view::npos ||
                       (!open.empty() && open.back().starts_with("dc:")));
        }
        if (lt == std::string_view::npos) break;
        xml.remove_prefix(lt);
        const std::size_t gt = xml.find('>');
        FUZZ_CHECK(gt != std::string_view::npos);
        const std::string_view tag = xml.substr(1, gt - 1);
        FUZZ_CHECK(tag.find('<') == std::string_view::npos);
        FUZZ_CHECK(std::count(tag.begin(), tag.end(), '"') % 2 == 0);
        xml.remove_prefix(gt + 1);
        if (tag.front() == '/') {
            FUZZ_CHECK(!open.empty() && open.back() == tag.substr(1));
            open.pop_back();
            continue;
        }
        const std::string name(tag.substr(0, tag.find(' ')));
        FUZZ_CHECK(!name.empty() && tag.back() != '/');
        FUZZ_CHECK(open.empty() == (name == "pef"));
        if (name == "volume") {
            volume.cols = AttributeNumber(tag, "cols");
            volume.rows = AttributeNumber(tag, "rows");
        } else if (name == "page") {
            volume.pages.emplace_back();
        } else if (name == "row") {
            FUZZ_CHECK(!volume.pages.empty() && open.back() == "page");
            volume.pages.back().emplace_back();
        }
        open.push_back(name);
    }
    FUZZ_CHECK(open.empty());
    return volume;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const CharacterTables& loaded = ProgramTables();
    tables = &loaded;
    static const PlainChordTable plain(loaded.braille6);
    chords = &plain;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int charsPerLine = std::max(1, int(data[0]));
    const int linesPerPage = data[1] % 64;  // 0: one page
    const auto pieces = SplitInput(InputBytes(data + 2, size - 2), std::string_view("\0", 1), 2);
    const std::u16string text = DecodeWindows1252(pieces[0]);
    const BrailleTable& braille6 = tables->braille6;

    // The text's cells, row after row, as the files give them.
    std::vector<BrailleCell> cells;
    std::size_t missing = 0;
    char32_t firstMissing = 0;
    static const BrailleCellMap map(braille6);
    const Rows rows = SplitLines(text);
    for (const auto& row : rows) missing += map.AppendCells(row, cells, firstMissing);

    const BrailleFile brf = BuildBrfFile(text, braille6, charsPerLine, linesPerPage);
    FUZZ_CHECK(brf.missingCells == missing && brf.firstMissing == firstMissing);
    FUZZ_CHECK(MissingCellsMessage(brf).empty() == (missing == 0));
    const std::vector<Page> brfPages = ReadBrf(brf.bytes);
    std::vector<BrailleCell> read;
    for (std::size_t p = 0; p < brfPages.size(); ++p) {
        const Page& page = brfPages[p];
        if (linesPerPage > 0) {
            FUZZ_CHECK(page.size() <= std::size_t(linesPerPage));
            FUZZ_CHECK(p + 1 == brfPages.size() || page.size() == std::size_t(linesPerPage));
        } else {
            FUZZ_CHECK(brfPages.size() == 1);
        }
        for (const auto& line : page) {
            FUZZ_CHECK(!line.empty() && line.size() <= std::size_t(charsPerLine));
            read.insert(read.end(), line.begin(), line.end());
        }
    }
    FUZZ_CHECK(read == cells);

    // A text of characters the chord table lists reads back through it.
    bool listed = true;
    std::u16string expected;
    for (const auto& row : rows) {
        for (const char16_t c : row) {
            const auto cell = c == u' ' ? std::optional<BrailleCell>(0) : chords->cellOf[c];
            if (!cell) {
                listed = false;
                break;
            }
            expected += chords->characterOf[*cell];
        }
        if (!listed) break;
    }
    if (listed) {
        std::u16string back;
        for (const BrailleCell cell : read) back += chords->characterOf[cell & kFullCell];
        FUZZ_CHECK(back == expected);
        FUZZ_CHECK(missing == 0);
    }

    // The .pef: the same pages, lines and cells.
    PefMetadata metadata;
    if (pieces.size() > 1) metadata.title = EncodeUtf8(DecodeUtf8(pieces[1]));
    metadata.date = "2026-12-16";
    const BrailleFile pef = BuildPefFile(text, braille6, charsPerLine, linesPerPage, metadata);
    FUZZ_CHECK(pef.missingCells == missing);
    const Volume volume = ReadPef(pef.bytes);
    FUZZ_CHECK(volume.cols == charsPerLine);
    FUZZ_CHECK(volume.rows >= 1);
    if (linesPerPage > 0) FUZZ_CHECK(volume.rows == linesPerPage);
    for (const Page& page : volume.pages) FUZZ_CHECK(page.size() <= std::size_t(volume.rows));
    if (brf.bytes.empty()) {
        FUZZ_CHECK(volume.pages.size() == 1 && volume.pages[0].empty());
    } else {
        FUZZ_CHECK(volume.pages == brfPages);
    }
    return 0;
}
