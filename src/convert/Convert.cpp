#include "convert/Convert.h"

#include "convert/NfcStable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr char16_t kSigma = 0x03C3;
constexpr char16_t kFinalSigma = 0x03C2;
constexpr char16_t kLoneRoughBreathing = 0x1FFE;
constexpr char16_t kCapitalSign = u'$';

// The vowels whose smooth breathing the conversion back puts on a bare vowel
// at a word start, and those bare vowels.
constexpr char16_t BareVowelOf(char16_t c) {
    switch (c) {
    case 0x1F00: return 0x03B1;
    case 0x1F08: return 0x0391;
    case 0x1F10: return 0x03B5;
    case 0x1F18: return 0x0395;
    case 0x1F30: return 0x03B9;
    case 0x1F38: return 0x0399;
    case 0x1F40: return 0x03BF;
    case 0x1F48: return 0x039F;
    case 0x1F60: return 0x03C9;
    case 0x1F68: return 0x03A9;
    case 0x1F20: return 0x03B7;
    case 0x1F28: return 0x0397;
    case 0x1F50: return 0x03C5;
    default: return 0;
    }
}

bool IsCapitalBareVowel(char16_t c) {
    return c == 0x0391 || c == 0x0395 || c == 0x0399 || c == 0x039F || c == 0x03A9 || c == 0x0397;
}

inline bool IsFixed(char16_t c) {
    return c <= u';' && (c == u' ' || c == u'\'' || c == u',' || c == u'.' || c == u';');
}

// A 6-dot character after which a word has ended: blanks and the punctuation
// that closes a word. A vowel standing alone before one of these (a numeral,
// a letter's name: "Α", "τοῦ ι,") gets no breathing on the way back.
inline bool EndsWordInSixDot(char16_t c) {
    switch (c) {
    case u' ': case u'\t': case u'\r': case u'\n': case u',': case u'.': case u';': case u'\'': case u'?':
    case 0x00B7: case 0x00BB: case 0x201D:
        return true;
    default:
        return false;
    }
}

inline bool IsDelimiterFast(char16_t c) { return c <= u';' && (IsFixed(c) || c == 0x000A || c == 0x000D); }

constexpr bool IsNeutralFast(char16_t c) {
    if (c > 0x02BC) return false;
    switch (c) {
    case 0x000A: case 0x000D: case 0x0020: case 0x0022: case 0x0027: case 0x002C: case 0x002E: case 0x003B:
    case 0x00AB: case 0x00AE: case 0x00AF: case 0x00B7: case 0x00BB:
    case 0x02BC:  // modifier letter apostrophe: elision in digital editions
        return true;
    default:
        return false;
    }
}

// The 6-dot form of one character (the character itself when it is fixed or
// has no row).
inline std::u16string_view SixDotOf(const GreekCharTable& table, const char16_t& c) {
    if (table.sixDotByUnicode.empty() || table.sixDotByUnicode[c].IsSelf()) return {&c, 1};
    return table.sixDotByUnicode[c].Text(table.sixDotPool);
}

void AppendSixDot(const GreekCharTable& table, char16_t c, std::u16string& out) { out += SixDotOf(table, c); }

// What a code does to the Unicode -> 6-dot conversion, one byte per code.
// The low two bits tell the loop to look closer (bit 0 outside a passage, bit
// 1 inside one); the next two whether the code opens a passage (outside) or
// closes it (inside); the last one that NFC may change the row.
constexpr unsigned kLookOutside = 1;
constexpr unsigned kLookInside = 2;
constexpr unsigned kPassageShift = 2;
constexpr unsigned kOpensPassage = 1 << kPassageShift;   // below the threshold and not neutral
constexpr unsigned kClosesPassage = 2 << kPassageShift;  // above the threshold and not passage-keeping
constexpr unsigned kMayChangeUnderNfc = 16;              // not NFC-stable: the row needs a full NFC check
constexpr unsigned kSmoothVowel = 32;                    // ἀ ... Ὠ: the smooth breathing may need writing out

