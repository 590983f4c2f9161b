#include "tables/CharTables.h"

#include "tables/CodePage.h"
#include "tables/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

// A table line longer than this (in bytes) is cut: its rest is never a field
// anyway (fields after the first are cut to 100 characters), and an enormous
// file without line breaks must not be read into memory whole.
constexpr std::size_t kMaxLineBytes = 65536;
constexpr std::size_t kRestLimit = 100;

// Calls each(index, trimmed field) for the fields of `rest`, a line with its
// tab appended: up to 11 fields, each ended by a tab, the rest after each
// field cut to kRestLimit characters.
template <class Each>
void ForEachTableField(std::u16string_view rest, Each each) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxFieldsPerLine); ++i) {
        const std::size_t tab = rest.find(u'\t');
        if (tab == std::u16string_view::npos) break;
        each(i, TrimView(rest.substr(0, tab)));
        rest = rest.substr(tab + 1);
        if (rest.size() > kRestLimit) rest = rest.substr(0, kRestLimit);
    }
}

// Reads a table file line by line (LF ends a line, a CR before it is
// dropped), each line cut to kMaxLineBytes. Only a regular file is opened
// (links followed): a folder, a named pipe or a device counts as missing, and
// is never waited on.
class LineReader {
public:
    explicit LineReader(const std::filesystem::path& path) {
        int error = 0;
        FileKind kind;
        fd_ = OpenRegularFile(path.string(), error, kind);
    }
    ~LineReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    bool Next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == len_) {
                len_ = Fill();
                pos_ = 0;
                if (len_ == 0) break;
            }
            any = true;
            const char* start = buf_ + pos_;
            const char* nl = static_cast<const char*>(memchr(start, '\n', len_ - pos_));
            std::size_t n = nl ? static_cast<std::size_t>(nl - start) : len_ - pos_;
            if (line.size() < kMaxLineBytes)
                line.append(start, std::min(n, kMaxLineBytes - line.size()));
            pos_ += n;
            if (nl) {
                ++pos_;
                if (!line.empty() && line.back() == '\r' && line.size() < kMaxLineBytes) line.pop_back();
                return true;
            }
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return any;
    }

private:
    // The next block of the file; 0 at its end or on a read error.
    std::size_t Fill() {
        for (;;) {
            const ssize_t n = ::read(fd_, buf_, sizeof buf_);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return 0;
        }
    }

    int fd_ = -1;
    char buf_[65536];
    std::size_t pos_ = 0, len_ = 0;
};

std::u16string MessageText(const char16_t* head, const std::filesystem::path& path, const char16_t* tail) {
    std::u16string m = head;
    // The message names the file by its full path, even when the folder was
    // given relative to the working folder; paths are shown as the file
    // system spells them (UTF-8 on this platform).
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    m += DecodeUtf8(full.lexically_normal().string());
    m += tail;
    return m;
}

// Carry-over store of the last values of the 11 fields (across files).
using FieldStore = std::array<std::u16string, kMaxFieldsPerLine>;

// The fields of a line that ends with its appended tab (see
// SplitTableFields) put into the store, whose strings keep their memory.
void ApplyFields(FieldStore& store, std::u16string_view lineWithTab) {
    ForEachTableField(lineWithTab, [&](std::size_t i, std::u16string_view field) { store[i].assign(field); });
}

// Empties the first `filled` rows of a table that has `capacity` of them
// (the others are empty already), or gives it `capacity` empty rows.
template <class Row>
void EmptyRows(std::vector<Row>& rows, int filled, std::size_t capacity) {
    if (rows.size() != capacity) {
        rows.assign(capacity, Row{});
        return;
    }
    for (int r = 0; r < filled; ++r) rows[static_cast<std::size_t>(r)] = Row{};
}

void ResetDiphthongs(DiphthongTable& d) {
    EmptyRows(d.rows, d.loadedRows, kDiphthongCapacity);
    d.loadedRows = 0;
    d.sixDotTrie = SequenceTrie{};
    d.longestSixDot = 0;
}

void ResetBraille(BrailleTable& b, int capacity) {
    EmptyRows(b.rows, b.loadedRows, static_cast<std::size_t>(capacity));
    b.capacity = capacity;
    b.loadedRows = 0;
    b.rowByDots.clear();
}

