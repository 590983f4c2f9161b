/*
 * Builds the Italian messages shown when a file cannot be opened or saved, from a path and a
 * FileResult. An open failure gives one sentence naming the file and the reason in `error`. A save
 * failure adds a second line of advice chosen by the errno in `errorNumber`, and a third line
 * saying the text is still in the window.
 */
#include "FileMessages.h"

#include <cerrno>

namespace punctilla::docs {
namespace {

// Spliced into every advice sentence, so each one names the same save-as command.
const char* const kSaveAs = "con \"Salva col nome\"";

// What to do when a file could not be written for the reason `err`.
std::string SaveAdvice(int err)
{
    const std::string saveAs = kSaveAs;
    // The errno values are grouped by what the user can do about them; any value not listed, 0
    // included, gets the general advice to retry or save elsewhere.
    switch (err) {
    case EACCES:
    case EPERM:
        return "Non si ha il permesso di scrivere questo file o la sua cartella: salvarlo " + saveAs +
               " in un'altra cartella, per esempio Documenti.";
    case EROFS:
        return "La cartella \u00e8 su un disco di sola lettura: salvarlo " + saveAs + " su un altro disco o in Documenti.";
    case ENOSPC:
    case EDQUOT:
        return "Il disco \u00e8 pieno: liberare spazio eliminando file che non servono, oppure salvarlo " + saveAs +
               " su un altro disco.";
    case EFBIG:
        return "Il disco non accetta file cos\u00ec grandi: salvarlo " + saveAs + " su un altro disco.";
    case ENOENT:
    case ENOTDIR:
        return "La cartella del file non esiste pi\u00f9: salvarlo " + saveAs + " in un'altra cartella.";
    case EISDIR:
        return "Con quel nome c'\u00e8 gi\u00e0 una cartella: salvarlo " + saveAs + " con un altro nome.";
    case ENAMETOOLONG:
    case EINVAL:
        return "Salvarlo " + saveAs + " con un nome pi\u00f9 breve, senza caratteri speciali.";
    case EIO:
        return "Il disco potrebbe essere scollegato o danneggiato: salvarlo " + saveAs + " su un altro disco.";
    default:
        return "Riprovare, oppure salvarlo " + saveAs + " in un'altra cartella.";
    }
}

}  // namespace

std::string OpenFailureMessage(const std::string& path, const FileResult& result)
{
    // A reason that is a sentence of its own (the size limit) follows one.
    if (!result.error.empty() && result.error.back() == '.')
        return "Impossibile aprire il file " + path + ". " + result.error;
    // Example: path "/a.txt" with reason "Permission denied" gives "Impossibile aprire il file
    // /a.txt: Permission denied."; a reason already ending in '.' takes the branch above instead,
    // so no second period is added.
    return "Impossibile aprire il file " + path + ": " + result.error + ".";
}

std::string SaveFailureMessage(const std::string& path, const FileResult& result)
{
    // Three lines joined by '\n': the reason, the advice chosen from errorNumber, then the
    // reminder that the text is still in the window.
    return "Il file " + path + " non \u00e8 stato salvato: " + result.error + ".\n" + SaveAdvice(result.errorNumber) +
           "\nIl testo \u00e8 ancora nella finestra.";
}

}  // namespace punctilla::docs
