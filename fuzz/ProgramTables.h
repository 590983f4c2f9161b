#pragma once
// The program's own tables from data/, loaded once per run; a message from
// the loader stops the run, since every check compares against them.

#include "FuzzSupport.h"

#include "tables/CharTables.h"

inline const CharacterTables& ProgramTables()
{
    static const CharacterTables loaded = [] {
        CharacterTables tables;
        CollectedTableMessages messages;
        FUZZ_CHECK(LoadCharacterTables(PUNCTILLA_SOURCE_DIR "/data", tables, messages) && messages.messages.empty());
        return tables;
    }();
    return loaded;
}