// Unit 3 of a slot read as one 64-bit number.
inline std::size_t LengthOfSlotBits(std::uint64_t units) {
    static_assert(sizeof(SixDotSlot) == sizeof(std::uint64_t));
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(units >> 48);
    } else {
        return static_cast<std::size_t>(units & 0xFFFF);
    }
}

constexpr bool IsPassageKeepingFast(char16_t c) { return c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x2026; }

// Constant data: a program started once per file finds it ready, and reads
// only the pages of the codes its text holds.
constexpr std::array<unsigned char, 0x10000> kCodeClasses = [] {
    std::array<unsigned char, 0x10000> bits{};
    for (std::uint32_t code = 0; code < 0x10000; ++code) {
        const auto c = static_cast<char16_t>(code);
        unsigned b = 0;
        if (c < kGreekThreshold && !IsNeutralFast(c)) b |= kOpensPassage | kLookOutside;
        if (c > kGreekThreshold && !IsPassageKeepingFast(c)) b |= kClosesPassage | kLookInside;
        if (!IsNfcStableCode(c)) b |= kMayChangeUnderNfc | kLookOutside | kLookInside;
        if (BareVowelOf(c)) b |= kSmoothVowel | kLookOutside | kLookInside;
        bits[code] = static_cast<unsigned char>(b);
    }
    return bits;
}();

const unsigned char* CodeClasses() { return kCodeClasses.data(); }

// First diphthong row (in row order) whose sixDot starts s at i0; -1 none.
int FindDiphthong(const DiphthongTable& d, std::u16string_view s, std::size_t i0) {
    const SequenceTrie& trie = d.sixDotTrie;
    if (trie.nodes.empty()) return -1;
    int best = -1, node = 0;
    for (std::size_t k = i0; k < s.size(); ++k) {
        node = trie.Child(node, s[k]);
        if (node < 0) break;
        const int r = trie.nodes[node].firstRow;
        if (r >= 0 && (best < 0 || r < best)) best = r;
    }
    return best;
}


// Whether `written` (a row's 6-dot text so far, not trimmed) ends where the
// conversion back sees a word start: nothing but blanks before, or a space.
// A row whose last character is a hyphen: a word broken across two rows.
bool EndsWithHyphen(std::u16string_view row) {
    const std::u16string_view t = TrimView(row);
    return !t.empty() && t.back() == u'-';
}

bool EndsAtWordStart(std::u16string_view written) {
    if (written.empty() || written.back() == u' ') return true;
    return written.back() <= u' ' && TrimView(written).empty();
}

