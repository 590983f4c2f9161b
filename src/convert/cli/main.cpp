// punctilla-convert: converts whole files between Unicode Greek and 6-dot
// braille with the program's tables, and writes braille files for embossers.
//
//   punctilla-convert --to-sixdot [--utf8] [--accept-losses] IN OUT
//   punctilla-convert --to-unicode [--utf8] [--italian] IN OUT
//   punctilla-convert --to-brf | --to-pef [--from-sixdot] [--chars-per-line N] [--lines-per-page N] IN OUT
//   options: --tables DIR (table files; default: the program's data folder),
//            --input-encoding utf8|windows-1252 (default: by the byte-order mark, else UTF-8 when all of the
//            file is well-formed UTF-8 with multi-byte sequences, else Windows-1252)
//   "-" as IN or OUT: standard input or output.

#include "ConvertFiles.h"
#include "docs/BrailleExport.h"
#include "docs/BraillePrint.h"
#include "tables/CodePage.h"
#include "tables/DataFolder.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "uso: punctilla-convert --to-sixdot [--utf8] [--accept-losses] [--tables CARTELLA] INGRESSO USCITA\n"
    "     punctilla-convert --to-unicode [--utf8] [--italian] [--tables CARTELLA] INGRESSO USCITA\n"
    "     punctilla-convert --to-brf|--to-pef [--from-sixdot] [--chars-per-line N] [--lines-per-page N]\n"
    "                       [--tables CARTELLA] INGRESSO USCITA\n"
    "  --to-sixdot   da testo Unicode (UTF-16 con BOM, UTF-8 o Windows-1252) a documento a 6 punti (Windows-1252)\n"
    "  --to-unicode  da documento a 6 punti (Windows-1252 o UTF-8) a documento Unicode (UTF-16 LE con BOM)\n"
    "  --to-brf      file braille BRF (North American Braille ASCII) per stampanti braille\n"
    "  --to-pef      file braille PEF (Portable Embosser Format)\n"
    "  --utf8        scrive UTF-8 invece di UTF-16 (--to-unicode) o di Windows-1252 (--to-sixdot)\n"
    "  --accept-losses  termina con successo (0) anche quando qualcosa del testo non si può conservare;\n"
    "                senza, il file è scritto, la perdita è detta e lo stato di uscita è 3\n"
    "  --italian     copia il testo senza convertirlo, come la lingua italiana\n"
    "  --from-sixdot l'ingresso di --to-brf e --to-pef è un documento a 6 punti, non testo Unicode\n"
    "  --chars-per-line  caratteri per riga, da 10 a 250 (predefinito 100)\n"
    "  --lines-per-page  righe per pagina, da 0 a 200; 0 = nessuna interruzione di pagina (predefinito 25)\n"
    "  --tables      cartella delle tabelle (predefinita: la cartella del programma o,\n"
    "                nel programma installato, share/punctilla/)\n"
    "  --input-encoding utf8|windows-1252  codifica dell'INGRESSO; senza, la riconosce: UTF-16 o UTF-8 dal BOM,\n"
    "                altrimenti UTF-8 se tutto il file è UTF-8 valido con caratteri di più byte, se no Windows-1252\n"
    "  \"-\" come INGRESSO o USCITA indica lo standard input o lo standard output\n";

constexpr int kExitFile = 1;
constexpr int kExitUsage = 2;
constexpr int kExitLoss = 3;  // written, but something of the text could not be kept

int UsageError(const std::string& message) {
    std::cerr << "punctilla-convert: " << message << "\n" << kUsage;
    return kExitUsage;
}

int FileError(const std::string& message) {
    std::cerr << "punctilla-convert: " << message << "\n";
    return kExitFile;
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

class StderrMessages : public ITableMessages {
public:
    void Report(const std::u16string& message) override {
        std::cerr << "punctilla-convert: " << EncodeUtf8(message) << "\n";
    }
};

enum class Direction { None, ToSixDot, ToUnicode, ToBrf, ToPef };

struct Options {
    Direction direction = Direction::None;
    bool utf8 = false, italian = false, fromSixDot = false, acceptLosses = false;
    int charsPerLine = punctilla::docs::kDefaultCharsPerLine, linesPerPage = punctilla::docs::kDefaultLinesPerPage;
    std::string tablesDir;
    TextEncoding inputEncoding = TextEncoding::Detected;
    std::vector<std::string> files;
};

bool ParseCount(const std::string& text, int low, int high, int& value) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}