// Empties `t` as a new CharacterTables is, keeping the memory of its
// fixed-size row arrays: a program started once per file pays for every
// page it touches, and a new set of tables would touch all of them again.
void ResetTables(CharacterTables& t) {
    GreekCharTable& g = t.greek;
    g.rows.clear();
    g.lastGreekRow = -1;
    g.longestSixDot = 0;
    g.rowByUnicode.clear();
    g.rowByBetaCode.clear();
    g.sixDotTrie = SequenceTrie{};
    // The 6-dot slots keep their memory: every way out of the loader builds
    // the indexes again, and that zeroes them.
    g.sixDotPool.clear();
    g.longestSlot = 0;
    g.alternativeSixDot.clear();
    g.oneCharacterTexts.clear();
    ResetDiphthongs(g.wordStartDiphthongs);
    ResetBraille(t.braille6, kBraille6Capacity);
    ResetDiphthongs(t.diphthongs);
    ResetBraille(t.braille8, kBraille8Capacity);
}

enum class LoadResult { Missing, Ok, Malformed };

LoadResult LoadGreek(const std::filesystem::path& path, GreekCharTable& table, FieldStore& store) {
    LineReader reader(path);
    if (!reader.IsOpen()) return LoadResult::Missing;
    std::string bytes;
    std::u16string line;
    int r = 0;
    table.longestSixDot = 0;
    table.rows.reserve(kGreekCapacity);  // no row moved as the table grows
    while (r < kGreekCapacity && reader.Next(bytes)) {
        line.clear();
        AppendFromWindows1252(bytes, line);
        line += u'\t';
        if (TrimView(line).empty()) continue;
        std::size_t amp = line.find(u'&');
        if (amp == std::u16string::npos) {
            table.lastGreekRow = r - 1;
            return LoadResult::Malformed;
        }
        GreekCharRow& row = table.rows.emplace_back();
        row.name = Trim(std::u16string_view(line).substr(0, amp));
        ApplyFields(store, std::u16string_view(line).substr(amp + 1));
        row.betaCode = store[0];
        row.extra1 = store[1];
        row.extra2 = store[2];
        row.extra3 = store[3];
        row.chordCodeText = store[4];
        row.chordCode = ReadTableNumber(store[4]);
        row.spareCodeText = store[5];
        row.spareCode = ReadTableNumber(store[5]);
        row.unicodeText = store[6];
        row.unicode = ReadTableNumber(store[6]);
        row.extra4 = store[7];
        row.sixDotCodes = store[8];
        row.sixDot = DecodeSixDotCodes(row.sixDotCodes);
        table.longestSixDot = std::max<int>(table.longestSixDot, static_cast<int>(row.sixDot.size()));
        ++r;
    }
    table.lastGreekRow = r - 1;
    // A table without a single character converts nothing: as bad as a malformed one.
    return r == 0 ? LoadResult::Malformed : LoadResult::Ok;
}

// Reads the lines of a table without names (braille6, dittonghi, braille8),
// at most `capacity`: each line's fields go into the store, then fill(row)
// takes them for that row. Returns the number of rows read, std::nullopt when
// the file is missing.
template <class FillRow>
std::optional<int> ReadFieldLines(const std::filesystem::path& path, int capacity, FieldStore& store,
                                  FillRow fill) {
    LineReader reader(path);
    if (!reader.IsOpen()) return std::nullopt;
    std::string bytes;
    std::u16string line;
    int r = 0;
    while (r < capacity && reader.Next(bytes)) {
        line.clear();
        AppendFromWindows1252(bytes, line);
        line += u'\t';
        ApplyFields(store, line);
        fill(r++);
    }
    return r;
}

bool LoadBraille(const std::filesystem::path& path, BrailleTable& table, FieldStore& store) {
    const std::optional<int> loaded = ReadFieldLines(path, table.capacity, store, [&](int r) {
        BrailleRow& row = table.rows[r];
        row.extra1 = store[0];
        row.dots = store[1];
        row.extra2 = store[2];
        row.charCode = store[3];
        table.loadedRows = r + 1;  // counted as filled, so that loading again empties it
    });
    if (!loaded) return false;
    table.loadedRows = *loaded;
    return true;
}