// The 6-dot text for row[i], a vowel with a bare smooth breathing (ἀ ... Ὠ),
// given `written`, the row's 6-dot text before it. Its usual text is the
// bare vowel's, which comes back with the breathing only where the conversion
// back puts it by itself: on a word's first vowel that starts no diphthong,
// is not the whole word and is not a capital followed by another capital, or
// on the second vowel of a word-initial diphthong. Anywhere else the breathing is written out, with
// the table's alternative text for the vowel.
std::u16string_view SmoothVowelText(const GreekCharTable& t, std::u16string_view written, std::u16string_view row,
                                    std::size_t i, bool rowContinuesWord) {
    const char16_t c = row[i];
    const std::u16string_view usual = SixDotOf(t, row[i]);
    const char16_t bare = BareVowelOf(c);
    if (usual != SixDotOf(t, bare)) return usual;  // the table writes the breathing already
    // Looked up only where the usual text will not do (seldom).
    const auto alternative = [&]() -> std::u16string_view {
        const auto a = t.alternativeSixDot.find(c);
        return a == t.alternativeSixDot.end() ? usual : std::u16string_view(a->second);
    };

    const DiphthongTable& d = t.wordStartDiphthongs;
    // What the conversion back reads at a word start: the 6-dot text from
    // `from` on, made of the texts of the row's characters from `first` on.
    // The first diphthong row (in row order) whose text starts there, as
    // FindDiphthong finds it, walking the texts only as far as the
    // diphthongs' prefix tree goes (and no further than the longest one).
    constexpr std::size_t kMaxLook = 32;
    const std::size_t look = std::min(kMaxLook, d.longestSixDot);
    const SequenceTrie& trie = d.sixDotTrie;
    const auto diphthongAt = [&](std::size_t first) -> int {
        if (trie.nodes.empty()) return -1;
        int best = -1, node = 0;
        std::size_t n = 0;
        for (std::size_t k = first; k < row.size(); ++k)
            for (char16_t x : SixDotOf(t, row[k])) {
                if (n++ == look) return best;
                node = trie.Child(node, x);
                if (node < 0) return best;
                const int r = trie.nodes[node].firstRow;
                if (r >= 0 && (best < 0 || r < best)) best = r;
            }
        return best;
    };
    const auto isPair = [&](int r, std::size_t first) {
        if (r < 0) return false;
        const DiphthongRow& row2 = d.rows[r];
        return row2.pair.size() == 2 && row2.pair[0] == row[first] && row2.pair[1] == row[first + 1] &&
               row2.sixDot.size() == SixDotOf(t, row[first]).size() + SixDotOf(t, row[first + 1]).size();
    };

    // A row that carries on a word broken by a hyphen does not start one.
    const auto atWordStart = [&](std::u16string_view before) {
        return EndsAtWordStart(before) && !(rowContinuesWord && TrimView(before).empty());
    };
    bool comesBack;
    if (atWordStart(written)) {
        // A word of one letter comes back without a breathing, so ἀ alone
        // writes its breathing out.
        // (A passage opening after it puts a space there.)
        if (i + 1 == row.size()) return alternative();
        if (row[i + 1] < kGreekThreshold && !IsNeutralFast(row[i + 1])) return alternative();
        if (const std::u16string_view next = SixDotOf(t, row[i + 1]); !next.empty() && EndsWordInSixDot(next[0]))
            return alternative();
        if (IsCapitalBareVowel(bare) && i + 1 < row.size()) {
            const std::u16string_view next = SixDotOf(t, row[i + 1]);
            if (!next.empty() && next[0] == kCapitalSign) return alternative();
        }
        const int r = diphthongAt(i);
        comesBack = r < 0 || (i + 1 < row.size() && isPair(r, i));
    } else {
        // The second vowel of a diphthong that starts the word.
        comesBack = false;
        if (i > 0) {
            const std::u16string_view previous = SixDotOf(t, row[i - 1]);
            if (written.size() >= previous.size() && written.substr(written.size() - previous.size()) == previous &&
                atWordStart(written.substr(0, written.size() - previous.size())))
                comesBack = isPair(diphthongAt(i - 1), i - 1);
        }
    }
    return comesBack ? usual : alternative();
}

// Writes the 6-dot form of rows into a buffer that is reused row after row
// (the caller's, so that it may outlive the writer). Needs the table's indexes.
class SixDotWriter {
public:
    SixDotWriter(const GreekCharTable& table, std::u16string& buffer)
        : table_(table),
          buffer_(buffer),
          slots_(table.sixDotByUnicode.data()),
          pool_(table.sixDotPool.data()),
          classes_(CodeClasses()),
          perChar_(kOpeningMarker.size() +
                   std::max<std::size_t>(table.longestSlot, static_cast<std::size_t>(table.longestSixDot))) {}

