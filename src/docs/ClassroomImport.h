#pragma once
// Teachers' files opened as text: web pages, .docx, .odt, .doc and .pdf.
//
// The formats are read by well-kept converters, never by parsers of our own:
// Qt reads web pages (docs/gui/ClassroomFiles), pandoc or LibreOffice the
// word-processor documents, pdftotext (poppler) PDF. This part is what does
// not run them: which file is which format, which converters read it, the
// argument list of each run, the text made of their output and the messages.
//
// Every run works on a copy of the teacher's file in a private folder of its
// own, so that no converter writes anything beside the original (LibreOffice
// leaves lock files beside what it opens) and no file name can be taken for
// an option.

#include <string>
#include <string_view>
#include <vector>

namespace punctilla::docs {

enum class ClassroomFormat {
    None,          // not a teacher's format: opened as a document or plain text
    WebPage,       // .html, .htm, .xhtml
    WordDocument,  // .docx
    OpenDocument,  // .odt
    OldWordDocument,  // .doc
    Pdf,           // .pdf
};

// The format by the file name's extension, in any case.
ClassroomFormat ClassroomFormatOf(std::string_view fileName);

enum class Converter { Pandoc, LibreOffice, Pdftotext };

// The converters that read `format`, the one to try first first; none for
// web pages, which Qt reads.
std::vector<Converter> ConvertersFor(ClassroomFormat format);

// The names the converter's program is installed under, to look for on the
// search path.
std::vector<std::string> ProgramNames(Converter converter);

// The name of the teacher's file copied into the run's folder.
std::string ConverterInputName(ClassroomFormat format);

// One run of a converter over the copy `workFolder`/ConverterInputName.
struct ConverterCommand {
    std::vector<std::string> arguments;  // the program's arguments, no shell
    std::string outputFile;              // where the text is; empty: standard output
    bool outputIsHtml = false;           // HTML for Qt to read, else UTF-8 text
};
ConverterCommand CommandFor(Converter converter, ClassroomFormat format, const std::string& workFolder);

// A converter's UTF-8 output (a byte-order mark left out) as text.
std::u16string DecodeConverterOutput(std::string_view bytes);

// The text for the Unicode pane: each line break (CR LF, CR, LF, U+2028,
// U+2029) as CR LF, form feeds between pages and object replacement
// characters (pictures) left out, the blank lines and blanks at the end left
// out, normalised to NFC. Every other character is kept.
std::u16string ImportedText(std::u16string_view text);

// The messages, in Italian. `fileName` is the file-name part of the path.
std::u16string MissingConverterMessage(ClassroomFormat format, std::u16string_view fileName);
std::u16string ConversionFailedMessage(std::u16string_view fileName, std::u16string_view reason);
std::u16string ConversionTimedOutMessage(std::u16string_view fileName, int seconds);
std::u16string ConversionRunningText(std::u16string_view fileName);
inline constexpr const char16_t* ConversionCancelledText = u"Conversione annullata";

}  // namespace punctilla::docs