// Parses the command line; an empty result means go on, otherwise the exit code.
std::optional<int> Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            (void)what;
            return std::string(argv[++i]);
        };
        if (a == "--to-sixdot" || a == "--to-unicode" || a == "--to-brf" || a == "--to-pef") {
            const Direction d = a == "--to-sixdot"    ? Direction::ToSixDot
                                : a == "--to-unicode" ? Direction::ToUnicode
                                : a == "--to-brf"     ? Direction::ToBrf
                                                      : Direction::ToPef;
            if (o.direction != Direction::None && o.direction != d)
                return UsageError("indicare una sola direzione: --to-sixdot, --to-unicode, --to-brf oppure --to-pef");
            o.direction = d;
        } else if (a == "--utf8") {
            o.utf8 = true;
        } else if (a == "--accept-losses") {
            o.acceptLosses = true;
        } else if (a == "--italian") {
            o.italian = true;
        } else if (a == "--from-sixdot") {
            o.fromSixDot = true;
        } else if (a == "--chars-per-line" || a == "--lines-per-page") {
            const bool chars = a == "--chars-per-line";
            const auto v = value(a.c_str());
            if (!v) return UsageError("manca il numero dopo " + a);
            if (!ParseCount(*v, chars ? 10 : 0, chars ? 250 : 200, chars ? o.charsPerLine : o.linesPerPage))
                return UsageError(a + " vuole un numero intero da " + (chars ? "10 a 250" : "0 a 200") + ": " + *v);
        } else if (a == "--input-encoding") {
            const auto v = value("--input-encoding");
            if (!v) return UsageError("manca la codifica dopo --input-encoding");
            if (*v == "utf8" || *v == "utf-8")
                o.inputEncoding = TextEncoding::Utf8;
            else if (*v == "windows-1252" || *v == "cp1252")
                o.inputEncoding = TextEncoding::Windows1252;
            else
                return UsageError("--input-encoding vuole utf8 oppure windows-1252: " + *v);
        } else if (a == "--tables") {
            const auto v = value("--tables");
            if (!v) return UsageError("manca la cartella dopo --tables");
            o.tablesDir = *v;
        } else if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("opzione sconosciuta: " + a);
        } else {
            o.files.push_back(a);
        }
    }
    if (o.direction == Direction::None)
        return UsageError("indicare la direzione: --to-sixdot, --to-unicode, --to-brf oppure --to-pef");
    if (o.files.size() != 2) return UsageError("indicare un file di ingresso e un file di uscita");
    if (o.italian && o.direction != Direction::ToUnicode) return UsageError("--italian vale solo con --to-unicode");
    if (o.utf8 && o.direction != Direction::ToUnicode && o.direction != Direction::ToSixDot)
        return UsageError("--utf8 vale solo con --to-sixdot e --to-unicode");
    if (o.acceptLosses && o.direction != Direction::ToSixDot) return UsageError("--accept-losses vale solo con --to-sixdot");
    if (o.fromSixDot && o.direction != Direction::ToBrf && o.direction != Direction::ToPef)
        return UsageError("--from-sixdot vale solo con --to-brf e --to-pef");
    return std::nullopt;
}

// Loads the tables and checks that those the conversion needs are there and
// usable; says why not on standard error.
bool LoadTables(const Options& o, CharacterTables& tables) {
    StderrMessages messages;
    std::filesystem::path folder = o.tablesDir;
    if (o.tablesDir.empty()) {
        const DataFolder data = FindDataFolder(ProgramFolder());
        if (data.writableByOthers) {
            messages.Report(WritableDataFolderMessage(data.folder));
            FileError("tabelle non valide, conversione annullata");
            return false;
        }
        folder = data.folder;
    }
    if (!LoadCharacterTables(folder, tables, messages)) {
        FileError("tabelle non valide, conversione annullata");
        return false;
    }
    // A table that could not be read has been reported with the reason:
    // refuse, since converting without it would write only line breaks or "?".
    std::vector<const char*> needed{"grecunic.tab", "dittonghi.tab"};
    if (o.direction == Direction::ToBrf || o.direction == Direction::ToPef) needed.push_back("braille6.tab");
    bool ok = true;
    for (const char* name : needed)
        if (!TableFileProblem(folder / name).empty()) ok = false;
    if (!ok) FileError("tabelle mancanti o illeggibili, conversione annullata");
    return ok;
}