    // Appends the 6-dot form of `row` (already NFC, or to be checked by the
    // caller), opening and closing passages as its codes ask; `inPassage`
    // runs through. Returns the classes of the row's codes, OR-ed.
    [[gnu::always_inline]] unsigned Convert(std::u16string_view row, bool& inPassage) {
        // Locals, so that the copies into the buffer need not reload them.
        const SixDotSlot* const slots = slots_;
        const char16_t* const pool = pool_;
        const unsigned char* const classes = classes_;
        unsigned seen = 0;
        // kLookOutside outside a passage, kLookInside inside one; shifted by
        // kPassageShift it is the bit that opens or closes a passage.
        unsigned look = inPassage ? kLookInside : kLookOutside;
        char16_t* w = nullptr;
        const auto copy = [&](char16_t c) {
            std::uint64_t units;  // the slot in one register
            std::memcpy(&units, slots[c].units, sizeof units);
            if (units == 0) [[unlikely]] {  // the code stands for itself
                const SixDotSlot self = SixDotSlot::Self(c);
                std::memcpy(&units, self.units, sizeof units);
            }
            std::memcpy(w, &units, sizeof units);
            const std::size_t len = LengthOfSlotBits(units);
            if (len > SixDotSlot::kInline) [[unlikely]] {
                std::memcpy(w, pool + slots[c].PoolOffset(), len * sizeof(char16_t));
            }
            w += len;
        };
        const auto step = [&](const char16_t* at) {
            const char16_t c = *at;
            const unsigned k = classes[c];
            if (k & look) {  // a passage opens or closes, a vowel's breathing may need writing, or an NFC check is due
                seen |= k;
                if (k & (look << kPassageShift)) {
                    const char16_t* m = look == kLookInside ? kClosingMarker.data() : kOpeningMarker.data();
                    w[0] = m[0];
                    w[1] = m[1];
                    w[2] = m[2];
                    w += 3;
                    look ^= kLookOutside | kLookInside;
                }
                if (k & kSmoothVowel) [[unlikely]] {
                    const std::u16string_view text =
                        SmoothVowelText(table_, std::u16string_view(buffer_.data(), static_cast<std::size_t>(w - buffer_.data())),
                                        row, static_cast<std::size_t>(at - row.data()), rowContinuesWord_);
                    std::copy(text.begin(), text.end(), w);
                    w += text.size();
                    return;
                }
            }
            copy(c);
        };
        const char16_t* p = row.data();
        const char16_t* const rowEnd = p + row.size();
        while (p != rowEnd) {
            // Room is made a chunk at a time: a marker and the longest
            // sequence per code, and the whole slot copied for the last one.
            const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(rowEnd - p), kChunk);
            w = Room(chunk * perChar_);
            const char16_t* const chunkEnd = p + chunk;
            // Two codes at a time: when neither asks for a closer look (nearly
            // always), both are just copied.
            for (; chunkEnd - p >= 2; p += 2) {
                const char16_t c0 = p[0], c1 = p[1];
                if ((classes[c0] | classes[c1]) & look) [[unlikely]] {
                    step(p);
                    step(p + 1);
                } else {
                    copy(c0);
                    copy(c1);
                }
            }
            if (p != chunkEnd) step(p++);
            used_ = static_cast<std::size_t>(w - buffer_.data());
        }
        inPassage = look == kLookInside;
        return seen;
    }

    void Put(std::u16string_view text) {
        std::copy(text.begin(), text.end(), Room(text.size()));
        used_ += text.size();
    }

    // The row written so far without the codes <= U+0020 at both ends.
    std::u16string Trimmed() const {
        const char16_t* b = buffer_.data();
        const char16_t* e = b + used_;
        while (b != e && *b <= u' ') ++b;
        while (e != b && e[-1] <= u' ') --e;
        return std::u16string(b, e);
    }

    void Clear() { used_ = 0; }
    std::size_t Used() const { return used_; }

    // Whether the next row carries on a word that a hyphen broke at the end
    // of the last row that was not blank.
    void SetRowContinuesWord(bool continues) { rowContinuesWord_ = continues; }