bool LoadDiphthongs(const std::filesystem::path& path, DiphthongTable& table, FieldStore& store) {
    const std::optional<int> loaded = ReadFieldLines(path, kDiphthongCapacity, store, [&](int r) {
        DiphthongRow& row = table.rows[r];
        row.sixDot = store[0];
        row.firstCode = ReadTableNumber(store[1]);
        row.secondCode = ReadTableNumber(store[2]);
        row.pair = std::u16string{row.firstCode, row.secondCode};
        table.loadedRows = r + 1;
    });
    if (!loaded) return false;
    table.loadedRows = *loaded;
    return true;
}

}  // namespace

// ------------------------------------------------------------------ trie

void SequenceTrie::Clear() {
    nodes.assign(1, Node{});
    rootChild.Reset(-1);
}

void SequenceTrie::Insert(std::u16string_view sequence, int row) {
    if (nodes.empty()) Clear();
    int node = 0;
    for (char16_t c : sequence) {
        int next = Child(node, c);
        if (next < 0) {
            next = static_cast<int>(nodes.size());
            nodes.push_back(Node{});
            if (node == 0) {
                rootChild.Set(c, next);
            } else {
                auto& ch = nodes[node].children;
                auto it = std::lower_bound(ch.begin(), ch.end(), c,
                                           [](const std::pair<char16_t, int>& p, char16_t k) { return p.first < k; });
                ch.insert(it, {c, next});
            }
        }
        node = next;
    }
    if (nodes[node].firstRow < 0) nodes[node].firstRow = row;
}

// ------------------------------------------------------------------ tables

void GreekCharTable::BuildIndexes() {
    rowByUnicode.Reset(-1);
    rowByBetaCode.clear();
    sixDotTrie.Clear();
    const int last = std::min<int>(lastGreekRow, static_cast<int>(rows.size()) - 1);
    for (int r = 0; r <= last; ++r) {
        const GreekCharRow& row = rows[r];
        if (rowByUnicode[row.unicode] < 0) rowByUnicode.Set(row.unicode, static_cast<int16_t>(r));
        rowByBetaCode.try_emplace(Trim(row.betaCode), r);
        if (!row.sixDot.empty()) sixDotTrie.Insert(row.sixDot, r);
    }

    oneCharacterTexts.clear();
    for (int r = 0; r <= last; ++r)
        if (rows[r].sixDot.size() == 1) oneCharacterTexts += rows[r].sixDot[0];
    std::sort(oneCharacterTexts.begin(), oneCharacterTexts.end());
    oneCharacterTexts.erase(std::unique(oneCharacterTexts.begin(), oneCharacterTexts.end()), oneCharacterTexts.end());

    alternativeSixDot.clear();
    for (int r = 0; r <= last; ++r) {
        const GreekCharRow& row = rows[r];
        const int first = rowByUnicode[row.unicode];
        if (first == r || row.sixDot.empty() || row.sixDot == rows[first].sixDot) continue;
        if (alternativeSixDot.count(row.unicode)) continue;
        // It must read back as the code: the first row with that text.
        int node = 0;
        for (char16_t c : row.sixDot) node = node < 0 ? -1 : sixDotTrie.Child(node, c);
        if (node >= 0 && sixDotTrie.nodes[node].firstRow >= 0 &&
            rows[sixDotTrie.nodes[node].firstRow].unicode == row.unicode)
            alternativeSixDot.emplace(row.unicode, row.sixDot);
    }

    // The conversion's replacement of every code: written out for the codes
    // up to U+00FF, where the conversion spends most of its time, and for
    // the codes with a row; the rest stay themselves.
    sixDotByUnicode.Reset();
    sixDotPool.clear();
    longestSlot = 1;
    const auto fill = [&](char16_t c) {
        SixDotSlot& slot = sixDotByUnicode[c];
        const int r = rowByUnicode[c];
        const bool fixed = c == u' ' || c == u'\'' || c == u',' || c == u'.' || c == u';';
        std::u16string_view text;
        if (r < 0 || fixed) {
            slot = SixDotSlot::Self(c);
            return;
        }
        if (rows[r].sixDotCodes == u"null") {
            text = u" ";
        } else {
            text = rows[r].sixDot;
        }
        text = text.substr(0, 0xFFFF);  // table fields are cut far shorter anyway
        slot = SixDotSlot{};
        slot.units[3] = static_cast<char16_t>(text.size());
        longestSlot = std::max(longestSlot, text.size());
        if (text.empty()) {
            slot.units[0] = 1;  // not to be taken for a slot of zeros
        } else if (text.size() <= SixDotSlot::kInline) {
            std::copy(text.begin(), text.end(), slot.units);
        } else {
            const std::uint64_t offset = sixDotPool.size();
            slot.units[0] = static_cast<char16_t>(offset);
            slot.units[1] = static_cast<char16_t>(offset >> 16);
            slot.units[2] = static_cast<char16_t>(offset >> 32);
            sixDotPool.append(text);
        }
    };
    for (char16_t c = 0; c < 0x100; ++c) fill(c);
    for (int r = 0; r <= last; ++r)
        if (rows[r].unicode >= 0x100 && rowByUnicode[rows[r].unicode] == r) fill(rows[r].unicode);
}

