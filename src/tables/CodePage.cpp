#include "tables/CodePage.h"

#include "tables/CodeMap.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; every other byte is the Unicode
// character of the same value. A byte that the code page leaves undefined
// (0x81 0x8D 0x8F 0x90 0x9D) keeps its own value, as Windows does.
constexpr char16_t kHighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of a UTF-8 sequence of one to three bytes by its first byte, for
// the leads whose every well-formed sequence is a valid character: ASCII,
// C2..DF, E1..EC and EE..EF (E0 and ED need a look at the next byte); 0 for
// the rest.
constexpr std::array<unsigned char, 256> kShortSequenceLength = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE1 && b <= 0xEF && b != 0xED ? 3 : 0;
    return t;
}();

// The byte of each code up to U+00FF, -1 for the C1 controls that the code
// page puts other characters in the place of (it keeps the five it leaves
// undefined). Constant, so that the loop below reads it without reloading
// anything: the 6-dot text is made of these codes nearly always.
constexpr std::array<std::int16_t, 256> kLatin1Byte = [] {
    std::array<std::int16_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) t[c] = static_cast<std::int16_t>(c);
    for (unsigned b = 0x80; b < 0xA0; ++b)
        if (kHighHalf[b - 0x80] != b) t[b] = -1;
    return t;
}();

// The code page's 256 characters and the way back, built once.
struct Cp1252Maps {
    std::array<char16_t, 256> toUnicode{};
    CodeMap<std::int16_t> toByte;  // the way back, -1 for none

    // The byte for `c`, or -1 when the code page has none.
    int ToByte(char16_t c) const { return toByte[c]; }

    Cp1252Maps() {
        toByte.Reset(-1);
        for (unsigned b = 0; b < 256; ++b) {
            const char16_t c = b >= 0x80 && b < 0xA0 ? kHighHalf[b - 0x80] : static_cast<char16_t>(b);
            toUnicode[b] = c;
            toByte.Set(c, static_cast<std::int16_t>(b));
        }
    }
};

const Cp1252Maps& Cp1252() {
    static const Cp1252Maps table;
    return table;
}

void AppendLe(std::u16string& out, const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
}

}  // namespace

std::u16string DecodeWindows1252(std::string_view bytes) {
    std::u16string out;
    AppendFromWindows1252(bytes, out);
    return out;
}

void AppendFromWindows1252(std::string_view bytes, std::u16string& out) {
    const Cp1252Maps& cp = Cp1252();
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t* w = out.data() + start;
    for (std::size_t i = 0; i < bytes.size(); ++i) w[i] = cp.toUnicode[static_cast<unsigned char>(bytes[i])];
}

std::string EncodeWindows1252(std::u16string_view text) {
    std::string out;
    AppendWindows1252(text, out);
    return out;
}

Windows1252Loss AppendWindows1252(std::u16string_view text, std::string& out) {
    const Cp1252Maps& cp = Cp1252();
    Windows1252Loss loss;
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* w = out.data() + start;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
#if defined(__SSE2__)
        // Eight codes at a time where they are all their own bytes (below
        // U+0100 and outside U+0080..U+009F, whose places the code page
        // gives to other characters); eight one by one where they are not.
        if (i + 8 <= n) {
            const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i below100 =
                _mm_cmpeq_epi16(_mm_and_si128(codes, _mm_set1_epi16(static_cast<short>(0xFF00))), _mm_setzero_si128());
            const __m128i c1 = _mm_cmpeq_epi16(_mm_and_si128(codes, _mm_set1_epi16(static_cast<short>(0xFFE0))),
                                               _mm_set1_epi16(0x80));
            if (_mm_movemask_epi8(_mm_andnot_si128(c1, below100)) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_packus_epi16(codes, codes));
                w += 8;
                i += 8;
                continue;
            }
        }
        const std::size_t end = std::min(n, i + 8);
#else
        const std::size_t end = n;
