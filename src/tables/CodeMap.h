#pragma once
// A compact map from every UTF-16 code to a value.

#include <array>
#include <cstdint>
#include <vector>

// A value for every UTF-16 code, held in blocks of 256 codes; the blocks in
// which every code has the default value are one shared block. A table that
// lists a few hundred codes then takes a few kilobytes instead of a slot for
// each of the 65536 codes, which a program started once per file would have
// to fill at every start. Empty until Reset.
template <class T>
class CodeMap {
public:
    void Reset(T fallback) {
        blocks_.assign(1, Block{});
        blocks_[0].fill(fallback);
        blockOf_.fill(0);
    }
    void clear() { blocks_.clear(); }
    bool empty() const { return blocks_.empty(); }
    T operator[](char16_t c) const { return blocks_[blockOf_[c >> 8]][c & 0xFF]; }
    void Set(char16_t c, T value) {
        std::uint16_t& b = blockOf_[c >> 8];
        if (b == 0) {
            b = static_cast<std::uint16_t>(blocks_.size());
            blocks_.push_back(blocks_[0]);
        }
        blocks_[b][c & 0xFF] = value;
    }

private:
    using Block = std::array<T, 256>;
    std::array<std::uint16_t, 256> blockOf_{};
    std::vector<Block> blocks_;
};