void WriteEscape(char16_t code, char16_t* out) {
    constexpr char16_t kDigits[] = u"0123456789abcdef";
    out[0] = kEscapeSign;
    for (int k = 0; k < 4; ++k) out[1 + k] = kDigits[(code >> (12 - 4 * k)) & 0xF];
}

std::u16string EscapeOf(char16_t code) {
    std::u16string out(kEscapeLength, u' ');
    WriteEscape(code, out.data());
    return out;
}

int EscapeAt(std::u16string_view s, std::size_t i) {
    if (i + kEscapeLength > s.size() || s[i] != kEscapeSign) return -1;
    int code = 0;
    for (std::size_t k = 1; k < kEscapeLength; ++k) {
        const char16_t d = s[i + k];
        const int value = d >= u'0' && d <= u'9' ? d - u'0' : d >= u'a' && d <= u'f' ? d - u'a' + 10 : -1;
        if (value < 0) return -1;
        code = code << 4 | value;
    }
    return code;
}

SixDotSlots& SixDotSlots::operator=(const SixDotSlots& other) {
    if (this == &other) return *this;
    clear();
    if (other.slots_) {
        Reset();
        std::copy(other.slots_, other.slots_ + 65536, slots_);
    }
    return *this;
}

void SixDotSlots::Reset() {
    // Tables loaded again (into the same CharacterTables) zero the slots they
    // have; the first load takes memory the system has zeroed, without
    // writing it.
    if (slots_) {
        std::memset(slots_, 0, 65536 * sizeof(SixDotSlot));
        return;
    }
    slots_ = static_cast<SixDotSlot*>(std::calloc(65536, sizeof(SixDotSlot)));
    if (!slots_) throw std::bad_alloc();
}

void SixDotSlots::clear() {
    std::free(slots_);
    slots_ = nullptr;
}

BrailleTable::BrailleTable(int capacity_) : rows(capacity_), capacity(capacity_) {}

void BrailleTable::BuildIndexes() {
    rowByDots.clear();
    const int last = std::min<int>(kLastExaminedBraille6Row, static_cast<int>(rows.size()) - 1);
    for (int r = 0; r <= last; ++r) rowByDots.try_emplace(rows[r].dots, r);
}

DiphthongTable::DiphthongTable() : rows(kDiphthongCapacity) {}

void DiphthongTable::BuildIndexes() {
    sixDotTrie.Clear();
    longestSixDot = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        if (!rows[r].sixDot.empty()) sixDotTrie.Insert(rows[r].sixDot, r);
        longestSixDot = std::max(longestSixDot, rows[r].sixDot.size());
    }
}

void CharacterTables::BuildIndexes() {
    greek.BuildIndexes();
    braille6.BuildIndexes();
    diphthongs.BuildIndexes();
    braille8.BuildIndexes();
    greek.wordStartDiphthongs = diphthongs;
}

// ------------------------------------------------------------------ format pieces

std::u16string_view TrimView(std::u16string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    return text.substr(b, e - b);
}

std::u16string Trim(std::u16string_view text) { return std::u16string(TrimView(text)); }

std::vector<std::u16string> SplitTableFields(std::u16string_view line, bool tabAlreadyAppended) {
    std::u16string withTab;
    std::u16string_view rest = line;
    if (!tabAlreadyAppended) {
        withTab.reserve(line.size() + 1);
        withTab.assign(line);
        withTab += u'\t';
        rest = withTab;
    }
    std::vector<std::u16string> fields;
    ForEachTableField(rest, [&](std::size_t, std::u16string_view field) { fields.emplace_back(field); });
    return fields;
}

