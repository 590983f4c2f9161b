// Unicode text (the input as UTF-8) to 6-dot braille with the program's own
// tables: the indexed conversion against the linear-scan reference.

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
    CheckSixDotConversion(tables->greek, SplitLines(DecodeUtf8(InputBytes(data, size))));
    return 0;
}
