#pragma once
// What the fuzz targets share: a check that stops the run with its reason,
// and the splitting of one input into several pieces.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(cond)                                                                          \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

inline std::string_view InputBytes(const uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every `separator`, into at most `most` pieces (the last
// one keeps the rest).
inline std::vector<std::string_view> SplitInput(std::string_view bytes, std::string_view separator,
                                                std::size_t most)
{
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < most) {
        const std::size_t at = bytes.find(separator);
        if (at == std::string_view::npos) break;
        pieces.push_back(bytes.substr(0, at));
        bytes.remove_prefix(at + separator.size());
    }
    pieces.push_back(bytes);
    return pieces;
}