#endif
        for (; i < end; ++i) {
            const char16_t c = text[i];
            const int b = c < 0x100 ? kLatin1Byte[c] : cp.ToByte(c);
            if (b >= 0) [[likely]] {
                *w++ = static_cast<char>(b);
                continue;
            }
            *w++ = '?';
            char32_t lost = c;
            // A surrogate pair is one character: one "?".
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                lost = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
            if (loss.count++ == 0) loss.first = lost;
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return loss;
}

Windows1252Loss FindWindows1252Loss(std::u16string_view text) {
    std::string scratch;
    return AppendWindows1252(text, scratch);
}

bool IsWindows1252Representable(std::u16string_view text) {
    const Cp1252Maps& cp = Cp1252();
    for (char16_t c : text)
        if (c >= 0x80 && cp.ToByte(c) < 0) return false;
    return true;
}

std::u16string CharacterInMessage(char32_t c) {
    std::u16string shown;
    if (c >= 0x10000) {
        shown += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        shown += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else if (c >= 0x20 && (c < 0xD800 || c > 0xDFFF)) {
        shown += static_cast<char16_t>(c);
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    std::u16string name = shown.empty() ? std::u16string() : u"\"" + shown + u"\" (";
    for (const char* p = code; *p; ++p) name += static_cast<char16_t>(*p);
    if (!shown.empty()) name += u')';
    return name;
}

std::u16string Windows1252LossMessage(const Windows1252Loss& loss) {
    if (loss.count == 0) return {};
    const std::u16string name = CharacterInMessage(loss.first);
    std::u16string count;
    for (const char c : std::to_string(loss.count)) count += static_cast<char16_t>(c);
    if (loss.count == 1)
        return u"1 carattere non \u00e8 rappresentabile in Windows-1252 e diventa \"?\": " + name + u".";
    return count + u" caratteri non sono rappresentabili in Windows-1252 e diventano \"?\"; il primo \u00e8 " + name +
           u".";
}

#if defined(__SSE2__)
namespace {

// Decodes blocks of 16 bytes while they hold only well-formed sequences of
// one to three bytes (the leads of kShortSequenceLength), and stops at the
// first block that holds anything else, for the caller to decode one
// sequence at a time. All of a block is classified and checked at once and
// every place's code computed as if a sequence started there; then the
// codes at the places where sequences start are kept. No character waits
// for the length of the one before it, as in a one-by-one decoder: that
// wait, and the branches on the length (Greek mixes two- and three-byte
// letters), are most of the time of decoding Greek. `i` must be where a
// sequence starts (or a byte the caller then takes as malformed). Returns
// the new read place; `w` moves on.
std::size_t DecodeUtf8Blocks(const unsigned char* data, std::size_t i, std::size_t n, char16_t*& w) {
    const __m128i zero = _mm_setzero_si128();
    const auto bytes = [](int v) { return _mm_set1_epi8(static_cast<char>(v)); };
    const auto words = [](int v) { return _mm_set1_epi16(static_cast<short>(v)); };
    alignas(16) char16_t codes[16];
    // A block reads the two bytes after it: a sequence that starts at its
    // end is finished by the next block.
    while (i + 18 <= n) {
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(b0) == 0) {  // all ASCII
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(b0, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(b0, zero));
            w += 16;
            i += 16;
            continue;
        }
        // As signed bytes: ASCII >= 0, continuation 0x80..0xBF below 0xC0,
        // two-byte leads 0xC2..0xDF, three-byte leads 0xE1..0xEF but 0xED.
        const __m128i ascii = _mm_cmpgt_epi8(b0, bytes(-1));
        const __m128i continuation = _mm_cmplt_epi8(b0, bytes(0xC0));
        const __m128i lead2 = _mm_and_si128(_mm_cmpgt_epi8(b0, bytes(0xC1)), _mm_cmplt_epi8(b0, bytes(0xE0)));
        const __m128i lead3 = _mm_andnot_si128(_mm_cmpeq_epi8(b0, bytes(0xED)),
                                               _mm_and_si128(_mm_cmpgt_epi8(b0, bytes(0xE0)), _mm_cmplt_epi8(b0, bytes(0xF0))));
        const __m128i lead = _mm_or_si128(lead2, lead3);
        const __m128i known = _mm_or_si128(_mm_or_si128(ascii, continuation), lead);
        // Continuation bytes exactly where the block's own leads want them
        // (the block starts a sequence: nothing before it wants one).
        const __m128i wanted = _mm_or_si128(_mm_slli_si128(lead, 1), _mm_slli_si128(lead3, 2));
        if (_mm_movemask_epi8(_mm_and_si128(known, _mm_cmpeq_epi8(continuation, wanted))) != 0xFFFF) return i;

        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 2));
        const auto decode = [&](__m128i first, __m128i second, __m128i third, __m128i is2, __m128i is3,
                                __m128i isAscii) {
            const __m128i tail1 = _mm_and_si128(second, words(0x3F));
            const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(first, words(0x1F)), 6), tail1);
            const __m128i three =
                _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(first, words(0x0F)), 12), _mm_slli_epi16(tail1, 6)),
                             _mm_and_si128(third, words(0x3F)));
            return _mm_or_si128(_mm_or_si128(_mm_and_si128(isAscii, first), _mm_and_si128(is2, two)),
                                _mm_and_si128(is3, three));
        };
        _mm_store_si128(reinterpret_cast<__m128i*>(codes),
                        decode(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero), _mm_unpacklo_epi8(b2, zero),
                               _mm_unpacklo_epi8(lead2, lead2), _mm_unpacklo_epi8(lead3, lead3),
                               _mm_unpacklo_epi8(ascii, ascii)));
        _mm_store_si128(reinterpret_cast<__m128i*>(codes + 8),
                        decode(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero), _mm_unpackhi_epi8(b2, zero),
                               _mm_unpackhi_epi8(lead2, lead2), _mm_unpackhi_epi8(lead3, lead3),
                               _mm_unpackhi_epi8(ascii, ascii)));

        // A sequence that starts in the last two bytes and runs past the
        // block is left to the next one.
        const unsigned leads3 = static_cast<unsigned>(_mm_movemask_epi8(lead3));
        const unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(lead));
        const unsigned end = (leads3 >> 14) & 1 ? 14 : (leads >> 15) & 1 ? 15 : 16;
        const unsigned starts = ~static_cast<unsigned>(_mm_movemask_epi8(continuation)) & ((1u << end) - 1);
        // Every place written, the pointer moved only past starts: no branch
        // on how many characters the block holds.
        for (unsigned k = 0; k < 16; ++k) {
            *w = codes[k];
            w += (starts >> k) & 1;
        }
        i += end;
    }
    return i;
}

}  // namespace
#endif

