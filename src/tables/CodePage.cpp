#include "tables/CodePage.h"

#include <array>
#include <iconv.h>
#include <unordered_map>

namespace {

// The code page's 256 characters, asked of glibc iconv once. A byte that
// Windows-1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) keeps its own value,
// as Windows does.
struct Cp1252Maps {
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, unsigned char> toByte;

    Cp1252Maps() {
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
        for (unsigned b = 0; b < 256; ++b) {
            char16_t c = static_cast<char16_t>(b);
            if (b >= 0x80 && cd != reinterpret_cast<iconv_t>(-1)) {
                char in[1] = {static_cast<char>(b)};
                char out[4];
                char* ip = in;
                char* op = out;
                std::size_t il = 1, ol = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && op - out == 2)
                    c = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                              (static_cast<unsigned char>(out[1]) << 8));
            }
            toUnicode[b] = c;
            if (b >= 0x80) toByte.emplace(c, static_cast<unsigned char>(b));
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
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
    const Cp1252Maps& cp = Cp1252();
    std::u16string out;
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = cp.toUnicode[static_cast<unsigned char>(bytes[i])];
    return out;
}

std::string EncodeWindows1252(std::u16string_view text) {
    const Cp1252Maps& cp = Cp1252();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        auto it = cp.toByte.find(c);
        if (it != cp.toByte.end()) {
            out += static_cast<char>(it->second);
            continue;
        }
        out += '?';
        // A surrogate pair is one character: one "?".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    }
    return out;
}

bool IsWindows1252Representable(std::u16string_view text) {
    const Cp1252Maps& cp = Cp1252();
    for (char16_t c : text)
        if (c >= 0x80 && cp.toByte.find(c) == cp.toByte.end()) return false;
    return true;
}

std::u16string DecodeUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0, n = bytes.size();
    auto cont = [&](std::size_t k) { return k < n && (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            cp = ((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            std::uint32_t v = ((b & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            std::uint32_t v = ((b & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6) |
                              (bytes[i + 3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                len = 4;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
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