// The output is written, flushed to disk and closed (through its own file
// descriptor, no stream buffer): the process ends here, leaving the system to
// take back the tables and buffers at once instead of freeing them one by one
// and running the libraries' exit handlers, about a fifth of a run on a whole
// book.
[[noreturn]] void ExitAfterSuccess() {
    std::cerr.flush();
    std::_Exit(0);
}

void Warn(const std::string& message) { std::cerr << "punctilla-convert: attenzione: " << message << "\n"; }

std::string Title(const std::string& path) {
    if (path == "-") return {};
    return std::filesystem::path(path).stem().string();
}

}  // namespace

int Run(int argc, char** argv) {
    Options o;
    if (const std::optional<int> exit = Parse(argc, argv, o)) return *exit;
    if (!o.tablesDir.empty() && !std::filesystem::is_directory(o.tablesDir))
        return FileError("cartella delle tabelle non trovata: " + o.tablesDir);

    CharacterTables tables;
    if (!(o.direction == Direction::ToUnicode && o.italian) && !LoadTables(o, tables)) return kExitFile;

    std::string error;
    InputFile input;
    if (!input.Open(o.files[0], error)) return FileError(error);
    LineReader lines(input, o.inputEncoding);
    // Asked before anything is read: the output may not be the input itself,
    // nor a device or another special file.
    AtomicOutput out;
    if (!out.Open(o.files[1], error, input.Identity())) return FileError(error);

    if (o.direction == Direction::ToBrf || o.direction == Direction::ToPef) {
        std::u16string text;
        if (o.fromSixDot) {
            std::u16string_view piece;
            PieceEnd end;
            const LineCut anywhere = LineCut::Anywhere();
            while (lines.NextPiece(piece, end, anywhere)) {
                text += piece;
                if (end == PieceEnd::Line) text += u'\n';
            }
            if (lines.Failed()) return FileError(lines.Error());
        } else {
            const std::optional<Rows> rows = ReadSixDotRows(tables, lines, error);
            if (!rows) return FileError(error);
            text = JoinLines(*rows, u"\n");
        }
        using namespace punctilla::docs;
        const BrailleFile file =
            o.direction == Direction::ToBrf
                ? BuildBrfFile(text, tables.braille6, o.charsPerLine, o.linesPerPage)
                : BuildPefFile(text, tables.braille6, o.charsPerLine, o.linesPerPage, {Title(o.files[0]), {}, {}});
        if (!out.Write(file.bytes, error) || !out.Commit(error)) return FileError(error);
        if (file.missingCells) Warn(EncodeUtf8(MissingCellsMessage(file)));
        ExitAfterSuccess();
    }

    ConvertResult result;
    if (o.direction == Direction::ToSixDot) {
        result = ConvertToSixDot(tables, lines, out, o.utf8 ? SixDotOutputForm::Utf8 : SixDotOutputForm::Document);
    } else {
        result = ConvertToUnicode(tables, lines, out, o.italian ? UnicodeMode::ItalianCopy : UnicodeMode::Greek,
                                  o.utf8 ? UnicodeOutputForm::Utf8 : UnicodeOutputForm::Utf16Document);
    }
    if (!result.ok) return FileError(result.error);
    // What cannot be kept is said, and ends the program with kExitLoss
    // unless the user accepts it: a 6-dot document holds only what
    // Windows-1252 can (what the tables write always fits), and a row whose
    // 6-dot text would not give it back.
    bool lost = false;
    if (result.loss.count) {
        Warn(EncodeUtf8(Windows1252LossMessage(result.loss)) + " Con --utf8 si conservano tutti i caratteri.");
        lost = true;
    }
    if (result.unkept.count) {
        Warn(EncodeUtf8(UnkeptRowsMessage(result.unkept)));
        lost = true;
    }
    if (lost && !o.acceptLosses) {
        std::cerr << "punctilla-convert: il file è stato scritto; con --accept-losses il programma termina con "
                     "successo anche così\n";
        std::cerr.flush();
        std::_Exit(kExitLoss);
    }
    ExitAfterSuccess();
}

int main(int argc, char** argv) {
    // Memory refused (a limit set on the process): said, and the temporary
    // file removed on the way out, as for any other failure.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return FileError("memoria insufficiente, conversione annullata");
    }
}
