#pragma once
// What the user is told when a file could not be opened or saved: which file,
// why, and what to do about it. Italian, UTF-8; plain C++.

#include <string>

#include "AtomicFile.h"

namespace punctilla::docs {

// "Impossibile aprire il file <path>: <reason>."
std::string OpenFailureMessage(const std::string& path, const FileResult& result);

// "Il file <path> non è stato salvato: <reason>." followed by what to do
// about that reason (another folder, another disk, free space...) and that
// the text is still in the window.
std::string SaveFailureMessage(const std::string& path, const FileResult& result);

}  // namespace punctilla::docs
