#pragma once
// The four character tables (grecunic.tab, braille6.tab, dittonghi.tab,
// braille8.tab): in-memory rows, the loader and the shared lookups.
//
// Plain C++ (no Qt). Texts are UTF-16 (std::u16string); a "code" is one
// UTF-16 code unit. Table rows count from 0. The tables are read-only after
// loading; the indexes behind the lookups are built once by the loader (or by
// BuildIndexes() for tables filled by hand, e.g. in tests).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tables/CodeMap.h"

// Capacities of the four tables.
inline constexpr int kGreekCapacity = 401;       // grecunic.tab: the letters, marks and signs of editions
inline constexpr int kBraille6Capacity = 117;    // braille6.tab
inline constexpr int kBraille8Capacity = 257;    // braille8.tab
inline constexpr int kDiphthongCapacity = 301;   // dittonghi.tab: every word-initial diphthong in both spellings
inline constexpr int kMaxFieldsPerLine = 11;
// CharCodeByDots examines the 6-dot table up to this row (the last slot, 116,
// is never examined).
inline constexpr int kLastExaminedBraille6Row = 115;

struct GreekCharRow {
    std::u16string name;          // spoken Italian name (text before "&")
    std::u16string betaCode;      // field 1: Beta Code key
    std::u16string extra1;        // field 2
    std::u16string extra2;        // field 3
    std::u16string extra3;        // field 4
    std::u16string chordCodeText; // field 5, as written
    char16_t chordCode = 0;       //   and as a number
    std::u16string spareCodeText; // field 6
    char16_t spareCode = 0;
    std::u16string unicodeText;   // field 7
    char16_t unicode = 0;         // the character's code in the Unicode pane
    std::u16string extra4;        // field 8
    std::u16string sixDotCodes;   // field 9 as written: "#945#769" or "null"
    std::u16string sixDot;        // field 9 decoded: one character per code
};

// Transparent hashing so that the indexes can be searched with string views.
struct TU16Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept {
        return std::hash<std::u16string_view>{}(s);
    }
};
struct TU16Equal {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return a == b; }
};
using TU16Index = std::unordered_map<std::u16string, int, TU16Hash, TU16Equal>;

// A prefix tree over 6-dot sequences: walking it from a position of a text
// finds, for every length, the first row whose sequence equals the text of
// that length. Nodes are numbered from 0 (the root).
struct SequenceTrie {
    struct Node {
        std::vector<std::pair<char16_t, int>> children;  // sorted by character
        int firstRow = -1;  // first row (in row order) whose sequence ends here
    };
    std::vector<Node> nodes;
    CodeMap<int> rootChild;      // child of the root per character, -1 none

    void Clear();
    void Insert(std::u16string_view sequence, int row);  // keeps the earlier row
    int Child(int node, char16_t c) const {              // -1 when none
        if (node == 0) return rootChild.empty() ? -1 : rootChild[c];
        for (const auto& p : nodes[node].children) {
            if (p.first == c) return p.second;
            if (p.first > c) break;
        }
        return -1;
    }
};

// The 6-dot form of one code, laid out so that the conversion can copy all
// four units at once and keep `length` of them: units 0..2 hold a text of up
// to kInline characters (the rest zero), unit 3 its length. A longer text
// lies in the table's sixDotPool, at the offset held in units 0..2.
struct alignas(8) SixDotSlot {
    static constexpr std::size_t kInline = 3;
    char16_t units[4] = {};

    std::size_t Length() const { return units[3]; }
    std::size_t PoolOffset() const {
        return units[0] | std::size_t{units[1]} << 16 | static_cast<std::size_t>(std::uint64_t{units[2]} << 32);
    }
    // The text, given the pool of the table the slot belongs to (not for a
    // slot that stands for its code).
    std::u16string_view Text(std::u16string_view pool) const {
        if (Length() <= kInline) return {units, Length()};
        return pool.substr(PoolOffset(), Length());
    }
    // A slot of zeros stands for its code itself (an empty text has a
    // non-zero unit 0); Self(c) is that text written out.
    bool IsSelf() const { return (units[0] | units[1] | units[2] | units[3]) == 0; }
    static constexpr SixDotSlot Self(char16_t c) { return SixDotSlot{{c, 0, 0, 1}}; }
};

