#include "CodePage.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace codepage {
namespace {

constexpr const char* ansiName = "WINDOWS-1252";

// One iconv conversion of a small buffer; false when it fails.
bool convertOnce(const char* to, const char* from, const char* in, size_t inLen, char* out,
                 size_t& outLen) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t outLeft = outLen;
    size_t r = iconv(cd, &inPtr, &inLen, &outPtr, &outLeft);
    bool ok = r != static_cast<size_t>(-1) && inLen == 0;
    if (ok) {
        size_t fl = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        ok = fl != static_cast<size_t>(-1);
    }
    iconv_close(cd);
    outLen = outLen - outLeft;
    return ok;
}

// Windows-1252 byte -> UTF-16 unit, built once from iconv; 0xFFFD where the
// code page has no character.
const std::array<char16_t, 256>& decodeTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[4];
            size_t outLen = sizeof out;
            if (convertOnce("UTF-16LE", ansiName, &in, 1, out, outLen) && outLen == 2)
                t[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                             (static_cast<unsigned char>(out[1]) << 8));
            else
                t[b] = 0xFFFD;
        }
        return t;
    }();
    return table;
}

// UTF-16 unit above 0x7F -> Windows-1252 byte or 0 when it has none; the
// inverse of decodeTable.
unsigned char encodeUnit(char16_t u) {
    static const std::array<char16_t, 256>& t = decodeTable();
    if (u >= 0xA0 && u <= 0xFF && t[u] == u) return static_cast<unsigned char>(u);
    for (int b = 0x80; b < 0xA0; ++b)
        if (t[b] == u && u != 0xFFFD) return static_cast<unsigned char>(b);
    return 0;
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string toAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
            continue;
        }
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            ++i;  // the pair is one character
            out += '?';
            continue;
        }
        unsigned char b = encodeUnit(u);
        out += b ? static_cast<char>(b) : '?';
    }
    return out;
}

std::u16string fromAnsi(std::string_view text) {
    const auto& t = decodeTable();
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out += t[static_cast<unsigned char>(c)];
    return out;
}

std::string ansiToUtf8(std::string_view text) {
    const auto& t = decodeTable();
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendUtf8(out, t[static_cast<unsigned char>(c)]);
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            appendUtf8(out, c);
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace codepage