std::u16string DecodeUtf8(std::string_view bytes) {
    std::u16string out;
    AppendUtf8(bytes, out);
    return out;
}

void AppendUtf8(std::string_view bytes, std::u16string& out) {
    // Never more UTF-16 units than bytes: written in place, then cut.
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t* w = out.data() + start;
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto cont = [&](std::size_t k) { return k < n && (data[k] & 0xC0) == 0x80; };
    for (;;) {
        // Sequences of one to three bytes, where nearly all text lies, are
        // decoded without branching on their length (Greek words mix two-
        // and three-byte letters, which defeats branch prediction): blocks
        // of 16 bytes where the processor can, then one by one up to the
        // next sequence that is not such (or for a block that holds one).
        std::size_t oneByOneEnd = n;
#if defined(__SSE2__)
        i = DecodeUtf8Blocks(data, i, n, w);
        if (i + 18 <= n) oneByOneEnd = i + 16;
#endif
        while (i + 3 <= n && i < oneByOneEnd) {
            const unsigned b = data[i], c1 = data[i + 1], c2 = data[i + 2];
            const unsigned len = kShortSequenceLength[b];
            // Bitwise, not logical, operators: no branch but the one below.
            const unsigned bad = unsigned(len == 0) | (unsigned(len >= 2) & unsigned((c1 & 0xC0) != 0x80)) |
                                 (unsigned(len == 3) & unsigned((c2 & 0xC0) != 0x80));
            if (bad) [[unlikely]]
                break;
            const unsigned two = ((b & 0x1F) << 6) | (c1 & 0x3F);
            const unsigned three = ((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
            *w++ = static_cast<char16_t>((b & -unsigned(len == 1)) | (two & -unsigned(len == 2)) |
                                         (three & -unsigned(len == 3)));
            i += len;
        }
        if (i == n) break;
        // One sequence the long way: four bytes, malformed, or near the end.
        const unsigned b = data[i];
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            cp = ((b & 0x1F) << 6) | (data[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            std::uint32_t v = ((b & 0x0F) << 12) | ((data[i + 1] & 0x3F) << 6) | (data[i + 2] & 0x3F);
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            std::uint32_t v = ((b & 0x07) << 18) | ((data[i + 1] & 0x3F) << 12) | ((data[i + 2] & 0x3F) << 6) |
                              (data[i + 3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                len = 4;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *w++ = static_cast<char16_t>(cp);
        }
        i += len;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

std::size_t CompleteUtf8Prefix(std::string_view bytes) {
    // Only a lead byte among the last three can start a sequence that runs
    // past the end; a decoder never looks past a byte that is not a
    // continuation byte, so what comes before such a lead decodes the same.
    const std::size_t n = bytes.size();
    for (std::size_t k = n; k > 0 && n - k < 3;) {
        --k;
        const auto b = static_cast<unsigned char>(bytes[k]);
        if ((b & 0xC0) == 0x80) continue;
        const std::size_t need = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
        return k + need > n ? k : n;
    }
    return n;
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string DecodeUtf16Le(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        bytes.remove_prefix(2);
    std::u16string out;
    out.reserve(bytes.size() / 2);
    AppendLe(out, bytes.data(), bytes.size());
    return out;
}

std::string EncodeUtf16Le(std::u16string_view text, bool withBom) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    if (withBom) out += "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

bool StripUtf8Bom(std::string_view& bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        return true;
    }
    return false;
}

namespace {

// Length of the well-formed sequence that starts at data[i], 0 when none
// does (malformed, or cut short at n): the sequences DecodeUtf8 decodes to
// a character of their own.
std::size_t WellFormedSequenceAt(const unsigned char* data, std::size_t i, std::size_t n) {
    const unsigned b = data[i];
    if (b < 0x80) return 1;
    const auto in = [&](std::size_t k, unsigned low, unsigned high) { return k < n && data[k] >= low && data[k] <= high; };
    if (b >= 0xC2 && b <= 0xDF) return in(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // E0 would be overlong below A0; ED would be a surrogate from A0.
        const unsigned low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        return in(i + 1, low, high) && in(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 would be overlong below 90; F4 beyond U+10FFFF from 90.
        const unsigned low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        return in(i + 1, low, high) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace

Utf8Check CheckUtf8(std::string_view bytes) {
    Utf8Check check;
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // ASCII eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t eight;
            std::memcpy(&eight, data + i, sizeof eight);
            if ((eight & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t len = WellFormedSequenceAt(data, i, n);
        if (len == 0) {
            check.wellFormed = false;
            check.firstMalformed = i;
            return check;
        }
        check.multiByte |= len > 1;
        i += len;
    }
    return check;
}

void Utf8Checker::Add(std::string_view bytes) {
    if (!seen_.wellFormed) return;
    std::string joined;
    if (!tail_.empty()) {
        joined = tail_ + std::string(bytes);
        bytes = joined;
    }
    const std::size_t complete = CompleteUtf8Prefix(bytes);
    const Utf8Check piece = CheckUtf8(bytes.substr(0, complete));
    seen_.wellFormed = piece.wellFormed;
    seen_.multiByte |= piece.multiByte;
    tail_.assign(bytes.substr(complete));
}

Utf8Check Utf8Checker::Finish() {
    if (seen_.wellFormed && !tail_.empty()) seen_.wellFormed = false;  // cut short at the end
    tail_.clear();
    return seen_;
}

std::u16string DecodeUnmarkedText(std::string_view bytes) {
    return ReadsAsUtf8(CheckUtf8(bytes)) ? DecodeUtf8(bytes) : DecodeWindows1252(bytes);
}
