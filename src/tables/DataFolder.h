#pragma once
// Where the program's data files are: the four tables and ifv.ver.
//
// A program run from its build tree (or from a copy of that folder) finds
// them beside itself; an installed program keeps them apart from the
// programs, in the shared data folder (share/punctilla beside
// lib/punctilla). A folder that anyone may write into is never read: its
// tables could have been put there by someone else.

#include <filesystem>
#include <string>

struct DataFolder {
    std::filesystem::path folder;  // ends without a separator
    // Any user may change the folder or one of its data files: the tables
    // are not read from it.
    bool writableByOthers = false;
};

// The folders looked at, first to last: the program's own folder, then the
// shared data folder at `sharedFromProgram` (a path relative to the program's
// folder, as the installation lays them out). The first that holds
// grecunic.tab and that no one else can write is taken; when none holds it,
// the program's own folder (the loader then names the missing files there).
DataFolder FindDataFolder(const std::filesystem::path& programFolder,
                          const std::filesystem::path& sharedFromProgram);

// The same with the installed layout this program was built for.
DataFolder FindDataFolder(const std::filesystem::path& programFolder);

// Whether users other than the owner and the owner's group may create,
// replace or change `path` (a folder or a file): its mode lets others write.
bool WritableByOthers(const std::filesystem::path& path);

// The refusal of a data folder that others can write into (Italian, for the
// program's message box and the converter's standard error).
std::u16string WritableDataFolderMessage(const std::filesystem::path& folder);
