/*
 * Checks the helpers that bring classroom documents into the program, calling them directly as
 * plain functions. It covers which format a file name maps to and which converters are tried for
 * it, in what order. It also checks the command line each converter gets inside a run's work
 * folder, and how converter output is decoded and then normalised into the pane's lines. Last come
 * the Italian messages shown when a converter is missing, fails or runs too long. Each test walks
 * a table of cases, so a failing row is reported with its own input.
 */
#include "docs/ClassroomImport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace punctilla::docs;

namespace {

// Only the last extension decides, compared without regard to case: "/a/b/LEZIONE.DOCX" still maps
// to a Word document. A ".docx" on a folder name, or a ".txt" after ".html", leaves the name
// unmatched.
TEST(ClassroomFormatOf, ByTheExtensionInAnyCase)
{
    struct {
        const char* name;
        ClassroomFormat format;
    } const cases[] = {
        {"lezione.docx", ClassroomFormat::WordDocument},
        {"/a/b/LEZIONE.DOCX", ClassroomFormat::WordDocument},
        {"compito.odt", ClassroomFormat::OpenDocument},
        {"vecchio.Doc", ClassroomFormat::OldWordDocument},
        {"omero.pdf", ClassroomFormat::Pdf},
        {"pagina.html", ClassroomFormat::WebPage},
        {"pagina.HTM", ClassroomFormat::WebPage},
        {"pagina.xhtml", ClassroomFormat::WebPage},
        // The program's own documents and plain text stay as they are read.
        {"iliade.8xt", ClassroomFormat::None},
        {"iliade.6xt", ClassroomFormat::None},
        {"note.txt", ClassroomFormat::None},
        {"note.rtf", ClassroomFormat::None},
        {"senza-estensione", ClassroomFormat::None},
        {"cartella.docx/file", ClassroomFormat::None},
        {"pagina.html.txt", ClassroomFormat::None},
    };
    // The name is streamed into the failure output, so a failing row names its own input.
    for (const auto& c : cases)
        EXPECT_EQ(ClassroomFormatOf(c.name), c.format) << c.name;
}

// Callers try converters in list order: for .docx and .odt Pandoc comes before LibreOffice. Web
// pages get an empty list, like unmatched names, so no external program is run for them.
TEST(ConvertersFor, FastestFirstAndQtForWebPages)
{
    EXPECT_EQ(ConvertersFor(ClassroomFormat::WordDocument),
              (std::vector{Converter::Pandoc, Converter::LibreOffice}));
    EXPECT_EQ(ConvertersFor(ClassroomFormat::OpenDocument),
              (std::vector{Converter::Pandoc, Converter::LibreOffice}));
    EXPECT_EQ(ConvertersFor(ClassroomFormat::OldWordDocument), std::vector{Converter::LibreOffice});
    EXPECT_EQ(ConvertersFor(ClassroomFormat::Pdf), std::vector{Converter::Pdftotext});
    EXPECT_TRUE(ConvertersFor(ClassroomFormat::WebPage).empty());
    EXPECT_TRUE(ConvertersFor(ClassroomFormat::None).empty());
}

// The work folder holds a blank and a percent sign, so both argument passing and URL escaping are
// exercised. Every converter must read the copy inside that folder.
TEST(CommandFor, ReadsOnlyTheCopyInTheRunsFolder)
{
    const std::string work = "/tmp/run 1%";
    const struct {
        Converter converter;
        ClassroomFormat format;
        std::string input, outputFile;
        bool html;
    } cases[] = {
        {Converter::Pandoc, ClassroomFormat::WordDocument, work + "/input.docx", "", true},
        {Converter::Pandoc, ClassroomFormat::OpenDocument, work + "/input.odt", "", true},
        {Converter::LibreOffice, ClassroomFormat::OldWordDocument, work + "/input.doc", work + "/out/input.txt", false},
        {Converter::Pdftotext, ClassroomFormat::Pdf, work + "/input.pdf", "", false},
    };
    for (const auto& c : cases) {
        const ConverterCommand command = CommandFor(c.converter, c.format, work);
        // The expected input is also built from ConverterInputName, so CommandFor and that helper
        // must agree on the copy's name.
        EXPECT_EQ(work + "/" + ConverterInputName(c.format), c.input);
        // The input is the one path of the run that is not an option's value
        // and it starts with "/": never taken for an option.
        EXPECT_NE(std::find(command.arguments.begin(), command.arguments.end(), c.input), command.arguments.end())
            << c.input;
        // Only LibreOffice writes a file, under "out" in the work folder; Pandoc and pdftotext
        // answer on standard output, and only Pandoc's answer is HTML.
        EXPECT_EQ(command.outputFile, c.outputFile);
        EXPECT_EQ(command.outputIsHtml, c.html);
    }
    // Pandoc's whole argument list in order: sandboxed, a standalone HTML5 page without line
    // wrapping, read as the given format, the input last.
    const auto pandoc = CommandFor(Converter::Pandoc, ClassroomFormat::OpenDocument, work).arguments;
    EXPECT_EQ(pandoc, (std::vector<std::string>{"--sandbox", "--standalone", "--from=odt", "--to=html5",
                                                "--wrap=none", work + "/input.odt"}));
    // For LibreOffice only the private profile and headless mode are checked; the rest of its list
    // may change without breaking the test.
    const auto office = CommandFor(Converter::LibreOffice, ClassroomFormat::WordDocument, work).arguments;
    // Its own profile, as a file URL with the blank and the percent sign escaped.
    EXPECT_NE(std::find(office.begin(), office.end(), "-env:UserInstallation=file:///tmp/run%201%25/profile"),
              office.end());
    EXPECT_NE(std::find(office.begin(), office.end(), "--headless"), office.end());
    // The final "-" makes pdftotext write to standard output, which matches the empty outputFile
    // expected above.
    EXPECT_EQ(CommandFor(Converter::Pdftotext, ClassroomFormat::Pdf, work).arguments,
              (std::vector<std::string>{"-enc", "UTF-8", "-nopgbrk", work + "/input.pdf", "-"}));
}

// Every line ending (LF, CR LF, a lone CR, and the Unicode line and paragraph separators) becomes
// CR LF. Inner and leading empty lines stay, and spaces inside lines are kept as they are.
TEST(ImportedText, LinesAsThePaneKeepsThemEveryOtherCharacterKept)
{
    struct {
        std::u16string in, out;
    } const cases[] = {
        {u"α\nβ\r\nγ\rδ", u"α\r\nβ\r\nγ\r\nδ"},
        {u"α\u2029β\u2028γ", u"α\r\nβ\r\nγ"},
        // Empty lines inside stay; those at the end (and blanks there) go.
        {u"α\n\nβ\n\n \t\n", u"α\r\n\r\nβ"},
        {u"\n\nα", u"\r\n\r\nα"},
        {u" \n\t\n", u""},
        {u"α \n β\t\n", u"α \r\n β"},
        // Page breaks, pictures and byte-order marks are not text.
        {u"α\fβ\uFFFCγ\uFEFF", u"αβγ"},
        // Decomposed letters composed (NFC); non-breaking and double blanks kept.
        {u"ε\u0313\u0301ν\u00a0δ  x", u"ἔν\u00a0δ  x"},
        {u"\U0001D6FC·;«»", u"\U0001D6FC·;«»"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportedText(c.in), c.out);
}

// The UTF-8 mark is dropped and the rest is decoded to UTF-16; the line feed is kept as it is,
// since turning lines into CR LF is ImportedText's work.
TEST(DecodeConverterOutput, Utf8WithOrWithoutMark)
{
    EXPECT_EQ(DecodeConverterOutput("\xEF\xBB\xBF\xCE\xB1\n"), u"α\n");
    EXPECT_EQ(DecodeConverterOutput("\xE1\xBC\x84"), u"ἄ");
}

// Only the Word message is compared whole; the others are searched for the package they name, so
// their wording may change.
TEST(ClassroomMessages, NameTheFileAndThePackageToInstall)
{
    EXPECT_EQ(MissingConverterMessage(ClassroomFormat::WordDocument, u"lezione.docx"),
              u"Per aprire il file lezione.docx manca il programma di conversione. Installare il pacchetto "
              u"pandoc (oppure libreoffice-writer): sudo apt install pandoc");
    EXPECT_NE(MissingConverterMessage(ClassroomFormat::OpenDocument, u"a.odt").find(u"pandoc"), std::u16string::npos);
    EXPECT_NE(MissingConverterMessage(ClassroomFormat::OldWordDocument, u"a.doc").find(u"sudo apt install libreoffice-writer"),
              std::u16string::npos);
    EXPECT_NE(MissingConverterMessage(ClassroomFormat::Pdf, u"a.pdf").find(u"sudo apt install poppler-utils"),
              std::u16string::npos);
    // The converter's own error text follows a colon, and the timeout message quotes the seconds
    // it is given.
    EXPECT_EQ(ConversionFailedMessage(u"a.pdf", u"Syntax Error"),
              u"Il file a.pdf non si pu\u00f2 convertire in testo: Syntax Error");
    EXPECT_EQ(ConversionTimedOutMessage(u"a.odt", 60),
              u"La conversione del file a.odt \u00e8 stata interrotta: dopo 60 secondi non era ancora finita");
}

}  // namespace
