/*
 * Creates a uniquely named folder under the system temporary folder when constructed and removes
 * it, with everything inside, when destroyed. The free helpers read or write a whole file as raw
 * bytes and build byte strings from hex text.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed at the end.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "punctilla-docs-XXXXXX").string();
        // mkdtemp rewrites the trailing six X characters in place, so the pattern must be a
        // writable buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Bytes written as hex pairs, e.g. Hex("FF FE B1 03").
inline std::string Hex(const std::string& pairs)
{
    std::string out;
    for (std::size_t i = 0; i < pairs.size();) {
        if (pairs[i] == ' ') {
            ++i;
            continue;
        }
        // Each pair is read as base 16: "FF FE" gives bytes 0xFF and 0xFE.
        out.push_back(char(std::stoi(pairs.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}
