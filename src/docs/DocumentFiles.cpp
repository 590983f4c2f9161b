#include "DocumentFiles.h"

#include "RtfText.h"
#include "convert/Nfc.h"
#include "tables/CodePage.h"

namespace punctilla::docs {
namespace {

// Every line break of a decoded file (CR LF, CR or LF) becomes CR LF.
std::u16string CrLfLineBreaks(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        if (ch == u'\r') {
            out += u"\r\n";
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (ch == u'\n' || ch == u'\u2028' || ch == u'\u2029') {
            out += u"\r\n";
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Every pair of bytes is one code unit, a U+FEFF included: the caller has
// taken the byte-order mark off already, and a text's own first character may
// be U+FEFF too.
std::u16string DecodeUtf16Units(std::string_view bytes, bool bigEndian)
{
    std::u16string out;
    out.reserve(bytes.size() / 2);
    const int hi = bigEndian ? 0 : 1;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out.push_back(char16_t((static_cast<unsigned char>(bytes[i + hi]) << 8) |
                               static_cast<unsigned char>(bytes[i + 1 - hi])));
    }
    return out;
}

}  // namespace

DocumentContent DecodeDocumentBytes(std::string_view bytes)
{
    DocumentContent doc;
    const bool le = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                    static_cast<unsigned char>(bytes[1]) == 0xFE;
    const bool be = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                    static_cast<unsigned char>(bytes[1]) == 0xFF;
    doc.isUnicodeDocument = le || be;

    std::u16string text;
    if (le || be) {
        text = DecodeUtf16Units(bytes.substr(2), be);
    } else if (IsRtf(bytes)) {
        text = RtfPlainText(bytes, [](std::string_view b) { return DecodeWindows1252(b); });
    } else {
        std::string_view rest = bytes;
        text = StripUtf8Bom(rest) ? DecodeUtf8(rest) : DecodeUnmarkedText(rest);
    }
    doc.text = NormalizeNfc(CrLfLineBreaks(text));
    return doc;
}

FileResult ReadDocumentFile(const std::string& path, DocumentContent& document, FileStamp* stamp)
{
    std::string bytes;
    FileResult r = ReadWholeFile(path, bytes, MaxDocumentBytes, DocumentTooLargeText, stamp);
    if (r.ok) document = DecodeDocumentBytes(bytes);
    return r;
}

std::string UnicodeDocumentBytes(std::u16string_view text)
{
    return EncodeUtf16Le(CrLfLineBreaks(text), true);
}

std::string SixDotDocumentBytes(const std::vector<std::u16string>& rows)
{
    std::string out;
    for (const std::u16string& row : rows) {
        out += EncodeWindows1252(row);
        out += "\r\n";
    }
    return out;
}

FileResult WriteUnicodeDocument(const std::string& path, std::u16string_view text, FileStamp* written)
{
    return WriteFileAtomically(path, UnicodeDocumentBytes(text), written);
}

FileResult WriteSixDotDocument(const std::string& path, const std::vector<std::u16string>& rows,
                               FileStamp* written)
{
    return WriteFileAtomically(path, SixDotDocumentBytes(rows), written);
}

std::string HtmlPageBytes(std::u16string_view pageText)
{
    return EncodeUtf16Le(pageText, true);
}

FileResult WriteHtmlPage(const std::string& path, std::u16string_view pageText)
{
    return WriteFileAtomically(path, HtmlPageBytes(pageText));
}

std::string BraillePrintBytes(const std::vector<std::u16string>& lines)
{
    return SixDotDocumentBytes(lines);
}

FileResult WriteBraillePrintFile(const std::string& path, const std::vector<std::u16string>& lines)
{
    return WriteFileAtomically(path, BraillePrintBytes(lines));
}

}  // namespace punctilla::docs
