// The document reader over any file content (Unicode, 6-dot, UTF-8, rich
// text): the text it gives has CR LF line breaks only and is in NFC, and
// saving it as a Unicode document and opening that again gives it back.
// Beside it, the codecs the reader and the writer use: UTF-8 decoding (many
// bytes at a time) agrees with plain one-by-one decoding, and
// Windows-1252 encoding of a text (many codes at a time) with encoding its
// characters one by one; the UTF-8 check that decides how a file without
// byte-order mark is read says well-formed exactly when decoding loses
// nothing, whole or in pieces.

#include "FuzzSupport.h"
#include "ReferenceConvert.h"

#include "convert/Nfc.h"
#include "docs/DocumentFiles.h"
#include "tables/CodePage.h"

using namespace punctilla::docs;

namespace {

void CheckCodecs(std::string_view bytes)
{
    const std::u16string text = DecodeUtf8(bytes);
    FUZZ_CHECK(text == reference::DecodeUtf8(bytes));
    std::string oneByOne;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        oneByOne += EncodeWindows1252(std::u16string_view(text).substr(i, pair ? 2 : 1));
        i += pair;
    }
    FUZZ_CHECK(EncodeWindows1252(text) == oneByOne);

    const Utf8Check check = CheckUtf8(bytes);
    FUZZ_CHECK(check.wellFormed == (EncodeUtf8(text) == bytes));
    if (check.wellFormed)
        FUZZ_CHECK(check.multiByte == (text.size() < bytes.size()));
    else
        FUZZ_CHECK(EncodeUtf8(DecodeUtf8(bytes.substr(0, check.firstMalformed))) == bytes.substr(0, check.firstMalformed));
    Utf8Checker pieces;
    for (std::size_t at = 0; at < bytes.size(); at += 3) pieces.Add(bytes.substr(at, 3));
    const Utf8Check whole = pieces.Finish();
    FUZZ_CHECK(whole.wellFormed == check.wellFormed && (!check.wellFormed || whole.multiByte == check.multiByte));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CheckCodecs(InputBytes(data, size));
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
