#include "tables/DataFolder.h"

#include "tables/CodePage.h"

#include <array>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::array kDataFiles{"grecunic.tab", "braille6.tab", "braille8.tab", "dittonghi.tab", "ifv.ver"};

bool HoldsTables(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_regular_file(folder / "grecunic.tab", ec);
}

// The folder or one of its data files may be changed by others.
bool DataWritableByOthers(const fs::path& folder)
{
    if (WritableByOthers(folder))
        return true;
    for (const char* name : kDataFiles)
        if (WritableByOthers(folder / name))
            return true;
    return false;
}

}  // namespace

bool WritableByOthers(const fs::path& path)
{
    std::error_code ec;
    // The file a link leads to is what is read.
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return false;
    return (status.permissions() & fs::perms::others_write) != fs::perms::none;
}

DataFolder FindDataFolder(const fs::path& programFolder, const fs::path& sharedFromProgram)
{
    const std::array candidates{programFolder, (programFolder / sharedFromProgram).lexically_normal()};
    const fs::path* unsafe = nullptr;
    for (const fs::path& candidate : candidates) {
        if (!HoldsTables(candidate))
            continue;
        if (!DataWritableByOthers(candidate))
            return {candidate, false};
        if (!unsafe)
            unsafe = &candidate;
    }
    if (unsafe)
        return {*unsafe, true};
    return {programFolder, false};
}

DataFolder FindDataFolder(const fs::path& programFolder)
{
    return FindDataFolder(programFolder, PUNCTILLA_SHARED_DATA_FROM_PROGRAM);
}

std::u16string WritableDataFolderMessage(const fs::path& folder)
{
    return u"Le tabelle in " + DecodeUtf8(folder.string()) +
           u" non vengono lette: chiunque pu\u00f2 modificare quella cartella o i suoi file. "
           u"Togliere il permesso di scrittura agli altri utenti (chmod o-w).";
}
