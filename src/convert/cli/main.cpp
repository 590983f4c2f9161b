// punctilla-convert: converts whole files between Unicode Greek and 6-dot
// braille with the program's tables.
//
//   punctilla-convert --to-sixdot IN OUT
//   punctilla-convert --to-unicode [--utf8] [--italian] IN OUT
//   options: --tables DIR (table files; default: the program's folder)
//   "-" as IN or OUT: standard input or output.

#include "ConvertFiles.h"
#include "tables/CodePage.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "uso: punctilla-convert --to-sixdot [--tables CARTELLA] INGRESSO USCITA\n"
    "     punctilla-convert --to-unicode [--utf8] [--italian] [--tables CARTELLA] INGRESSO USCITA\n"
    "  --to-sixdot   da testo Unicode (UTF-16 con BOM o UTF-8) a documento a 6 punti (Windows-1252)\n"
    "  --to-unicode  da documento a 6 punti a documento Unicode (UTF-16 LE con BOM)\n"
    "  --utf8        scrive UTF-8 invece di UTF-16\n"
    "  --italian     copia il testo senza convertirlo, come la lingua italiana\n"
    "  --tables      cartella delle tabelle (predefinita: la cartella del programma)\n"
    "  \"-\" come INGRESSO o USCITA indica lo standard input o lo standard output\n";

constexpr int kExitFile = 1;
constexpr int kExitUsage = 2;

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

}  // namespace

int main(int argc, char** argv) {
    enum class Direction { None, ToSixDot, ToUnicode } direction = Direction::None;
    bool utf8 = false, italian = false;
    std::string tablesDir;
    std::vector<std::string> files;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--to-sixdot" || a == "--to-unicode") {
            const Direction d = a == "--to-sixdot" ? Direction::ToSixDot : Direction::ToUnicode;
            if (direction != Direction::None && direction != d)
                return UsageError("indicare una sola direzione: --to-sixdot oppure --to-unicode");
            direction = d;
        } else if (a == "--utf8") {
            utf8 = true;
        } else if (a == "--italian") {
            italian = true;
        } else if (a == "--tables") {
            if (i + 1 >= argc) return UsageError("manca la cartella dopo --tables");
            tablesDir = argv[++i];
        } else if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("opzione sconosciuta: " + a);
        } else {
            files.push_back(a);
        }
    }
    if (direction == Direction::None) return UsageError("indicare la direzione: --to-sixdot oppure --to-unicode");
    if (files.size() != 2) return UsageError("indicare un file di ingresso e un file di uscita");
    if (direction == Direction::ToSixDot && (utf8 || italian))
        return UsageError("--utf8 e --italian valgono solo con --to-unicode");

    const std::filesystem::path folder = tablesDir.empty() ? ProgramFolder() : std::filesystem::path(tablesDir);
    if (!tablesDir.empty() && !std::filesystem::is_directory(folder))
        return FileError("cartella delle tabelle non trovata: " + tablesDir);

    CharacterTables tables;
    StderrMessages messages;
    bool tablesOk = true;
    if (!(direction == Direction::ToUnicode && italian)) {
        if (!LoadCharacterTables(folder, tables, messages)) return FileError("tabelle non valide, conversione annullata");
        // The conversions need the character table and the diphthongs.
        for (const char* name : {"grecunic.tab", "dittonghi.tab"})
            if (!std::filesystem::exists(folder / name)) tablesOk = false;
        if (!tablesOk) return FileError("tabelle mancanti, conversione annullata");
    }

    std::string in, error;
    if (!ReadWholeFile(files[0], in, error)) return FileError(error);

    std::string out;
    if (direction == Direction::ToSixDot) {
        const Rows rows = SplitLines(DecodeUnicodeDocument(in));
        const std::optional<Rows> sixDot = SixDotByUnicode(tables.greek, rows);
        out = sixDot ? EncodeSixDotDocument(*sixDot) : std::string();
        // A 6-dot document holds only what Windows-1252 can; say so when a
        // character (one without a row of the table) had to become "?".
        if (sixDot && !IsWindows1252Representable(JoinLines(*sixDot)))
            std::cerr << "punctilla-convert: attenzione: caratteri non rappresentabili nel documento a 6 punti "
                         "sostituiti con \"?\"\n";
    } else {
        const Rows rows = SplitLines(DecodeWindows1252(in));
        const Rows unicode =
            UnicodeBySixDot(tables, rows, italian ? UnicodeMode::ItalianCopy : UnicodeMode::Greek);
        out = EncodeUnicodeDocument(unicode, utf8 ? UnicodeOutputForm::Utf8 : UnicodeOutputForm::Utf16Document);
    }
    if (!WriteWholeFileAtomically(files[1], out, error)) return FileError(error);
    return 0;
}
