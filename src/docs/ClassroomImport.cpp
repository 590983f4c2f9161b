#include "ClassroomImport.h"

#include "convert/Nfc.h"
#include "tables/CodePage.h"

#include <algorithm>
#include <cctype>

namespace punctilla::docs {
namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view Extension(ClassroomFormat format)
{
    switch (format) {
    case ClassroomFormat::WebPage: return "html";
    case ClassroomFormat::WordDocument: return "docx";
    case ClassroomFormat::OpenDocument: return "odt";
    case ClassroomFormat::OldWordDocument: return "doc";
    case ClassroomFormat::Pdf: return "pdf";
    case ClassroomFormat::None: break;
    }
    return "";
}

// A local path as a file URL, as LibreOffice takes its profile folder.
std::string FileUrl(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url.push_back(char(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
    return url;
}

}  // namespace

ClassroomFormat ClassroomFormatOf(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return ClassroomFormat::None;
    const std::string ext = Lower(fileName.substr(dot + 1));
    if (ext == "html" || ext == "htm" || ext == "xhtml")
        return ClassroomFormat::WebPage;
    if (ext == "docx")
        return ClassroomFormat::WordDocument;
    if (ext == "odt")
        return ClassroomFormat::OpenDocument;
    if (ext == "doc")
        return ClassroomFormat::OldWordDocument;
    if (ext == "pdf")
        return ClassroomFormat::Pdf;
    return ClassroomFormat::None;
}

std::vector<Converter> ConvertersFor(ClassroomFormat format)
{
    switch (format) {
    // pandoc starts in a fraction of a second, LibreOffice in seconds.
    case ClassroomFormat::WordDocument:
    case ClassroomFormat::OpenDocument: return {Converter::Pandoc, Converter::LibreOffice};
    case ClassroomFormat::OldWordDocument: return {Converter::LibreOffice};
    case ClassroomFormat::Pdf: return {Converter::Pdftotext};
    case ClassroomFormat::WebPage:
    case ClassroomFormat::None: break;
    }
    return {};
}

std::vector<std::string> ProgramNames(Converter converter)
{
    switch (converter) {
    case Converter::Pandoc: return {"pandoc"};
    case Converter::LibreOffice: return {"soffice", "libreoffice"};
    case Converter::Pdftotext: return {"pdftotext"};
    }
    return {};
}

std::string ConverterInputName(ClassroomFormat format)
{
    return "input." + std::string(Extension(format));
}

ConverterCommand CommandFor(Converter converter, ClassroomFormat format, const std::string& workFolder)
{
    const std::string input = workFolder + "/" + ConverterInputName(format);
    ConverterCommand c;
    switch (converter) {
    case Converter::Pandoc:
        // --sandbox: the reader opens nothing but the file named here.
        // --standalone: a title paragraph is kept as the page's first heading,
        // not taken away as the document's title.
        c.arguments = {"--sandbox", "--standalone",
                       "--from=" + std::string(Extension(format) == "docx" ? "docx" : "odt"),
                       "--to=html5", "--wrap=none", input};
        c.outputIsHtml = true;
        break;
    case Converter::LibreOffice:
        // Its own profile in the run's folder: no other LibreOffice running
        // or its settings get in the way, and nothing is left behind.
        c.arguments = {"--headless", "--invisible", "--norestore", "--nolockcheck", "--nodefault",
                       "-env:UserInstallation=" + FileUrl(workFolder + "/profile"),
                       "--convert-to", "txt:Text (encoded):UTF8", "--outdir", workFolder + "/out", input};
        c.outputFile = workFolder + "/out/input.txt";
        break;
    case Converter::Pdftotext:
        c.arguments = {"-enc", "UTF-8", "-nopgbrk", input, "-"};
        break;
    }
    return c;
}

std::u16string DecodeConverterOutput(std::string_view bytes)
{
    StripUtf8Bom(bytes);
    return DecodeUtf8(bytes);
}

std::u16string ImportedText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch == u'\r') {
            out += u"\r\n";
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (ch == u'\n' || ch == u'\u2028' || ch == u'\u2029') {
            out += u"\r\n";
        } else if (ch != u'\f' && ch != u'\uFFFC' && ch != u'\uFEFF') {
            out.push_back(ch);
        }
    }
    // Blank lines at the end (what pages and paragraph ends leave), with the
    // line break before them.
    for (;;) {
        const std::size_t lastBreak = out.rfind(u"\r\n");
        const std::size_t lineStart = lastBreak == std::u16string::npos ? 0 : lastBreak + 2;
        if (out.find_first_not_of(u" \t", lineStart) != std::u16string::npos)
            break;
        if (lastBreak == std::u16string::npos) {
            out.clear();
            break;
        }
        out.resize(lastBreak);
    }
    // And the blanks after the last character.
    out.resize(out.find_last_not_of(u" \t") + 1);
    return NormalizeNfc(out);
}

std::u16string MissingConverterMessage(ClassroomFormat format, std::u16string_view fileName)
{
    std::u16string packages;
    switch (format) {
    case ClassroomFormat::WordDocument:
    case ClassroomFormat::OpenDocument:
        packages = u"pandoc (oppure libreoffice-writer): sudo apt install pandoc";
        break;
    case ClassroomFormat::OldWordDocument:
        packages = u"libreoffice-writer: sudo apt install libreoffice-writer";
        break;
    case ClassroomFormat::Pdf:
        packages = u"poppler-utils: sudo apt install poppler-utils";
        break;
    case ClassroomFormat::WebPage:
    case ClassroomFormat::None:
        break;
    }
    return u"Per aprire il file " + std::u16string(fileName) +
           u" manca il programma di conversione. Installare il pacchetto " + packages;
}

std::u16string ConversionFailedMessage(std::u16string_view fileName, std::u16string_view reason)
{
    std::u16string text = u"Il file " + std::u16string(fileName) + u" non si pu\u00f2 convertire in testo";
    if (!reason.empty())
        text += u": " + std::u16string(reason);
    return text;
}

std::u16string ConversionTimedOutMessage(std::u16string_view fileName, int seconds)
{
    return u"La conversione del file " + std::u16string(fileName) + u" \u00e8 stata interrotta: dopo " +
           DecodeUtf8(std::to_string(seconds)) + (seconds == 1 ? u" secondo" : u" secondi") +
           u" non era ancora finita";
}

std::u16string ConversionRunningText(std::u16string_view fileName)
{
    return u"Conversione di " + std::u16string(fileName) + u" in corso";
}

}  // namespace punctilla::docs