// The 6-dot slots of all 65536 codes. The memory comes zeroed from the system
// (every slot stands for its code) and only the pages written or read are
// ever touched, so a program started once per file does not fill half a
// megabyte at every start.
class SixDotSlots {
public:
    SixDotSlots() = default;
    SixDotSlots(const SixDotSlots& other) { *this = other; }
    SixDotSlots(SixDotSlots&& other) noexcept : slots_(std::exchange(other.slots_, nullptr)) {}
    SixDotSlots& operator=(const SixDotSlots& other);
    SixDotSlots& operator=(SixDotSlots&& other) noexcept {
        std::swap(slots_, other.slots_);
        return *this;
    }
    ~SixDotSlots() { clear(); }

    void Reset();  // every slot stands for its code
    void clear();
    bool empty() const { return slots_ == nullptr; }
    const SixDotSlot* data() const { return slots_; }
    const SixDotSlot& operator[](char16_t c) const { return slots_[c]; }
    SixDotSlot& operator[](char16_t c) { return slots_[c]; }

private:
    SixDotSlot* slots_ = nullptr;
};

struct DiphthongRow {
    std::u16string sixDot;  // field 1; empty = unused row
    char16_t firstCode = 0;  // field 2
    char16_t secondCode = 0; // field 3
    std::u16string pair;     // firstCode followed by secondCode (2 code units)
};

struct DiphthongTable {
    std::vector<DiphthongRow> rows;  // exactly kDiphthongCapacity slots
    int loadedRows = 0;
    SequenceTrie sixDotTrie;  // non-empty sixDot -> first row
    std::size_t longestSixDot = 0;  // greatest length of a row's sixDot

    DiphthongTable();
    void BuildIndexes();
};

struct GreekCharTable {
    std::vector<GreekCharRow> rows;  // rows 0 .. lastGreekRow (size == lastGreekRow + 1)
    int lastGreekRow = -1;            // index of the last loaded row; -1 = no rows
    int longestSixDot = 0;            // greatest length of sixDot over the rows; 0 when none

    // Indexes (built by BuildIndexes; first row wins everywhere).
    CodeMap<int16_t> rowByUnicode;      // first row with that unicode, -1 none
    TU16Index rowByBetaCode;            // trimmed betaCode -> first row
    SequenceTrie sixDotTrie;           // sixDot sequences -> first row per sequence
    // What the Unicode -> 6-dot conversion writes for each code, precomputed:
    // the five fixed characters (space ' , . ;) and codes without a row stay
    // themselves, a "null" row gives a space, any other first row its sixDot.
    // A text of up to SixDotSlot::kInline characters is held in the slot;
    // a longer one is in sixDotPool. Codes above U+00FF that stay themselves
    // have a slot of zeros (SixDotSlot::IsSelf).
    SixDotSlots sixDotByUnicode;
    std::u16string sixDotPool;
    std::size_t longestSlot = 0;  // greatest length held by a slot
    // A second 6-dot text for a code: the first later row of the code whose
    // text differs and reads back as the code (a smooth breathing written
    // out, as typed inside a word), for where the first text would not.
    std::unordered_map<char16_t, std::u16string> alternativeSixDot;
    // The codes that are by themselves the whole 6-dot text of a row (a one-
    // character text), sorted: such a code, written as itself, would come
    // back as that row's character.
    std::u16string oneCharacterTexts;
    // The diphthongs as the conversion back reads them at a word start, so
    // that the conversion to 6-dot knows which breathings come back by
    // themselves. Copied from the diphthong table by CharacterTables::
    // BuildIndexes; empty for a table built alone.
    DiphthongTable wordStartDiphthongs;

    void BuildIndexes();
};

struct BrailleRow {
    std::u16string extra1;    // field 1
    std::u16string dots;      // field 2: "0"/"1" per key (6 or 8 characters)
    std::u16string extra2;    // field 3
    std::u16string charCode;  // field 4: decimal number as text
};

struct BrailleTable {
    // Always `capacity` slots; slots not filled by the file stay empty.
    std::vector<BrailleRow> rows;
    int capacity = 0;
    int loadedRows = 0;  // rows filled by the file

    TU16Index rowByDots;  // dots -> first row among rows 0..kLastExaminedBraille6Row

    explicit BrailleTable(int capacity_ = kBraille6Capacity);
    void BuildIndexes();
};

// The four tables of the program, loaded once at start. The loader empties
// them field by field (ResetTables in CharTables.cpp), so that their memory
// is reused: a field added to any of the tables is reset there too.
struct CharacterTables {
    GreekCharTable greek;                           // grecunic.tab
    BrailleTable braille6{kBraille6Capacity};       // braille6.tab
    DiphthongTable diphthongs;                      // dittonghi.tab
    BrailleTable braille8{kBraille8Capacity};       // braille8.tab