char16_t ReadTableNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::uint32_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - u'0');
        ++i;
    }
    if (negative) value = 0u - value;
    return static_cast<char16_t>(value & 0xFFFFu);
}

std::u16string DecodeSixDotCodes(std::u16string_view field9) {
    std::u16string s(field9);
    s += u'#';
    std::u16string out;
    std::size_t p = 1;  // 0-based index of position 2
    for (;;) {
        if (p >= s.size()) break;
        std::u16string_view window = std::u16string_view(s).substr(p, 6);
        std::size_t hash = window.find(u'#');
        if (hash == std::u16string_view::npos) break;
        out += ReadTableNumber(window.substr(0, hash));
        p += hash + 1;
    }
    return out;
}

// ------------------------------------------------------------------ loader

namespace {

// A table file the loader could not open: why, or "non trovata" when it has
// turned readable since.
void ReportUnreadable(const std::filesystem::path& path, ITableMessages& messages) {
    std::u16string problem = TableFileProblem(path);
    if (problem.empty()) problem = MessageText(u"Tabella ", path, u" non trovata ");
    messages.Report(problem);
}

}  // namespace

bool LoadCharacterTables(const std::filesystem::path& folder, CharacterTables& tables,
                         ITableMessages& messages) {
    ResetTables(tables);
    FieldStore store;

    const auto greekPath = folder / "grecunic.tab";
    switch (LoadGreek(greekPath, tables.greek, store)) {
    case LoadResult::Missing:
        ReportUnreadable(greekPath, messages);
        // The lookups then see one empty row whose codes are 0.
        tables.greek.rows.assign(1, GreekCharRow{});
        tables.greek.lastGreekRow = 0;
        tables.greek.longestSixDot = 0;
        break;
    case LoadResult::Malformed:
        messages.Report(MessageText(u"Tabella ", greekPath, u" errata "));
        tables.BuildIndexes();
        return false;
    case LoadResult::Ok:
        break;
    }

    const auto b6Path = folder / "braille6.tab";
    if (!LoadBraille(b6Path, tables.braille6, store))
        ReportUnreadable(b6Path, messages);
    const auto dPath = folder / "dittonghi.tab";
    if (!LoadDiphthongs(dPath, tables.diphthongs, store))
        ReportUnreadable(dPath, messages);
    const auto b8Path = folder / "braille8.tab";
    if (!LoadBraille(b8Path, tables.braille8, store))
        ReportUnreadable(b8Path, messages);

    tables.BuildIndexes();
    return true;
}

std::u16string TableFileProblem(const std::filesystem::path& path) {
    int error = 0;
    FileKind kind;
    const int fd = OpenRegularFile(path.string(), error, kind);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    std::u16string reason;
    if (error == ENOENT)
        reason = u" non trovata ";
    else if (error == 0)
        reason = u" " + DecodeUtf8(NotRegularFileText(kind)) + u" ";
    else
        reason = u" illeggibile ";
    return MessageText(u"Tabella ", path, reason.c_str());
}

// ------------------------------------------------------------------ lookups

BetaCodeResult BetaCodeByUnicode(const GreekCharTable& table, std::u16string_view text) {
    if (text.empty()) return {};
    const char16_t ch = text[0];
    if (ch == u' ') return {u" ", std::nullopt};
    if (table.lastGreekRow < 0) return {};
    int r = table.rowByUnicode.empty() ? -1 : table.rowByUnicode[ch];
    if (r < 0 || r > table.lastGreekRow) return {u" ", std::nullopt};
    return {table.rows[r].betaCode, table.rows[r].name};
}

UnicodeResult UnicodeByBetaCode(const GreekCharTable& table, std::u16string_view composeKey) {
    auto it = table.rowByBetaCode.find(TrimView(composeKey));
    if (it == table.rowByBetaCode.end()) return {};
    const GreekCharRow& row = table.rows[it->second];
    return {std::u16string(1, row.unicode), row.name};
}

int CharCodeByDots(const BrailleTable& braille6, std::u16string_view pattern) {
    auto it = braille6.rowByDots.find(pattern);
    if (it == braille6.rowByDots.end()) return 0;
    return ReadTableNumber(braille6.rows[it->second].charCode);
}
