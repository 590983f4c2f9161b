// 6-dot braille text (the input as Windows-1252, as a 6-dot document is) to
// Unicode with the program's own tables: the indexed conversion against the
// linear-scan reference.

#include "ConversionChecks.h"
#include "ProgramTables.h"

#include "tables/CodePage.h"

namespace {
const CharacterTables* tables = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const CharacterTables& loaded = ProgramTables();
    tables = &loaded;
    // The tables stay as loaded: the reference keeps its scans' answers.
    reference::RememberLookups(loaded);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CheckUnicodeConversion(*tables, SplitLines(DecodeWindows1252(InputBytes(data, size))));
    return 0;
}