    void BuildIndexes();  // all four
};

// Receives the load messages ("Tabella <path> non trovata ", "Tabella <path> errata ").
class ITableMessages {
public:
    virtual ~ITableMessages() = default;
    virtual void Report(const std::u16string& message) = 0;
};

// Keeps the messages, for tests and for callers that show them later.
class CollectedTableMessages : public ITableMessages {
public:
    std::vector<std::u16string> messages;
    void Report(const std::u16string& message) override { messages.push_back(message); }
};

// Loads grecunic.tab, braille6.tab, dittonghi.tab, braille8.tab from `folder`
// (in that order) into `tables` (which are reset first) and builds the indexes.
// Returns false only when grecunic.tab has a non-blank line without "&", or
// has no row at all (the rows read so far stay; the other three tables stay
// empty), after reporting "Tabella <path> errata ".
// A file that cannot be read (missing, a folder, a named pipe, unreadable) is
// reported with TableFileProblem's words and leaves its table empty (a
// missing grecunic.tab leaves one empty row, lastGreekRow = 0). Only regular
// files are opened: a named pipe is never waited on.
bool LoadCharacterTables(const std::filesystem::path& folder, CharacterTables& tables,
                         ITableMessages& messages);

// Why the table file at `path` cannot be read, as the Italian message
// "Tabella <full path> non trovata " (also for a broken link), "... è una
// cartella, non un file ", "... è una pipe con nome (FIFO), non un file "
// (a socket, a device likewise) or "... illeggibile "; empty when it can be. The loader takes such a file as missing; a caller that must
// not go on without the file refuses with this message.
std::u16string TableFileProblem(const std::filesystem::path& path);

// --- Pieces of the file format, exposed for tests and for other readers ---

// Removes every code <= U+0020 from both ends.
std::u16string_view TrimView(std::u16string_view text);
std::u16string Trim(std::u16string_view text);

// Splits one line (already without its line break) into at most 11 fields;
// a tab is appended first unless `tabAlreadyAppended`. See the file format.
std::vector<std::u16string> SplitTableFields(std::u16string_view line, bool tabAlreadyAppended = false);

// Decimal number reading of the table files: leading blanks and a sign,
// digits up to the first other character, no digits = 0; low 16 bits kept.
char16_t ReadTableNumber(std::u16string_view text);

// Decodes field 9 ("#945#769" -> two characters; "null" -> one U+0000; "" -> "").
std::u16string DecodeSixDotCodes(std::u16string_view field9);

// --- Escapes: the 6-dot form of a code that has no cells of its own ---

// "#" and the four lower-case hexadecimal digits of the UTF-16 code: "#2e00".
inline constexpr char16_t kEscapeSign = u'#';
inline constexpr std::size_t kEscapeLength = 5;
// Writes the escape of `code` into `out` (kEscapeLength units).
void WriteEscape(char16_t code, char16_t* out);
std::u16string EscapeOf(char16_t code);
// The code of the escape that starts at s[i]; -1 when none starts there.
int EscapeAt(std::u16string_view s, std::size_t i);

// --- Lookups (first matching row wins) ---

// Result of BetaCodeByUnicode. `name` is what the lookup puts into
// currentCharName; std::nullopt = leave currentCharName unchanged.
struct BetaCodeResult {
    std::u16string betaCode;
    std::optional<std::u16string> name;
};
// Only the first code unit of `text` counts. " " -> " " (table not looked at).
// No match -> " "; a table without rows -> "" . Empty `text` -> "" (no name).
BetaCodeResult BetaCodeByUnicode(const GreekCharTable& table, std::u16string_view text);

// Result of UnicodeByBetaCode: `composedChars` empty = no such character.
struct UnicodeResult {
    std::u16string composedChars;
    std::optional<std::u16string> name;  // new currentCharName; nullopt = unchanged
};
// Compares the trimmed `composeKey` with the trimmed betaCode of each row.
UnicodeResult UnicodeByBetaCode(const GreekCharTable& table, std::u16string_view composeKey);

// Code of the character for a 6-dot chord pattern ("101100"), 0 = none.
// Rows 0..115 of the 6-dot table only.
int CharCodeByDots(const BrailleTable& braille6, std::u16string_view pattern);
