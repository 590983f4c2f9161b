#include "DocumentFiles.h"

#include "HtmlExport.h"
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

}  // namespace

DocumentEncoding DocumentEncodingOf(std::string_view start, std::size_t& markLength)
{
    markLength = 0;
    const auto starts = [&](std::string_view mark) { return start.substr(0, mark.size()) == mark; };
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        markLength = 2;
        return start[0] == '\xFF' ? DocumentEncoding::Utf16Le : DocumentEncoding::Utf16Be;
    }
    if (IsRtf(start)) return DocumentEncoding::RichText;
    if (starts("\xEF\xBB\xBF")) {
        markLength = 3;
        return DocumentEncoding::Utf8;
    }
    return DocumentEncoding::Unmarked;
}

// Every pair of bytes is one code unit, a U+FEFF included: the caller has
// taken the byte-order mark off already, and a text's own first character may
// be U+FEFF too.
void AppendUtf16Units(std::string_view bytes, bool bigEndian, std::u16string& out)
{
    out.reserve(out.size() + bytes.size() / 2);
    const int hi = bigEndian ? 0 : 1;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out.push_back(char16_t((static_cast<unsigned char>(bytes[i + hi]) << 8) |
                               static_cast<unsigned char>(bytes[i + 1 - hi])));
    }
}

DocumentContent DecodeDocumentBytes(std::string_view bytes)
{
    DocumentContent doc;
    std::size_t mark = 0;
    const DocumentEncoding encoding = DocumentEncodingOf(bytes, mark);
    const std::string_view rest = bytes.substr(mark);
    std::u16string text;
    switch (encoding) {
    case DocumentEncoding::Utf16Le:
    case DocumentEncoding::Utf16Be:
        doc.isUnicodeDocument = true;
        AppendUtf16Units(rest, encoding == DocumentEncoding::Utf16Be, text);
        break;
    case DocumentEncoding::RichText:
        text = RtfPlainText(bytes, [](std::string_view b) { return DecodeWindows1252(b); });
        break;
    case DocumentEncoding::Utf8: text = DecodeUtf8(rest); break;
    case DocumentEncoding::Unmarked: text = DecodeUnmarkedText(rest); break;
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