private:
    static constexpr std::size_t kChunk = 4096;
    static_assert(kOpeningMarker.size() == 3 && kClosingMarker.size() == 3);

    // Room for `count` more characters (and a whole slot copied after
    // them); where they go.
    char16_t* Room(std::size_t count) {
        const std::size_t need = used_ + count + std::size(SixDotSlot{}.units);
        if (buffer_.size() < need) [[unlikely]] Grow(need);
        return buffer_.data() + used_;
    }
    [[gnu::noinline]] void Grow(std::size_t need) { buffer_.resize(std::max(need, buffer_.size() * 2)); }

    const GreekCharTable& table_;
    std::u16string& buffer_;
    const SixDotSlot* slots_;
    const char16_t* pool_;
    const unsigned char* classes_;
    std::size_t perChar_;
    bool rowContinuesWord_ = false;
    std::size_t used_ = 0;
};

void TrimInPlace(std::u16string& s) {
    std::u16string_view t = TrimView(s);
    if (t.size() == s.size()) return;
    const std::size_t start = static_cast<std::size_t>(t.data() - s.data());
    s = std::u16string(s.substr(start, t.size()));
}

bool IsMarkerAt(std::u16string_view s, std::size_t i0) {  // 0-based
    return i0 + 1 < s.size() && s[i0] == u'\\' && s[i0 + 1] == u'\\';
}

bool IsWordStart(std::u16string_view s, std::size_t i0) { return i0 == 0 || s[i0 - 1] == u' '; }

}  // namespace

// ------------------------------------------------------------------ Unicode -> 6-dot

bool IsNeutral(char16_t c) { return IsNeutralFast(c); }

bool IsPassageKeeping(char16_t c) { return IsPassageKeepingFast(c); }

std::u16string SixDotByUnicode(const GreekCharTable& table, char16_t c) {
    std::u16string out;
    AppendSixDot(table, c, out);
    return out;
}

std::u16string SixDotRow(const GreekCharTable& table, std::u16string_view row,
                         std::optional<std::u16string_view> nextRow, SixDotState& state) {
    if (row.empty() || table.sixDotByUnicode.empty()) return {};  // no indexes: nothing to convert with
    // One buffer per thread for the row-by-row callers; none kept that is huge.
    thread_local std::u16string buffer;
    struct HugeBufferRelease {
        std::u16string& b;
        ~HugeBufferRelease() {
            if (b.size() > (std::size_t{1} << 20)) std::u16string().swap(b);
        }
    } dropHuge{buffer};
    SixDotWriter writer(table, buffer);
    writer.SetRowContinuesWord(state.wordRunsOn);
    bool inPassage = state.inLatinPassage;
    writer.Convert(row, inPassage);
    if (inPassage && (!nextRow || nextRow->empty() || (*nextRow)[0] > kGreekThreshold)) {
        writer.Put(kClosingMarker);
        inPassage = false;
    }
    state.inLatinPassage = inPassage;
    std::u16string written = writer.Trimmed();
    if (!written.empty()) state.wordRunsOn = EndsWithHyphen(row);
    return written;
}

