#pragma once
// The two document forms, the HTML page file and the braille print file, as
// bytes and as files on disk.
//
// Unicode document: FF FE, then the text as UTF-16 little-endian, each line
// break written as CR LF, nothing added at the end.
// 6-dot document: no byte-order mark, every row in Windows-1252 followed by
// CR LF (the last row too).
//
// Texts handed back by the readers use CR LF for every line break; the
// writers accept CR LF, a lone CR, a lone LF or U+2028/U+2029 as a line break.

#include <string>
#include <string_view>
#include <vector>

#include "AtomicFile.h"

namespace punctilla::docs {

struct DocumentContent {
    std::u16string text;            // NFC, line breaks as CR LF
    bool isUnicodeDocument = false; // the file starts with FF FE or FE FF
};

// Decodes the bytes of a document file. The first two bytes decide the form
// (FF FE or FE FF: Unicode document). A rich-text file gives its plain text;
// any other file is decoded by its byte-order mark (FF FE UTF-16LE, FE FF
// UTF-16BE, EF BB BF UTF-8), the mark left out; a file without a mark is
// read as UTF-8 when all of it is well-formed UTF-8 with multi-byte
// sequences, else as Windows-1252 (DecodeUnmarkedText). The text is
// normalised to NFC.
DocumentContent DecodeDocumentBytes(std::string_view bytes);

// How DecodeDocumentBytes reads a file, as its first bytes tell (five are
// enough): the byte-order mark, if any, is `markLength` bytes long and left
// out of the text.
enum class DocumentEncoding { Utf16Le, Utf16Be, RichText, Utf8, Unmarked };
DocumentEncoding DocumentEncodingOf(std::string_view start, std::size_t& markLength);

// Every two bytes one UTF-16 code unit, appended to `out`; an odd last byte
// is left.
void AppendUtf16Units(std::string_view bytes, bool bigEndian, std::u16string& out);

// The largest document file that is opened: its text, several times over
// in the panes and in the undo history, must still fit in memory.
inline constexpr std::size_t MaxDocumentBytes = std::size_t(256) << 20;
// The refusal of a larger file.
inline constexpr const char* DocumentTooLargeText =
    "Il documento \u00e8 troppo grande per essere aperto: il limite \u00e8 di 256 MB.";

// Reads the file at `path` and decodes it as DecodeDocumentBytes does; a file
// of more than MaxDocumentBytes is refused before it is read. On failure
// `document` is left as it was. `stamp`, when given, receives what the file
// was as it was read.
FileResult ReadDocumentFile(const std::string& path, DocumentContent& document, FileStamp* stamp = nullptr);

std::string UnicodeDocumentBytes(std::u16string_view text);
std::string SixDotDocumentBytes(const std::vector<std::u16string>& rows);

// `written`, when given, receives what the file is once written.
FileResult WriteUnicodeDocument(const std::string& path, std::u16string_view text, FileStamp* written = nullptr);
FileResult WriteSixDotDocument(const std::string& path, const std::vector<std::u16string>& rows,
                               FileStamp* written = nullptr);

// The HTML page file: the page text (from BuildHtmlExport) in the encoding
// it declares (HtmlPageBytes of HtmlExport.h).
FileResult WriteHtmlPage(const std::string& path, std::u16string_view pageText);

// The braille print file: every line (from BuildBraillePrintLines) in
// Windows-1252 followed by CR LF.
std::string BraillePrintBytes(const std::vector<std::u16string>& lines);
FileResult WriteBraillePrintFile(const std::string& path, const std::vector<std::u16string>& lines);

}  // namespace punctilla::docs
