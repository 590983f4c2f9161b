#include "tables/CodePage.h"

#include "tables/CodeMap.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <array>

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
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const int b = c < 0x100 ? kLatin1Byte[c] : cp.ToByte(c);
        if (b >= 0) [[likely]] {
            *w++ = static_cast<char>(b);
            continue;
        }
        *w++ = '?';
        char32_t lost = c;
        // A surrogate pair is one character: one "?".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            lost = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (loss.count++ == 0) loss.first = lost;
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
        // and three-byte letters, which defeats branch prediction).
        while (i + 3 <= n) {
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