std::optional<Rows> SixDotByUnicode(const GreekCharTable& table, const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    Rows out;
    if (table.sixDotByUnicode.empty()) {  // no indexes: nothing to convert with
        out.resize(rows.size());
        return out;
    }
    out.reserve(rows.size());
    std::u16string buffer;
    SixDotWriter writer(table, buffer);
    bool inPassage = false;
    // Rows are converted as they are and checked for NFC on the way: only a
    // row holding a code that NFC may change is checked in full, and only a
    // row that is not in NFC is normalised and converted again. The NFC form
    // of the following row, when it had to be known early (for its first
    // code), is kept in `ahead`.
    std::u16string current, ahead;
    std::size_t aheadIndex = rows.size();  // none
    bool aheadNormalised = false;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        std::u16string_view row = rows[j];
        const bool checked = aheadIndex == j;
        if (checked && aheadNormalised) {
            current.swap(ahead);
            row = current;
        }
        if (!row.empty()) {
            const bool passageBefore = inPassage;
            const unsigned seen = writer.Convert(row, inPassage);
            if (!checked && (seen & kMayChangeUnderNfc) && !IsNfc(row)) {
                current = NormalizeNfc(row);
                row = current;
                inPassage = passageBefore;
                writer.Clear();
                writer.Convert(row, inPassage);
            }
            if (inPassage) {
                bool close = j + 1 == rows.size() || rows[j + 1].empty();
                if (!close) {
                    const std::u16string& next = rows[j + 1];
                    aheadIndex = j + 1;
                    aheadNormalised = !IsNfc(next);
                    if (aheadNormalised) ahead = NormalizeNfc(next);
                    close = (aheadNormalised ? ahead : next)[0] > kGreekThreshold;
                }
                if (close) {
                    writer.Put(kClosingMarker);
                    inPassage = false;
                }
            }
        }
        out.push_back(writer.Trimmed());
        writer.Clear();
        if (!out.back().empty()) writer.SetRowContinuesWord(EndsWithHyphen(row));
    }
    return out;
}

std::u16string_view SixDotRowStream::Finished(std::optional<std::u16string_view> next) {
    std::u16string& b = buffers_[pending_];
    std::size_t& used = used_[pending_];
    if (inPassage_) {
        // Closed unless the next row, as NFC, goes on with non-Greek codes.
        bool close = !next || next->empty();
        if (!close) close = (IsNfc(*next) ? (*next)[0] : NormalizeNfc(*next)[0]) > kGreekThreshold;
        if (close) {
            if (b.size() < used + kClosingMarker.size()) b.resize(used + kClosingMarker.size());
            std::copy(kClosingMarker.begin(), kClosingMarker.end(), b.begin() + static_cast<std::ptrdiff_t>(used));
            used += kClosingMarker.size();
            inPassage_ = false;
        }
    }
    return TrimView(std::u16string_view(b.data(), used));
}

std::optional<std::u16string_view> SixDotRowStream::Push(std::u16string_view row) {
    std::optional<std::u16string_view> done;
    if (pending_ >= 0) {
        done = Finished(row);
        // A row that wrote something and ended with a hyphen: this one
        // carries on its last word.
        if (!done->empty()) rowContinuesWord_ = pendingEndsWithHyphen_;
    }
    const int next = pending_ == 0 ? 1 : 0;
    used_[next] = 0;
    // An empty row, or a table without indexes, gives an empty text and
    // leaves the passage as it was.
    if (!row.empty() && !table_.sixDotByUnicode.empty()) {
        SixDotWriter writer(table_, buffers_[next]);
        writer.SetRowContinuesWord(rowContinuesWord_);
        bool inPassage = inPassage_;
        const unsigned seen = writer.Convert(row, inPassage);
        if ((seen & kMayChangeUnderNfc) && !IsNfc(row)) {
            normalised_ = NormalizeNfc(row);
            row = normalised_;
            writer.Clear();
            inPassage = inPassage_;
            writer.Convert(row, inPassage);
        }
        inPassage_ = inPassage;
        used_[next] = writer.Used();
        pendingEndsWithHyphen_ = EndsWithHyphen(row);
    }
    pending_ = next;
    return done;
}

std::optional<std::u16string_view> SixDotRowStream::Finish() {
    if (pending_ < 0) return std::nullopt;
    const std::u16string_view last = Finished(std::nullopt);
    pending_ = -1;
    return last;
}

// ------------------------------------------------------------------ 6-dot -> Unicode

