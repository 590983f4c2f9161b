// The document reader over any file content (Unicode, 6-dot, UTF-8, rich
// text): the text it gives has CR LF line breaks only and is in NFC, and
// saving it as a Unicode document and opening that again gives it back.

#include "FuzzSupport.h"

#include "convert/Nfc.h"
#include "docs/DocumentFiles.h"

using namespace punctilla::docs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const DocumentContent doc = DecodeDocumentBytes(InputBytes(data, size));
    const std::u16string& t = doc.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r') FUZZ_CHECK(i + 1 < t.size() && t[i + 1] == u'\n');
        if (t[i] == u'\n') FUZZ_CHECK(i > 0 && t[i - 1] == u'\r');
        FUZZ_CHECK(t[i] != u'\u2028' && t[i] != u'\u2029');
    }
    FUZZ_CHECK(IsNfc(t));
    const DocumentContent again = DecodeDocumentBytes(UnicodeDocumentBytes(t));
    FUZZ_CHECK(again.isUnicodeDocument);
    FUZZ_CHECK(again.text == t);
    return 0;
}