char16_t WordInitialSmoothBreathing(char16_t c) {
    switch (c) {
    case 0x03B1: return 0x1F00;
    case 0x0391: return 0x1F08;
    case 0x03B5: return 0x1F10;
    case 0x0395: return 0x1F18;
    case 0x03B9: return 0x1F30;
    case 0x0399: return 0x1F38;
    case 0x03BF: return 0x1F40;
    case 0x039F: return 0x1F48;
    case 0x03C9: return 0x1F60;
    case 0x03A9: return 0x1F68;
    case 0x03B7: return 0x1F20;
    case 0x0397: return 0x1F28;
    case 0x03C5: return 0x1F50;
    default: return 0;
    }
}

bool IsSixDotDelimiter(char16_t c) { return IsDelimiterFast(c); }

SixDotMatch MatchSixDotAt(const CharacterTables& tables, std::u16string_view s, int pos, int tryLength,
                           bool inLatinPassage) {
    if (pos < 1 || static_cast<std::size_t>(pos) > s.size()) return {};
    const std::size_t i0 = static_cast<std::size_t>(pos - 1);
    const char16_t c = s[i0];
    if (IsSixDotDelimiter(c) || inLatinPassage) return {MatchKind::Delimiter, std::u16string(1, c), 1};
    if (IsWordStart(s, i0)) {
        const int d = FindDiphthong(tables.diphthongs, s, i0);
        if (d >= 0) {
            const DiphthongRow& row = tables.diphthongs.rows[d];
            return {MatchKind::Diphthong, row.pair, static_cast<int>(row.sixDot.size())};
        }
    }
    const GreekCharTable& g = tables.greek;
    if (tryLength < 1 || i0 + static_cast<std::size_t>(tryLength) > s.size() || g.sixDotTrie.nodes.empty()) return {};
    int node = 0;
    for (int k = 0; k < tryLength && node >= 0; ++k) node = g.sixDotTrie.Child(node, s[i0 + k]);
    if (node < 0) return {};
    const int r = g.sixDotTrie.nodes[node].firstRow;
    if (r < 0 || r > g.lastGreekRow) return {};
    const char16_t x = (tryLength == 1 && c == u'h') ? kLoneRoughBreathing : g.rows[r].unicode;
    return {MatchKind::Character, std::u16string(1, x), tryLength};
}

std::u16string UnicodeRow(const CharacterTables& tables, std::u16string_view row, UnicodeState& state) {
    if (row.empty()) return {};
    const GreekCharTable& g = tables.greek;
    const SequenceTrie& trie = g.sixDotTrie;
    std::u16string s;
    s.reserve(row.size() + 1);
    s.assign(row);
    s += u' ';
    const std::size_t len = s.size();
    const int longest = g.longestSixDot;
    std::u16string out;
    out.reserve(row.size());

    // After a row ending with a hyphen the row's first word carries on the
    // broken one: no diphthong and no breathing of a word start there.
    const bool rowContinuesWord = state.previous == u'-';
    const auto wordStartAt = [&](std::size_t i) {
        return IsWordStart(s, i) && !(rowContinuesWord && TrimView(out).empty());
    };
    std::size_t i0 = 0;  // pos - 1
    int tryLength = longest;
    while (i0 < len && tryLength >= 1) {
        if (IsMarkerAt(s, i0)) {
            // The space on the marker's outer side is the conversion's own
            // (it writes " \\" and "\\ "): dropped, so that a passage comes
            // back as it was.
            const bool opening = !state.inLatinPassage;
            state.inLatinPassage = opening;
            if (opening && i0 > 0 && s[i0 - 1] == u' ' && !out.empty() && out.back() == u' ') out.pop_back();
            i0 += 2;
            if (!opening && i0 < len && s[i0] == u' ') ++i0;
            if (i0 >= len) break;
        }
        const char16_t c = s[i0];
        char16_t x;
        bool delimiter = false;
        int advance = 1;
        if (IsDelimiterFast(c) || state.inLatinPassage) {
            x = c;
            delimiter = true;
        } else {
            if (wordStartAt(i0)) {
                const int d = FindDiphthong(tables.diphthongs, s, i0);
                if (d >= 0) {
                    const DiphthongRow& drow = tables.diphthongs.rows[d];
                    out += drow.pair;
                    i0 += drow.sixDot.size();
                    tryLength = longest;
                    continue;
                }
            }
            // The longest sequence of at most tryLength characters that a row
            // has, first row within one length.
            int bestRow = -1, bestLen = 0;
            if (!trie.nodes.empty()) {
                int node = 0;
                for (int k = 0; k < tryLength && i0 + k < len; ++k) {
                    node = trie.Child(node, s[i0 + k]);
                    if (node < 0) break;
                    const int r = trie.nodes[node].firstRow;
                    if (r >= 0 && r <= g.lastGreekRow) {
                        bestRow = r;
                        bestLen = k + 1;
                    }
                }
            }
            if (bestLen != tryLength) {
                // No sequence of exactly tryLength characters here. The rules
                // shorten tryLength one step at a time, testing for a marker at
                // each step; a marker can stand here only right after another
                // one was skipped, and then the steps are taken one by one.
                bool unrowed = false;
                if (IsMarkerAt(s, i0) || bestRow < 0) {
                    const bool stepwise = IsMarkerAt(s, i0);
                    if (stepwise) {
                        --tryLength;
                    } else {
                        tryLength = 0;
                    }
                    if (tryLength == 0) {
                        tryLength = longest;
                        // The character matches nothing: a Greek one (or any
                        // above the threshold) is copied as it is, as the
                        // conversion to 6-dot copied it; any other is dropped.
                        if (c <= kGreekThreshold) {
                            ++i0;
                            continue;
                        }
                        unrowed = true;
                    } else {
                        continue;
                    }
                } else {
                    tryLength = bestLen;
                }
                if (unrowed) {
                    x = c;
                } else {
                    x = (tryLength == 1 && c == u'h') ? kLoneRoughBreathing : g.rows[bestRow].unicode;
                    advance = tryLength;
                }
            } else {
                x = (tryLength == 1 && c == u'h') ? kLoneRoughBreathing : g.rows[bestRow].unicode;
                advance = tryLength;
            }
        }
        if (delimiter && state.previous == kSigma && !out.empty()) out.back() = kFinalSigma;
        if (wordStartAt(i0)) {
            // No breathing on a capital followed by another capital (a word
            // in capitals, ΑΘΗΝΑΙ, has none), nor on a vowel that is a word
            // by itself (a numeral or a letter's name: "Α", "τοῦ ι,").
            const std::size_t after = i0 + static_cast<std::size_t>(advance);
            const bool capitals = IsCapitalBareVowel(x) && after < len && s[after] == kCapitalSign;
            const bool alone = after >= len || EndsWordInSixDot(s[after]);
            if (const char16_t t = WordInitialSmoothBreathing(x); t && !capitals && !alone) x = t;
        }
        out += x;
        state.previous = x;
        tryLength = longest;
        i0 += static_cast<std::size_t>(advance);
    }
    TrimInPlace(out);
    return out;
}

Rows UnicodeBySixDot(const CharacterTables& tables, const Rows& rows, UnicodeMode mode) {
    if (mode == UnicodeMode::ItalianCopy) return rows;
    Rows out;
    out.reserve(rows.size());
    UnicodeState state;
    for (const auto& r : rows) out.push_back(UnicodeRow(tables, r, state));
    return out;
}

// ------------------------------------------------------------------ rows and texts

Rows SplitLines(std::u16string_view text) {
    Rows rows;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            rows.emplace_back(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) rows.emplace_back(text.substr(start));
    return rows;
}

std::u16string JoinLines(const Rows& rows, std::u16string_view lineBreak) {
    std::size_t total = 0;
    for (const auto& r : rows) total += r.size() + lineBreak.size();
    std::u16string out;
    out.reserve(total);
    for (const auto& r : rows) {
        out += r;
        out += lineBreak;
    }
    return out;
}
